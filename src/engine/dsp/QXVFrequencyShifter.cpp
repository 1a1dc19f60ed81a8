/*
 * Prepares, clears and retunes the frequency shifter's filters. prepareToPlay zeroes the ramps,
 * sets all eight anti-fold sections and the two output filters, then calls reset. reset also
 * zeroes the phases, rebuilds the Hilbert pair and marks the anti-fold sections for a coefficient
 * update.
 */
#include "QXVFrequencyShifter.h"

#include <algorithm>

void QXVFrequencyShifter::prepareToPlay (float sampleRate, float maxBlockSize)
{
    using namespace QXVFrequencyShifterDefines;
    QXVDSPBase<4>::prepareToPlay (sampleRate, maxBlockSize);
    for (auto& ramp : mRamps)
        ramp.jump (0.0f);

    for (size_t i = 0; i < mAntiFoldFilters.size(); ++i)
    {
        auto& section = mAntiFoldFilters[i];
        section.prepareToPlay (sampleRate, maxBlockSize);
        // The floor is capped at the sections' Nyquist frequency. i % 4 gives both channels the
        // same four Q values.
        section.setParameters (HighPass,
                               std::min (section.mNyquist, ANTI_FOLD_MIN_CUTOFF),
                               ANTI_FOLD_Q[i % ANTI_FOLD_SECTIONS_PER_CHANNEL],
                               true);
    }

    mLowpass.prepareToPlay (sampleRate, maxBlockSize);
    mHighpass.prepareToPlay (sampleRate, maxBlockSize);
    mLowpass.setParameters (LowPass, true, OUTPUT_LOWPASS_HZ, OUTPUT_Q);
    mHighpass.setParameters (HighPass, true, OUTPUT_HIGHPASS_HZ, OUTPUT_Q);

    reset();
}

void QXVFrequencyShifter::reset() noexcept
{
    clearSignalStates();
    mPhase = { { 0.0f, 0.0f } };
    mHilbert.rebuild();
    for (auto& section : mAntiFoldFilters)
        section.mNeedsUpdate = true;
}

void QXVFrequencyShifter::clearSignalStates() noexcept
{
    for (auto& out : mHilbertOut)
        out = { { 0.0f, 0.0f } };
    mHilbert.clearStates();
    mLowpass.reset();
    mHighpass.reset();
    for (auto& section : mAntiFoldFilters)
        section.reset();
}

void QXVFrequencyShifter::setAntiFoldCutoffs (float leftShiftHz, float rightShiftHz, bool immediate) noexcept
{
    using namespace QXVFrequencyShifterDefines;
    // With anti-fold off, the cutoffs stay where they were.
    if (! mAntiFoldActive)
        return;

    const std::array<float, 2> shifts { { leftShiftHz, rightShiftHz } };
    for (size_t s = 0; s < ANTI_FOLD_SECTIONS_PER_CHANNEL; ++s)
        for (size_t channel = 0; channel < 2; ++channel)
        {
            auto& section = mAntiFoldFilters[channel * ANTI_FOLD_SECTIONS_PER_CHANNEL + s];
            // A non-finite shift counts as 0, which gives the 5 Hz floor.
            const auto shift = std::isfinite (shifts[channel]) ? shifts[channel] : 0.0f;
            // A -100 Hz shift gives a 112.5 Hz cutoff. Any upward shift makes the product
            // negative, so the floor applies.
            const auto cutoff = std::min (section.mNyquist, std::max (ANTI_FOLD_MIN_CUTOFF, -ANTI_FOLD_CUTOFF_PER_SHIFT * shift));
            section.setParameters (HighPass, cutoff, ANTI_FOLD_Q[s], immediate);
        }
}
