#pragma once

#include "QXVDSPBase.h"
#include "QXVLanes.h"
#include "QXVStereoHilbertTransformer.h"
#include "QXVMonoTPTFilter.h"
#include "QXVMultiFilter.h"
#include "QXVOptimizedSineOsc.h"
#include "QXVSampleRules.h"

#include <array>
#include <cmath>

namespace QXVFrequencyShifterDefines
{
constexpr float OUTPUT_LOWPASS_HZ = 22000.0f;
constexpr float OUTPUT_HIGHPASS_HZ = 5.0f;
constexpr float OUTPUT_Q = 0.70710677f;
constexpr float ANTI_FOLD_MIN_CUTOFF = 5.0f;
// The anti-fold high-pass follows a downward shift at this multiple of its size.
constexpr float ANTI_FOLD_CUTOFF_PER_SHIFT = 1.125f;
// Shifts between 0 and this many hertz cross-fade from the high-passed to the plain input.
constexpr float ANTI_FOLD_FADE_HZ = QXVSampleRules::ANTI_FOLD_FADE_HZ;
constexpr int ANTI_FOLD_SECTIONS_PER_CHANNEL = 4;
// 1 / (2 cos((2k - 1) pi / 16)), k = 1..4: together an eighth-order Butterworth response.
constexpr std::array<float, ANTI_FOLD_SECTIONS_PER_CHANNEL> ANTI_FOLD_Q { { 0.5097956f, 0.6013449f, 0.8999763f, 2.5629165f } };
} // namespace QXVFrequencyShifterDefines

// Single-sideband frequency shifter, per channel: a Hilbert pair turned by a phase accumulator at the
// shift frequency moves every partial by the same number of hertz (positive up, negative down).
// Downward shifts first pass an eighth-order high-pass so the lowest partials do not fold through
// 0 Hz. The shifter core writes mFrequency and mPhaseOffset every sample before processStereo.
class QXVFrequencyShifter : public QXVDSPBase<4>
{
public:
    void prepareToPlay (float sampleRate, float maxBlockSize) override;

    // Phases, Hilbert outputs and every filter state cleared; both Hilberts rebuilt.
    void reset() noexcept;

    // Every filter state and the Hilbert outputs cleared; the phases, the coefficients and the
    // Hilbert pair's offsets stay.
    void clearSignalStates() noexcept;

    // The anti-fold cutoff of each channel for its shift frequency: 1.125 times a downward shift,
    // at least 5 Hz, at most the sections' Nyquist frequency. Once per block, by the owner's rule.
    void setAntiFoldCutoffs (float leftShiftHz, float rightShiftHz, bool immediate) noexcept;

    // One turn (a phase in cycles, already reduced to 0..1) as its sine and cosine. A polynomial on
    // the nearest eighth of a turn, then the quadrant: error below 4e-7 (-128 dB), far under the
    // shifter's image and carrier rejection, and no library call per sample. T is float or a float
    // vector (QXVLanes), lane by lane the same operations.
    template <typename T>
    static QXV_DSP_INLINE void sinCosOfTurn (T turn, T& sine, T& cosine) noexcept
    {
        typedef typename QXVLanes::IntLanesOf<T>::type Int;
        const auto quadrant = QXVLanes::convert<Int> (turn * 4.0f + 0.5f); // turn is 0..1
        const T x = (turn - 0.25f * QXVLanes::convert<T> (quadrant)) * TWO_PI_EXACT;
        const T x2 = x * x;
        const T s = x * (1.0f + x2 * (-1.6666667e-1f + x2 * (8.3333333e-3f + x2 * -1.9841270e-4f)));
        const T c = 1.0f + x2 * (-0.5f + x2 * (4.1666667e-2f + x2 * (-1.3888889e-3f + x2 * 2.4801587e-5f)));
        const auto swap = (quadrant & 1) != 0;
        T sineValue, cosineValue;
        QXVLanes::select (sineValue, swap, c, s);
        QXVLanes::select (cosineValue, swap, s, c);
        QXVLanes::select (sine, (quadrant & 2) != 0, -sineValue, sineValue);
        QXVLanes::select (cosine, ((quadrant + 1) & 2) != 0, -cosineValue, cosineValue);
    }

