#include "engine/dsp/QXVSimpleDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
bool lineIsSilent (const QXVSimpleDelay& delay)
{
    for (int channel = 0; channel < delay.mBuffer.getNumChannels(); ++channel)
    {
        const auto* line = delay.mBuffer.getReadPointer (channel);
        if (! std::all_of (line, line + delay.mBuffer.getNumSamples(), [] (float v) { return v == 0.0f; }))
            return false;
    }
    return true;
}

// Steps of silence until the impulse written first comes back; -1 when it does not within limit.
int impulseArrival (QXVSimpleDelay& delay, float seconds, int limit)
{
    for (auto ramp : { QXVSimpleDelay::LeftTimeRamp, QXVSimpleDelay::RightTimeRamp })
        delay.mRamps[ramp].jump (seconds);
    delay.step (1.0f, -1.0f);
    for (int i = 1; i < limit; ++i)
    {
        delay.step (0.0f, 0.0f);
        if (delay.mOutput[0] != 0.0f || delay.mOutput[1] != 0.0f)
            return i;
    }
    return -1;
}

// A line at 48 kHz filled with a different value at every sample of each channel.
template <typename Value>
void fillLine (QXVSimpleDelay& delay, Value&& value)
{
    delay.prepareToPlay (48000.0f, 512.0f);
    for (int channel = 0; channel < 2; ++channel)
    {
        auto* line = delay.mBuffer.getWritePointer (channel);
        for (int i = 0; i < delay.mLength; ++i)
            line[i] = value (i, channel);
    }
}

// A run of n steps from writeIndex read at once gives exactly what each step reads alone.
void expectRunReadsAsItsSteps (const QXVSimpleDelay& delay, int writeIndex, float secondsLeft, float secondsRight, int n)
{
    std::array<float, 64> left {}, right {};
    delay.readRunAt (writeIndex, secondsLeft, secondsRight, left.data(), right.data(), n);
    for (int k = 0, w = writeIndex; k < n; ++k)
    {
        float expectedLeft = 0.0f, expectedRight = 0.0f;
        delay.readPairAt (w, secondsLeft, secondsRight, expectedLeft, expectedRight);
        ASSERT_EQ (left[(size_t) k], expectedLeft) << "step " << k;
        ASSERT_EQ (right[(size_t) k], expectedRight) << "step " << k;
        if (++w >= delay.mLength)
            w = 0;
    }
}
} // namespace

// Preparing again, at the same rate or another one, starts from a silent line of 24 s at the new
// rate: nothing written before shows through, whether the line is kept or made anew.
TEST (QXVSimpleDelay, EveryPreparationStartsFromASilentLineOfTheRatesLength)
{
    struct Case
    {
        float rate;
        int length;
    };
    const Case cases[] { { 44100.0f, 44100 * 24 + 2 }, { 44100.0f, 44100 * 24 + 2 }, { 192000.0f, 192000 * 24 + 2 },
                         { 96000.0f, 96000 * 24 + 2 }, { 96000.0f, 96000 * 24 + 2 } };

    QXVSimpleDelay delay;
    for (const auto& c : cases)
    {
        delay.prepareToPlay (c.rate, 512.0f);
        ASSERT_EQ (delay.mLength, c.length) << c.rate;
        ASSERT_EQ (delay.mBuffer.getNumSamples(), c.length);
        EXPECT_TRUE (lineIsSilent (delay)) << c.rate;
        EXPECT_EQ (delay.mWriteIndex, 0);

        EXPECT_EQ (impulseArrival (delay, 0.5f, 1 << 20), (int) (0.5f * c.rate)) << c.rate;
        // Noise through a whole second, then a wrap of the line near its end.
        for (int i = 0; i < (int) c.rate; ++i)
            delay.step ((float) (i % 7) - 3.0f, (float) (i % 5) - 2.0f);
        delay.mWriteIndex = c.length - 3;
        for (int i = 0; i < 10; ++i)
            delay.step (0.5f, 0.5f);
        EXPECT_FALSE (lineIsSilent (delay));
    }

    delay.clear();
    EXPECT_TRUE (lineIsSilent (delay));
    EXPECT_EQ (delay.mOutput[0], 0.0f);
}

// A run read at settled delay times gives exactly the pairs the steps would read one by one:
// interpolated and whole-sample reads, delays from one sample to the longest, a run across the
// line's wrap, a read position that rounds up to the line's length, and a time that is not a
// number (one sample).
TEST (QXVSimpleDelay, RunsAtSettledTimesReadWhatEachStepReads)
{
    constexpr float rate = 48000.0f;
    QXVSimpleDelay delay;
    fillLine (delay, [] (int i, int channel) { return std::sin (0.001f * (float) i * (float) (channel + 1)) + (float) (i % 13) * 0.01f + 0.5f; });
    const int length = delay.mLength;

    struct Case
    {
        int writeIndex;
        float secondsLeft, secondsRight;
    };
    const Case cases[] { { 0, 0.3f, 0.0107f },
                         { 5, 5.01f / rate, 1.5f / rate },
                         { length - 20, 24.0f, 0.3f },
                         { 40, 0.0f, std::numeric_limits<float>::quiet_NaN() },
                         { length - 1, 100.0f, 37.25f / rate },
                         { 123456, 0.12345f, 2.0f } };
    for (int interpolate : { 1, 0 })
        for (const auto& c : cases)
            for (int n : { 64, 8, 50 })
            {
                SCOPED_TRACE (testing::Message() << "write index " << c.writeIndex << ", " << c.secondsLeft << " / " << c.secondsRight << " s, "
                                                 << n << " steps, interpolate " << interpolate);
                delay.mInterpolate = interpolate;
                expectRunReadsAsItsSteps (delay, c.writeIndex, c.secondsLeft, c.secondsRight, n);
            }
}

// Runs whose read positions cross a power of two, sit just above or below one, or fall on the
// line's ends, at fractional delays of every kind (random ones, so that some positions round on a
// tie): each run reads exactly what its steps read one by one.
TEST (QXVSimpleDelay, RunsAcrossBinadesAndWrapsReadWhatEachStepReads)
{
    constexpr float rate = 48000.0f;
    QXVSimpleDelay delay;
    fillLine (delay, [] (int i, int channel) { return std::sin (0.37f * (float) i + (float) channel) + 0.001f * (float) (i % 7); });
    const int length = delay.mLength;

    std::mt19937 random (5);
    std::uniform_real_distribution<float> samples (1.0f, 3000.0f);
    int runs = 0;
    for (int d = 0; d < 300; ++d)
    {
        const float seconds = samples (random) / rate;
        const auto delayed = delay.delayInSamples (seconds);
        std::vector<int> starts { 0, length - 64, length - 1 };
        for (int power = 1; (1 << power) + 3100 < length; ++power)
            for (int offset : { -70, -64, -40, -2, 0, 1 })
                starts.push_back ((int) ((float) (1 << power) + delayed) + offset);
        for (const int start : starts)
        {
            if (start < 0 || start >= length)
                continue;
            SCOPED_TRACE (testing::Message() << "delay " << delayed << " samples, write index " << start);
            expectRunReadsAsItsSteps (delay, start, seconds, 1.5f * seconds, 64);
            if (HasFatalFailure())
                return;
            ++runs;
        }
    }
    EXPECT_GT (runs, 5000);
}
