/*
 * Tests the three-state button. Clicks step it through its states. The state can be written to a
 * node property, a parameter, or both, and a faded change follows a fixed order. The round and
 * icon styles are coloured by state and by hover. ButtonFixture hosts the button at (10, 8) in a
 * 60 x 40 host and moves the real pointer to hover. WriteWatcher logs each property write of a
 * node tree so the order of writes can be compared.
 */
#include "SlidersTestProcessor.h"
#include "support/GestureRecorder.h"
#include "support/PointerWarp.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "ui/controls/QXVThreeStateButton.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace orbitone::test;
using namespace QXVInterfaceDefines::Colors;

namespace
{
// modRate is parameter index 4, which appears as "4" in the gesture events. effectNode matches
// SlidersTestProcessor::effectNode.
constexpr int modRate = 4, effectNode = 3;
const juce::Identifier limiterMode ("OutputLimiterMode");
// A point in button coordinates, used both for clicks and for sampling the round body's fill.
const juce::Point<float> centre (12.0f, 12.0f);

struct ButtonFixture
{
    SlidersTestProcessor processor;
    juce::Component host;
    // Held by unique_ptr so the destructor can destroy the button right after the window, which
    // shows it.
    std::unique_ptr<QXVThreeStateButton> button = std::make_unique<QXVThreeStateButton> (&processor);
    std::unique_ptr<TestWindow> window;

    ButtonFixture()
    {
        host.setSize (60, 40);
        button->setTopLeftPosition (10, 8);
        host.addAndMakeVisible (*button);
        window = std::make_unique<TestWindow> (host, 60, 40);
    }
    ~ButtonFixture()
    {
        window.reset();
        button.reset();
    }
    void click() { window->click (*button, centre); }
    // JUCE checks hovering against the real pointer, so the pointer goes there too.
    void hover (bool overButton)
    {
        auto& target = overButton ? (juce::Component&) *button : host;
        // Leaving the button moves the pointer near the host's bottom-right corner; the test
        // asserts isMouseOver afterwards.
        const juce::Point<float> at = overButton ? centre : juce::Point<float> (55.0f, 35.0f);
        // Warping needs screen pixels, so the local point is converted and rounded.
        const auto screen = target.localPointToGlobal (at).roundToInt();
        warpPointerTo (screen.x, screen.y);
        window->moveMouse (target, at);
        pumpMessages (20);
    }
    juce::ValueTree& node() { return processor.nodeTree (effectNode); }
};

// Records every write of one tree as "write <property> <value> <int|other>".
struct WriteWatcher : juce::ValueTree::Listener
{
    juce::ValueTree tree;
    juce::StringArray& log;
    WriteWatcher (juce::ValueTree t, juce::StringArray& l) : tree (t), log (l) { tree.addListener (this); }
    ~WriteWatcher() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& p) override
    {
        // isInt separates integer writes from other types, so the log shows whether the button
        // stores a plain integer.
        const auto value = t[p];
        log.add ("write " + p.toString() + " " + value.toString() + (value.isInt() ? " int" : " other"));
    }
};
} // namespace

TEST (ThreeStateButton, UnboundClicksStepThroughTheStatesAndDisabledIgnoresThem)
{
    ButtonFixture f;
    int callbacks = 0;
    f.button->mOnStateChange = [&] { ++callbacks; };
    juce::Array<int> seen;
    for (int i = 0; i < 3; ++i)
    {
        f.click();
        seen.add (f.button->getCurrentState());
    }
    // Starting from 0, three clicks give 1, 2 and back to 0, and each click calls mOnStateChange
    // once.
    EXPECT_EQ (seen, juce::Array<int> ({ 1, 2, 0 }));
    EXPECT_EQ (callbacks, 3);

    // JUCE treats a child of a disabled parent as disabled, so the button is never touched
    // directly here.
    f.host.setEnabled (false);
    f.click();
    EXPECT_EQ (f.button->getCurrentState(), 0) << "a button inside a disabled parent ignores the click";
    EXPECT_EQ (callbacks, 3);
}

