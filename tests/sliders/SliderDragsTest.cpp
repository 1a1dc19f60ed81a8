/*
 * Tests that slider-style knob containers turn a mouse drag through the window's peer into a
 * full-range parameter change within a single gesture. A second test checks that dragging and
 * clicking while an audio thread runs leaves the audio side allocating nothing. Both tests build a
 * container with makeContainer, host it in a TestWindow and drive it with the window's mouse.
 */
#include "SlidersTestProcessor.h"
#include "support/AudioThreadRunner.h"
#include "support/GestureRecorder.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "ui/controls/QXVKnobContainer.h"
#include "ui/controls/QXVThreeStateButton.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

namespace
{
// Parameter index 2; the gesture recorder names its events "begin 2" and "end 2".
constexpr int dryWet = 2;
const juce::Identifier limiterMode ("OutputLimiterMode");

// Sets the style, binds the parameter and hands the container back to its caller.
std::unique_ptr<QXVKnobContainer> makeContainer (QXVProcessorInterface* processor, int style, int parameterIndex)
{
    auto container = std::make_unique<QXVKnobContainer> (processor);
    container->setKnobStyle ((QXVParameterKnobStyle) style);
    container->connectToParameter (parameterIndex);
    return container;
}
} // namespace

TEST (SliderDrags, OneHundredEightyFivePixelsCoverTheRangeThroughThePeer)
{
    struct Case
    {
        int style;
        juce::Point<float> from, by;
    };
    // Each case starts inside the slider and drags 185 px along its axis; vertical style 7 drags
    // upwards, so y falls. From 0 the parameter must reach 1.
    const Case cases[] = {
        { 12, { 2.0f, 5.0f }, { 185.0f, 0.0f } },
        { 13, { 26.0f, 10.0f }, { 185.0f, 0.0f } },
        { 7, { 17.0f, 40.0f }, { 0.0f, -185.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("style " + juce::String (c.style));
        SlidersTestProcessor processor;
        auto& parameter = processor.parameter (dryWet);
        parameter.setValue (0.0f);
        auto container = makeContainer (&processor, c.style, dryWet);
        auto* knob = &container->mKnob;
        juce::Component host;
        host.setSize (520, 320);
        container->setTopLeftPosition (20, 220);
        host.addAndMakeVisible (*container);
        TestWindow window (host, 520, 320);
        pumpMessages (10);
        ASSERT_EQ (knob->getValue(), 0.0);

        GestureRecorder recorder (processor.processor());
        window.mouse().drag (*knob, c.from, c.from + c.by, {}, 16);
        pumpMessages (20);

        EXPECT_NEAR (parameter.getValue(), 1.0f, 1.0e-4f);
        // The first event is a begin and the last an end, and each occurs once, so one gesture
        // spans the whole drag.
        EXPECT_EQ (recorder.events.indexOf ("begin 2"), 0);
        EXPECT_EQ (recorder.events[recorder.events.size() - 1], "end 2");
        int begins = 0, ends = 0;
        for (const auto& e : recorder.events)
        {
            begins += e == "begin 2" ? 1 : 0;
            ends += e == "end 2" ? 1 : 0;
        }
        EXPECT_EQ (begins, 1);
        EXPECT_EQ (ends, 1);
    }
}

TEST (SlidersAudio, DraggingDryWetAndClickingTheLimiterAllocateNothing)
{
    SlidersTestProcessor processor;
    auto container = makeContainer (&processor, 13, dryWet);
    auto* knob = &container->mKnob;
    QXVThreeStateButton limiter (&processor);
    limiter.setNodePropertyID (SlidersTestProcessor::effectNode, limiterMode);
    juce::Component host;
    host.setSize (420, 80);
    container->setTopLeftPosition (10, 10);
    limiter.setTopLeftPosition (360, 40);
    host.addAndMakeVisible (*container);
    host.addAndMakeVisible (limiter);
    TestWindow window (host, 420, 80);

    AudioThreadRunner runner (processor.processor());
    ASSERT_TRUE (runner.waitForBlocks (AudioThreadRunner::warmUpBlocks + 4));
    const float before = processor.parameter (dryWet).getValue();
    for (int pass = 0; pass < 3; ++pass)
    {
        // Each pass drags right, then back left past the start, then clicks the limiter once.
        window.mouse().drag (*knob, { 120.0f, 10.0f }, { 200.0f, 10.0f }, {}, 12);
        window.mouse().drag (*knob, { 200.0f, 10.0f }, { 60.0f, 10.0f }, {}, 12);
        window.click (limiter, { 12.0f, 12.0f });
        ASSERT_TRUE (runner.waitForBlocks (4));
    }
    EXPECT_NE (processor.parameter (dryWet).getValue(), before) << "the drags reached the parameter";
    // Three clicks step the mode 1, 2, 0, ending back at 0.
    EXPECT_EQ ((int) processor.nodeTree (SlidersTestProcessor::effectNode)[limiterMode], 0) << "three clicks: 1, 2, 0";
    EXPECT_TRUE (runner.isOutputFinite());
    EXPECT_EQ (runner.getAllocations(), 0);
}
