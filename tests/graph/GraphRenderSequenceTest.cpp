// The render sequence's own operations and buffers, driven directly.
#include "GraphTestNodes.h"

#include <gtest/gtest.h>

using namespace graphtest;

namespace
{
using Context = Sequence::Context;
}

TEST (GraphRenderSequence, DelayChannelOpIsContinuousAcrossBlocks)
{
    for (const int delay : { 3, 100 })
    {
        SCOPED_TRACE (delay);
        // Delays slot 1 by delay samples over three blocks of 64. The impulse at sample 0 must
        // appear at index delay in the joined output, and a delay of 100 crosses a block boundary.
        Corvexa::GraphRenderingOps::DelayChannelOp<float> op (1, delay);
        std::vector<float> slot0 (64, 0.0f), slot1 (64, 0.0f);
        float* slots[] { slot0.data(), slot1.data() };

        std::vector<float> output;
        for (int block = 0; block < 3; ++block)
        {
            // The slot is cleared each block, so any nonzero sample can only be the delayed
            // impulse.
            std::fill (slot1.begin(), slot1.end(), 0.0f);
            if (block == 0)
                slot1[0] = 1.0f;
            op.perform (Context { slots, nullptr, nullptr, 64 });
            output.insert (output.end(), slot1.begin(), slot1.end());
        }

        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ (output[i], i == (size_t) delay ? 1.0f : 0.0f) << "sample " << i;
    }
}

TEST (GraphRenderSequence, DelayMidiOpCarriesEventsIntoLaterBlocks)
{
    // A delay of 100 on MIDI slot 0. An event at 10 becomes 110, which misses the first block and
    // lands at 110 - 64 = 46 in the second.
    Corvexa::GraphRenderingOps::DelayMidiOp<float> op (0, 100);
    juce::MidiBuffer slots[1];
    const Context context { nullptr, slots, nullptr, 64 };

    slots[0].addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    op.perform (context);
    EXPECT_TRUE (slots[0].isEmpty());

    op.perform (context);
    EXPECT_EQ (eventTimes (slots[0]), (std::vector<int> { 46 }));

    slots[0].clear();
    op.perform (context);
    // After the slot is cleared, nothing is left pending for a third block.
    EXPECT_TRUE (slots[0].isEmpty());
}

TEST (GraphRenderSequence, OutputAudioGrowsWithTheCallerAndNeverShrinks)
{
    Sequence sequence;
    sequence.numBuffersNeeded = 1;
    sequence.numMidiBuffersNeeded = 1;
    // With these buffer counts, preparing sets up a two-channel outputAudio.
    sequence.prepareBuffers (64);
    EXPECT_EQ (sequence.outputAudio.getNumChannels(), 2);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> wide (8, 64), narrow (2, 32);
    wide.applyGain (0.0f);
    // A wider caller block grows outputAudio to eight channels. callerAudio is back to null after
    // perform.
    sequence.perform (wide, midi, nullptr);
    EXPECT_EQ (sequence.outputAudio.getNumChannels(), 8);
    EXPECT_EQ (sequence.callerAudio, nullptr);

    narrow.setSample (0, 0, 1.0f);
    // A narrower, shorter block leaves outputAudio at eight channels and 64 samples.
    sequence.perform (narrow, midi, nullptr);
    EXPECT_EQ (sequence.outputAudio.getNumChannels(), 8);
    EXPECT_EQ (sequence.outputAudio.getNumSamples(), 64);
    // Nothing wrote to the output, so the caller gets silence.
    EXPECT_EQ (narrow.getMagnitude (0, 0, 32), 0.0f);

    sequence.releaseBuffers();
    // Releasing leaves the rendering buffer at one sample and drops every MIDI buffer.
    EXPECT_EQ (sequence.renderingBuffer.getNumSamples(), 1);
    EXPECT_TRUE (sequence.midiBuffers.isEmpty());
}
