// The displays read what the audio thread publishes while blocks run on a real-time thread:
// record, dirty flag, mid/side switch and LFO rings, without locks or audio-thread allocations.
#include "EffectViewFixture.h"
#include "support/AudioThreadRunner.h"
#include "support/TestEnvironment.h"

#include "ui/views/QXVEffectMorphingLFODisplay.h"
#include "ui/views/QXVOrbitoneDisplay.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

TEST (DisplayConcurrency, DisplaysFollowTheAudioThreadWithoutRacesOrAllocations)
{
    EffectViewFixture fixture (48000.0, 256);
    fixture.set (QXVOrbitoneNodeDefines::ModDepth, 1.0f);
    fixture.set (QXVOrbitoneNodeDefines::Feedback, 0.5f);

    QXVOrbitoneDisplay shift (fixture.processor.get());
    shift.setBounds (0, 0, 457, 158);
    shift.setNode (QXVOrbitoneNodeDefines::NODE_ID, fixture.node);
    QXVEffectMorphingLFODisplay lfo (fixture.processor.get());
    lfo.setNodeId (QXVOrbitoneNodeDefines::NODE_ID);
    lfo.setBounds (0, 0, 159, 57);

    juce::Image image (juce::Image::ARGB, 457, 158, true);
    AudioThreadRunner runner (*fixture.processor, 48000.0, 256);
    ASSERT_TRUE (runner.waitForBlocks (AudioThreadRunner::warmUpBlocks + 2));

    int repaints = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        fixture.set (QXVOrbitoneNodeDefines::Frequency, (float) (frame * 40 - 1200));
        fixture.setProperty ("MidSideActive", frame % 10 < 5);
        fixture.setProperty ("CrossFeedbackActive", frame % 7 < 3);
        if (fixture.node->consumeShiftDisplayDirty())
            ++repaints;
        juce::Graphics g (image);
        shift.paintEntireComponent (g, false);
        lfo.paintEntireComponent (g, false);
        runner.waitForBlocks (1);
    }

    EXPECT_GT (repaints, 10) << "changed records raise the dirty flag";
    EXPECT_EQ (runner.getAllocations(), 0);
    EXPECT_TRUE (runner.isOutputFinite());
    const auto& record = shift.getRecord();
    EXPECT_TRUE (std::isfinite (record.leftShift) && std::isfinite (record.rightShift));
}
