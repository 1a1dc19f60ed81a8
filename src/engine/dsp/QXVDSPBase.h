#pragma once

#include "QXVDSPInline.h"
#include "QXVSmoothedValue.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace QXVDSPDefines
{
// 256 samples at 44.1 kHz, kept as the single-precision number it has always been stored as.
constexpr float DEFAULT_RAMP_SECONDS = 0.0058049886f;

// Largest magnitude a block lets into its state (+120 dBFS): far above any real signal, small enough
// that filter states fed with it stay finite and decay back to silence in well under a second.
constexpr float MAX_SIGNAL_MAGNITUDE = 1.0e6f;
} // namespace QXVDSPDefines

// Base of every DSP block: the processing format handed over by the owner and NumRamps parameter
// ramps. The owner writes targets into the ramps once per block; the block advances them per sample.
template <std::size_t NumRamps>
class QXVDSPBase
{
public:
    // Blocks stay copyable values; the virtual destructor alone would leave their copies deprecated.
    QXVDSPBase() = default;
    QXVDSPBase (const QXVDSPBase&) = default;
    QXVDSPBase (QXVDSPBase&&) = default;
    QXVDSPBase& operator= (const QXVDSPBase&) = default;
    QXVDSPBase& operator= (QXVDSPBase&&) = default;
    virtual ~QXVDSPBase() = default;

    // Overrides call this first.
    virtual void prepareToPlay (float sampleRate, float maxBlockSize)
    {
        mSampleRate = sampleRate;
        mNyquist = 0.5f * sampleRate;
        mMaxBlockSize = maxBlockSize;

        for (auto& ramp : mRamps)
        {
            ramp.resetRamp ((double) sampleRate, (double) QXVDSPDefines::DEFAULT_RAMP_SECONDS);
            ramp.jump (1.0f);
            ramp.takeNextTargetAtOnce();
        }

        mIsPrepared = true;
    }

    // The rule owners use to set a parameter: ramp while smoothing is on, otherwise jump.
    void setRampValue (std::size_t index, float value) noexcept
    {
        if (mSmoothingEnabled)
            mRamps[index].setTargetValue (value);
        else
            mRamps[index].jump (value);
    }

    // Same, with the owner's "take effect at once" switch (playback start, preset load).
    void setRampValue (std::size_t index, float value, bool immediate) noexcept
    {
        if (immediate)
            mRamps[index].jump (value);
        else
            setRampValue (index, value);
    }

    // A finite sample no larger than MAX_SIGNAL_MAGNITUDE: NaN becomes 0, infinities and huge values
    // are limited, so one bad input sample never stays in a block's state.
    static QXV_DSP_INLINE float sanitize (float x) noexcept
    {
        constexpr auto limit = QXVDSPDefines::MAX_SIGNAL_MAGNITUDE;
        if (x >= -limit && x <= limit)
            return x;
        if (x > limit)
            return limit;
        if (x < -limit)
            return -limit;
        return 0.0f;
    }

    // sanitize over a run in place, every case worked out and selected, so the loop runs many
    // samples at once.
    static QXV_DSP_INLINE void sanitizeRun (float* data, int numSamples) noexcept
    {
        constexpr auto limit = QXVDSPDefines::MAX_SIGNAL_MAGNITUDE;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = data[i];
            const auto limited = x > limit ? limit : (x < -limit ? -limit : x);
            data[i] = x == x ? limited : 0.0f; // NaN becomes 0
        }
    }

    // x - floor (x), in 0..1, without a library call (the baseline instruction set has no rounding
    // instruction, so std::floor is a function call). Values too large to carry a fraction, and
    // non-finite values, give 0.
    static QXV_DSP_INLINE float fractionalPart (float x) noexcept
    {
        // Phases mostly stay within one cycle: then the answer is x itself, and a phase accumulator
        // waits for one addition per sample instead of the conversions below.
        if (QXV_LIKELY (x >= 0.0f && x < 1.0f))
            return x;
        if (! (std::abs (x) < 8388608.0f)) // 2^23; NaN fails too
            return 0.0f;
        const auto whole = (float) (int) x;
        const auto f = x - whole;
        return f < 0.0f ? f + 1.0f : f;
    }

    // The sign and biased exponent of x (its bits above the mantissa): two positive floats share
    // them exactly when they lie in one binade.
    static QXV_DSP_INLINE std::uint32_t signAndExponentBits (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits >> 23;
    }

    static constexpr std::size_t getNumRamps() noexcept { return NumRamps; }

    std::array<QXVSmoothedValue, NumRamps> mRamps;
    bool mIsPrepared = false;
    float mMaxBlockSize = 0.0f;
    float mSampleRate = 44100.0f;
    float mNyquist = 22050.0f;
    bool mSmoothingEnabled = true;
};