TEST (ThreeStateButton, BindingsReceiveOneWritePerClick)
{
    {
        SCOPED_TRACE ("property: one integer per click, in steps of one");
        ButtonFixture f;
        f.button->setNodePropertyID (effectNode, limiterMode);
        juce::StringArray log;
        WriteWatcher watcher (f.node(), log);
        f.click();
        f.click();
        f.click();
        EXPECT_EQ (log.joinIntoString (" | "), "write OutputLimiterMode 1 int | write OutputLimiterMode 2 int | "
                                               "write OutputLimiterMode 0 int");
    }
    {
        // A mapped 1.9 reads back as state 1, and the click writes 2, all within one begin and end
        // gesture on parameter 4.
        SCOPED_TRACE ("parameter: a mapped 1.9 reads 1 and writes 2 inside one gesture");
        ButtonFixture f;
        auto& parameter = f.processor.parameter (modRate);
        parameter.setCurrentMappingSkipModel (0);
        parameter.setValue (QXVParameter::normalise (parameter.getCurrentMapping(), 1.9));
        f.button->connectToParameter (modRate);
        EXPECT_EQ (f.button->getCurrentState(), 1);

        GestureRecorder recorder (f.processor.processor());
        f.click();
        ASSERT_EQ (recorder.events.size(), 3);
        EXPECT_EQ (recorder.events[0], "begin 4");
        EXPECT_TRUE (recorder.events[1].startsWith ("value 4 "));
        EXPECT_EQ (recorder.events[2], "end 4");
        EXPECT_NEAR (parameter.getMappedValue(), 2.0f, 1.0e-3f);
    }
    {
        SCOPED_TRACE ("both: the parameter and the property once each, the local "
                      "state untouched");
        ButtonFixture f;
        auto& parameter = f.processor.parameter (modRate);
        parameter.setCurrentMappingSkipModel (0);
        parameter.setValue (QXVParameter::normalise (parameter.getCurrentMapping(), 1.0));
        f.button->connectToParameter (modRate);
        f.button->setNodePropertyID (effectNode, limiterMode);
        juce::StringArray log;
        WriteWatcher watcher (f.node(), log);
        GestureRecorder recorder (f.processor.processor());
        f.click();
        EXPECT_EQ (log.joinIntoString (" | "), "write OutputLimiterMode 2 int");
        EXPECT_EQ (recorder.events.size(), 3);
        // With a binding in place, mLocalState stays 0 and only the bound targets change.
        EXPECT_EQ (f.button->mLocalState, 0);
    }
}

TEST (ThreeStateButton, FadedClickWritesBetweenTheFadesAndCallsBackLast)
{
    ButtonFixture f;
    f.button->setNodePropertyID (effectNode, limiterMode);
    f.button->mFadeOutputOnChange = true;
    auto& log = f.processor.log;
    // The watcher writes into the processor's own log, so fade steps, the property write and the
    // callback all land in one ordered list.
    WriteWatcher watcher (f.node(), log);
    f.button->mOnStateChange = [&] { log.add ("callback"); };
    f.click();
    EXPECT_EQ (log.joinIntoString (" | "), "wait for fade-out | write OutputLimiterMode 1 int | fade in | callback");
}

