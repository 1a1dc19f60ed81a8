#include "engine/dsp/QXVSimpleDelay.h"

#include <gtest/gtest.h>

#include <algorithm>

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
