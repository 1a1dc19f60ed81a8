#pragma once

#include "QXVDSPBase.h"
#include "platform/QXVZeroedMemory.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace QXVSimpleDelayDefines
{
constexpr float MAX_DELAY_SECONDS = 24.0f;
// The line holds two samples more than the longest delay, so even the longest delay never reads
// the sample written in the same step.
constexpr int HEADROOM_SAMPLES = 2;
constexpr float DEFAULT_SMOOTHING_SECONDS = 0.01f;
constexpr float DEFAULT_DELAY_SECONDS = 0.01f;
} // namespace QXVSimpleDelayDefines

// The stereo feedback delay line of the shifter core: up to 24 s per channel at the core's rate,
// fractional delays with linear interpolation. Ramps: 0 left and 1 right delay time in seconds,
// 2 feedback gain. The buffer is allocated in prepareToPlay only; mBuffer refers to mMemory.
class QXVSimpleDelay : public QXVDSPBase<3>
{
public:
    enum Ramp : std::size_t
    {
        LeftTimeRamp = 0,
        RightTimeRamp = 1,
        FeedbackGainRamp = 2
    };

    void prepareToPlay (float sampleRate, float maxBlockSize) override;

    // Zeroes the line (unless already clear) and the latest output; the write index stays.
    void clear() noexcept;

    // Audio thread, per sample: writes the pair, then reads the delayed pair into mOutput.
    QXV_DSP_INLINE void step (float left, float right) noexcept
    {
        const auto tL = mRamps[LeftTimeRamp].advance();
        const auto tR = mRamps[RightTimeRamp].advance();
        if (mLength <= 0)
            return;

        auto* lineL = mBuffer.getWritePointer (0);
        auto* lineR = mBuffer.getWritePointer (1);
        lineL[mWriteIndex] = left;
        lineR[mWriteIndex] = right;
        mBufferClear = false;

        readPairAt (mWriteIndex, tL, tR, mOutput[0], mOutput[1]);

        if (++mWriteIndex >= mLength)
            mWriteIndex = 0;
    }

    // The pair a step writing at writeIndex reads for the given delay times, without writing or
    // advancing anything. The shifter core's block processing reads a run of steps ahead with it
    // when every delay in the run is longer than the run.
    QXV_DSP_INLINE void readPairAt (int writeIndex, float secondsLeft, float secondsRight, float& outLeft, float& outRight) const noexcept
    {
        const auto* lineL = mBuffer.getReadPointer (0);
        const auto* lineR = mBuffer.getReadPointer (1);
        if (mInterpolate != 0)
        {
            outLeft = _readInterpolated (lineL, writeIndex, secondsLeft);
            outRight = _readInterpolated (lineR, writeIndex, secondsRight);
        }
        else
        {
            outLeft = lineL[_wholeSampleIndex (writeIndex, secondsLeft)];
            outRight = lineR[_wholeSampleIndex (writeIndex, secondsRight)];
        }
    }

    // The pairs the steps writing at writeIndex and on read for delay times that stay the same
    // over the run (no time ramp moving): exactly readPairAt for each step, with the read
    // positions worked out many steps at once, apart from the reads. The run is shorter than the
    // line.
    QXV_DSP_INLINE void readRunAt (int writeIndex, float secondsLeft, float secondsRight, float* outLeft, float* outRight, int numSamples) const noexcept
    {
        if (mInterpolate == 0)
        {
            for (int k = 0, w = writeIndex; k < numSamples; ++k)
            {
                readPairAt (w, secondsLeft, secondsRight, outLeft[k], outRight[k]);
                if (++w >= mLength)
                    w = 0;
            }
            return;
        }
        _readRunInterpolated (mBuffer.getReadPointer (0), writeIndex, secondsLeft, outLeft, numSamples);
        _readRunInterpolated (mBuffer.getReadPointer (1), writeIndex, secondsRight, outRight, numSamples);
    }