TEST (ThreeStateButton, RoundStyleFillsAndHoverOutlinesPerState)
{
    struct Case
    {
        int state;
        bool hovered;
        juce::Colour fillFrom, fillTo;
        juce::Colour outlineFrom, outlineTo;
    };
    const Case cases[] = {
        { 0, false, MONO_700, MONO_800, MONO_900, MONO_900 },    { 0, true, MONO_700, MONO_800, PURPS_200, PURPS_200 },
        { 1, false, BLUE_300, PURPS_200, PURPS_200, PURPS_400 }, { 1, true, BLUE_300, PURPS_200, PURPS_100, PURPS_100 },
        { 2, false, RED_100, ORANGE_100, ORANGE_100, RED_100 },  { 2, true, RED_100, ORANGE_100, RED_100, RED_100 },
    };
    // The fill gradient runs from (1, 1) to (22, 22): the centre sits halfway, the top of the outline (12.5,
    // 0.5) at 11 / 42 of the way.
    const float topOfOutline = 11.0f / 42.0f;

    ButtonFixture f;
    f.button->setNodePropertyID (effectNode, limiterMode);
    // Each render is scaled into a 96 x 96 cell with an 8 px margin, in a 112 px column, across
    // six columns for the six cases.
    juce::Image sheet (juce::Image::ARGB, 6 * 28 * 4, 28 * 4, true);
    juce::Graphics sheetGraphics (sheet);
    sheetGraphics.fillAll (MONO_500);
    int column = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.state) + (c.hovered ? " hovered" : " idle"));
        // Writing the bound property sets the state the button then draws.
        f.node().setProperty (limiterMode, c.state, nullptr);
        f.hover (c.hovered);
        ASSERT_EQ (f.button->isMouseOver(), c.hovered);

        const auto image = renderComponent (*f.button);
        EXPECT_TRUE (pixelNear (image, 12, 12, c.fillFrom.interpolatedWith (c.fillTo, 0.5f), 10));
        EXPECT_TRUE (pixelNear (image, 12, 0, c.outlineFrom.interpolatedWith (c.outlineTo, topOfOutline), 24));
        // The column counter places each case in its own cell from left to right.
        sheetGraphics.drawImage (image, juce::Rectangle<float> ((float) column * 112.0f + 8.0f, 8.0f, 96.0f, 96.0f));
        ++column;
    }
    writeSnapshot (sheet, "three-state-button");

    // A stored 5 draws no body, and the next click writes 0.
    f.node().setProperty (limiterMode, 5, nullptr);
    const auto empty = renderComponent (*f.button);
    EXPECT_EQ (empty.getPixelAt (12, 12).getAlpha(), 0);
    f.click();
    // A stored 5 is outside the three states, and a click writes 0. A stored -2 only steps up by
    // one, to -1.
    EXPECT_EQ ((int) f.node()[limiterMode], 0);
    // A negative state steps up by one.
    f.node().setProperty (limiterMode, -2, nullptr);
    f.click();
    EXPECT_EQ ((int) f.node()[limiterMode], -1);
}

// The icon style is state-coloured, and hovering darkens the colour, except in state 0, which
// switches to MONO_200.
TEST (ThreeStateButton, IconStyleColoursTheIconAndHoverDarkensIt)
{
    struct Case
    {
        int state;
        bool hovered;
        juce::Colour icon;
    };
    const Case cases[] = {
        { 0, false, MONO_000 },   { 0, true, MONO_200 },
        { 1, false, BLUE_100 },   { 1, true, BLUE_100.darker (0.4f) },
        { 2, false, ORANGE_100 }, { 2, true, ORANGE_100.darker (0.4f) },
    };
    ButtonFixture f;
    f.button->mIcon.setData (BinaryData::Arrow_Down_svg, (size_t) BinaryData::Arrow_Down_svgSize);
    f.button->mStyle = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.state) + (c.hovered ? " hovered" : " idle"));
        // The button is unbound here, so the state is set through mLocalState directly.
        f.button->mLocalState = c.state;
        f.hover (c.hovered);
        const auto image = renderComponent (*f.button);
        EXPECT_EQ (f.button->mIcon.colour, c.icon);
        EXPECT_EQ (image.getPixelAt (1, 12).getAlpha(), 0) << "no ellipse in the icon style";
    }
    // darker(0.4) divides each channel by 1.4; this line checks that on red.
    EXPECT_NEAR (BLUE_100.darker (0.4f).getFloatRed(), BLUE_100.getFloatRed() / 1.4f, 0.01f);
}