    // The phase accumulator of one channel over numSteps samples at one increment, bit for bit as
    // processStereo steps it, without taking every step: each sample's turn into turns (when not
    // null) and the stored phase after the last step. From the first turn on the turns follow the
    // oscillator's step, whose runs are worked out at once.
    static float steppedTurns (float stored, float increment, float* turns, int numSteps) noexcept
    {
        float turn, next;
        QXVSampleRules::shiftPhaseStep (stored, increment, turn, next);
        if (numSteps <= 1)
        {
            if (turns != nullptr && numSteps == 1)
                turns[0] = turn;
            return numSteps == 1 ? next : stored;
        }
        if (turns != nullptr)
        {
            QXVOptimizedSineOsc::steppedPhases (turn, increment, turns, numSteps);
            turn = turns[numSteps - 1];
        }
        else
        {
            turn = QXVOptimizedSineOsc::advancedPhase (turn, increment, numSteps - 1);
        }
        QXVSampleRules::shiftPhaseStep (turn, increment, turn, next);
        return next;
    }

    // Audio thread, per sample: no allocation, no lock. Both channels run side by side.
    QXV_DSP_INLINE void processStereo (float& left, float& right) noexcept
    {
        using namespace QXVFrequencyShifterDefines;
        const std::array<float, 2> x { { sanitize (left), sanitize (right) } };

        std::array<float, 2> v = x;
        if (mAntiFoldActive)
        {
            auto h = x;
            for (size_t s = 0; s < ANTI_FOLD_SECTIONS_PER_CHANNEL; ++s)
            {
                h[0] = mAntiFoldFilters[s].processSampleUnchecked (h[0]);
                h[1] = mAntiFoldFilters[ANTI_FOLD_SECTIONS_PER_CHANNEL + s].processSampleUnchecked (h[1]);
            }
            for (size_t c = 0; c < 2; ++c)
                v[c] = QXVSampleRules::antiFoldMix (x[c], h[c], QXVSampleRules::antiFoldFade (mFrequency[c]));
        }

        mHilbert.processSample (v[0], v[1], mHilbertOut[0][0], mHilbertOut[0][1], mHilbertOut[1][0], mHilbertOut[1][1]);

        std::array<float, 2> y;
        for (size_t c = 0; c < 2; ++c)
        {
            float increment, p;
            QXVSampleRules::shiftPhaseIncrement (mFrequency[c], mSampleRate, increment);
            QXVSampleRules::shiftPhaseStep (mPhase[c], increment, p, mPhase[c]);
            const auto turn = fractionalPart (mPhaseOffset[c] + p);
            float sine, cosine;
            sinCosOfTurn (turn, sine, cosine);
            y[c] = QXVSampleRules::rotated (mHilbertOut[c][0], mHilbertOut[c][1], sine, cosine);
        }

        mLowpass.processSample (y[0], y[1]);
        mHighpass.processSample (y[0], y[1]);

        // The input is bounded, so only a state that overflowed can get here: start clean.
        if (! std::isfinite (y[0] + y[1]))
        {
            reset();
            y = { { 0.0f, 0.0f } };
        }
        left = y[0];
        right = y[1];
    }

    QXVStereoHilbertTransformer mHilbert;
    // Per channel the latest delayed path A output and path B output.
    std::array<std::array<float, 2>, 2> mHilbertOut {};
    std::array<float, 2> mFrequency { { 0.0f, 0.0f } };
    std::array<float, 2> mPhase { { 0.0f, 0.0f } };
    std::array<float, 2> mPhaseOffset { { 0.0f, 0.0f } };
    QXVMultiFilter<0> mLowpass;
    QXVMultiFilter<0> mHighpass;
    // Sections 0-3 for the left channel, 4-7 for the right.
    std::array<QXVMonoTPTFilter, 2 * QXVFrequencyShifterDefines::ANTI_FOLD_SECTIONS_PER_CHANNEL> mAntiFoldFilters;
    bool mAntiFoldActive = true;

private:
    static constexpr float TWO_PI_EXACT = 6.28318531f;
};
