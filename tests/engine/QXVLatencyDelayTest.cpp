/*
 * Tests for a multichannel latency delay that works in place. prepare(channels, latency) sizes a
 * ring buffer of latency + 1 samples, and process overwrites each channel with its input from
 * latency samples earlier. The tests check exact delays across mixed block lengths, and that a
 * reset keeps the write index and buffer shape. They also check that a line shrunk through its
 * fields stays in bounds, and that hostile input comes out finite.
 */
#include "SignalAnalysis.h"

#include <engine/dsp/QXVLatencyDelay.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Blocks shorter and longer than the line (and exactly its length) in any order, short and long
// latencies (beyond what a block's first outputs can be held in).
TEST (QXVLatencyDelay, DelaysEveryChannelByExactlyItsLatencyAcrossBlocks)
{
    // The 1000 samples are split by repeating each pattern; with 128, the last block is cut to 104
    // samples.
    const std::vector<int> blockPatterns[] = { { 128 }, { 7, 38, 200, 1, 64 }, { 1000 } };
    for (int latency : { 0, 1, 37, 300 })
        for (const auto& blocks : blockPatterns)
        {
            QXVLatencyDelay delay;
            delay.prepare (2, latency);
            EXPECT_EQ (delay.mLength, latency + 1);

            const auto input = orbitone::test::makeNoise (1000, 9);
            std::vector<float> l = input, r = input;
            // The right channel is negated, so any mix-up between channels shows in the checks.
            for (auto& v : r)
                v = -v;
            for (int start = 0, b = 0; start < 1000; ++b)
            {
                const int n = std::min (blocks[(size_t) b % blocks.size()], 1000 - start);
                float* channels[] = { l.data() + start, r.data() + start };
                delay.process (channels, 2, n);
                start += n;
            }
            for (int i = 0; i < 1000; ++i)
            {
                // The first latency outputs are zero and the rest repeat the input latency samples
                // earlier; a latency of 0 passes the input through unchanged.
                const float expected = i < latency ? 0.0f : input[(size_t) (i - latency)];
                ASSERT_EQ (l[(size_t) i], expected) << "latency " << latency << " sample " << i << " first block " << blocks[0];
                ASSERT_EQ (r[(size_t) i], -expected);
            }
        }
}

TEST (QXVLatencyDelay, ResetSilencesButKeepsShapeAndPosition)
{
    QXVLatencyDelay delay;
    delay.prepare (2, 10);
    juce::AudioBuffer<float> buffer (2, 7);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    delay.process (buffer, 2, 7);
    const int position = delay.mWritePosition;

    // The impulse written at sample 0 would come out at sample 10, which is index 3 of the next
    // 7-sample block. The reset must clear it, while the write index, the delay of 10 and the 2 ×
    // 11 buffer stay the same.
    delay.reset (0.5f);
    EXPECT_EQ (delay.mWritePosition, position);
    EXPECT_EQ (delay.mDelay, 10);
    EXPECT_EQ (delay.mBuffer.getNumChannels(), 2);
    EXPECT_EQ (delay.mBuffer.getNumSamples(), 11);
    buffer.clear();
    delay.process (buffer, 2, 7);
    EXPECT_EQ (buffer.getMagnitude (0, 7), 0.0f);
}

TEST (QXVLatencyDelay, OwnerShrinkingTheLineThroughItsFieldsStaysInBounds)
{
    QXVLatencyDelay delay;
    delay.prepare (2, 100);
    std::vector<float> x (90, 1.0f);
    float* channels[] = { x.data(), x.data() };
    // Only the first channel is processed. After 90 samples the write index is 90, inside the
    // 101-sample line.
    delay.process (channels, 1, 90);
    ASSERT_EQ (delay.mWritePosition, 90);

    // Shrunk the way an owner re-sizing for a new latency does it; reset keeps the write index.
    delay.mBuffer.setSize (2, 11, false, false, false);
    delay.mDelay = 10;
    delay.mLength = 11;
    delay.reset();
    std::vector<float> impulse (30, 0.0f);
    impulse[0] = 1.0f;
    channels[0] = impulse.data();
    delay.process (channels, 1, 30);
    EXPECT_EQ (impulse[10], 1.0f);
    EXPECT_EQ (orbitone::test::peakAbs (impulse.data(), 10), 0.0f);
    EXPECT_LT (delay.mWritePosition, 11);
}

TEST (QXVLatencyDelay, HostileInputDoesNotComeOutLater)
{
    QXVLatencyDelay delay;
    delay.prepare (1, 4);
    // In one block longer than the line, and sample by sample.
    for (const bool whole : { true, false })
    {
        auto x = orbitone::test::hostileInputs();
        // Padding to 20 zeros gives the hostile values room to reappear 4 samples later, so an
        // all-finite result shows they did not come back out.
        x.resize (20, 0.0f);
        // In whole mode, one 20-sample call runs through the 5-sample line; otherwise there are 20
        // calls of one sample each.
        for (int start = 0; start < (int) x.size(); start += whole ? (int) x.size() : 1)
        {
            float* channels[] = { x.data() + start };
            delay.process (channels, 1, whole ? (int) x.size() : 1);
        }
        EXPECT_TRUE (orbitone::test::allFinite (x)) << whole;
    }
}
} // namespace
