#pragma once

#include "QXVDSPBase.h"
#include "QXVHilbertTransformer.h"
#include "QXVMonoTPTFilter.h"
#include "QXVMultiFilter.h"

#include <array>
#include <cmath>

namespace QXVFrequencyShifterDefines
{
constexpr float TWO_PI = 6.28318548f;
constexpr float MAX_PHASE = 0.99999988f;
constexpr float OUTPUT_LOWPASS_HZ = 22000.0f;
constexpr float OUTPUT_HIGHPASS_HZ = 5.0f;
constexpr float OUTPUT_Q = 0.70710677f;
constexpr float ANTI_FOLD_MIN_CUTOFF = 5.0f;
// The anti-fold high-pass follows a downward shift at this multiple of its size.
constexpr float ANTI_FOLD_CUTOFF_PER_SHIFT = 1.125f;
// Shifts between 0 and this many hertz cross-fade from the high-passed to the plain input.
constexpr float ANTI_FOLD_FADE_HZ = 10.0f;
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

    // The anti-fold cutoff of each channel for its shift frequency: 1.125 times a downward shift,
    // at least 5 Hz, at most the sections' Nyquist frequency. Once per block, by the owner's rule.
    void setAntiFoldCutoffs (float leftShiftHz, float rightShiftHz, bool immediate) noexcept;

    // Audio thread, per sample: no allocation, no lock.
    inline void processStereo (float& left, float& right) noexcept
    {
        left = _processChannel (0, left);
        right = _processChannel (1, right);
        mLowpass.processSample (left, right);
        mHighpass.processSample (left, right);
    }

    std::array<orbitone::dsp::QXVHilbertTransformer, 2> mHilbert;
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
    static inline float _finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

    inline float _processChannel (size_t channel, float input) noexcept
    {
        using namespace QXVFrequencyShifterDefines;
        const auto x = sanitize (input);
        const auto f = _finiteOrZero (mFrequency[channel]);

        auto v = x;
        if (mAntiFoldActive)
        {
            auto h = x;
            for (size_t s = 0; s < ANTI_FOLD_SECTIONS_PER_CHANNEL; ++s)
                h = mAntiFoldFilters[channel * ANTI_FOLD_SECTIONS_PER_CHANNEL + s].processSample (h);

            const auto m = f / ANTI_FOLD_FADE_HZ;
            v = m <= 0.0f ? h : (m >= 1.0f ? x : h * (1.0f - m) + x * m);
        }

        auto& out = mHilbertOut[channel];
        mHilbert[channel].processSample (v, out[0], out[1]);

        // The accumulator may have been placed far outside one cycle (or made non-finite): wrap first.
        const auto phase = _finiteOrZero (mPhase[channel]);
        auto p = phase - std::floor (phase);
        p = p < 0.0f ? 0.0f : (p > MAX_PHASE ? MAX_PHASE : p);

        auto turn = _finiteOrZero (mPhaseOffset[channel]) + p;
        turn -= std::floor (turn);
        const auto theta = TWO_PI * turn;
        const auto y = std::cos (theta) * out[1] - std::sin (theta) * out[0];

        mPhase[channel] = p + f / mSampleRate;
        return y;
    }
};