    // Delay in samples for a time in seconds: at least one sample, at most the line's length minus
    // its headroom. A non-finite time gives one sample.
    QXV_DSP_INLINE float delayInSamples (float seconds) const noexcept
    {
        const auto d = seconds * mSampleRate;
        const auto longest = (float) std::max (1, mLength - QXVSimpleDelayDefines::HEADROOM_SAMPLES);
        return d >= 1.0f ? std::min (d, longest) : 1.0f; // NaN fails the first test
    }

    juce::AudioBuffer<float> mBuffer;
    int mInterpolate = 1;
    int mWriteIndex = 0;
    int mLength = 0;
    float mSmoothingTime = QXVSimpleDelayDefines::DEFAULT_SMOOTHING_SECONDS;
    std::array<float, 2> mOutput { { 0.0f, 0.0f } };
    bool mBufferClear = true;

private:
    QXVZeroedMemory mMemory;

    QXV_DSP_INLINE float _readInterpolated (const float* line, int writeIndex, float seconds) const noexcept
    {
        auto pos = (float) writeIndex - delayInSamples (seconds);
        if (pos < 0.0f)
            pos += (float) mLength;
        auto i = (int) pos;
        const auto f = pos - (float) i;
        if (i >= mLength) // rounding of pos + length
            i -= mLength;
        const auto next = i + 1 < mLength ? i + 1 : 0;
        return (1.0f - f) * line[i] + f * line[next];
    }

    // _readInterpolated for the steps of a run at one delay time, the same operations selected
    // instead of branched, a piece of steps at a time.
    QXV_DSP_INLINE void _readRunInterpolated (const float* line, int writeIndex, float seconds, float* out, int numSamples) const noexcept
    {
        constexpr int piece = 16;
        const auto delay = delayInSamples (seconds);
        const int length = mLength;
        const auto lengthAsFloat = (float) length;

        // Mostly the run reads a straight stretch of the line: no wrap of the write index or of the
        // read, and every read position (the write index less the delay, rounded) in one binade
        // at or above 1. There each position rounds on the same grid, whose spacing divides the
        // whole steps between them an even number of times (the line is shorter than 2^22), so
        // even a tie rounds alike: the positions step by exactly 1 and share one fraction.
        const int lastWrite = writeIndex + numSamples - 1;
        if (numSamples > 0 && lastWrite < length && length <= (1 << 22))
        {
            const auto first = (float) writeIndex - delay;
            const auto last = (float) lastWrite - delay;
            if (first >= 1.0f && signAndExponentBits (first) == signAndExponentBits (last) && (int) last + 1 < length)
            {
                const auto i = (int) first;
                const auto f = first - (float) i;
                const float* at = line + i;
                for (int k = 0; k < numSamples; ++k)
                    out[k] = (1.0f - f) * at[k] + f * at[k + 1];
                return;
            }
        }
        for (int start = 0; start < numSamples; start += piece)
        {
            const int count = std::min (piece, numSamples - start);
            std::array<int, piece> index, next;
            std::array<float, piece> fraction;
            for (int k = 0; k < count; ++k)
            {
                const int w = writeIndex + start + k;
                auto pos = (float) (w >= length ? w - length : w) - delay;
                pos = pos < 0.0f ? pos + lengthAsFloat : pos;
                auto i = (int) pos;
                fraction[(size_t) k] = pos - (float) i;
                i = i >= length ? i - length : i; // rounding of pos + length
                index[(size_t) k] = i;
                next[(size_t) k] = i + 1 < length ? i + 1 : 0;
            }
            for (int k = 0; k < count; ++k)
            {
                const auto f = fraction[(size_t) k];
                out[start + k] = (1.0f - f) * line[index[(size_t) k]] + f * line[next[(size_t) k]];
            }
        }
    }

    QXV_DSP_INLINE int _wholeSampleIndex (int writeIndex, float seconds) const noexcept
    {
        const auto d = std::max (1, (int) std::nearbyint (delayInSamples (seconds) + 1.5e-8f));
        auto pos = writeIndex - d;
        if (pos < 0)
            pos += mLength;
        return pos;
    }
};
