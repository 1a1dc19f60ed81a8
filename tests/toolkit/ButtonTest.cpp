/*
 * Tests QXVButton through a fixture that owns a ToolkitTestProcessor, the button and a TestWindow
 * built around it, and clicks at one point inside the button's bounds. Parameter-bound buttons are
 * checked against the begin/value/end events a GestureRecorder collects from the processor.
 * Property-bound buttons are checked against the value trees they write. Modifier clicks are
 * checked against the popup, command and double-click handlers. Further cases cover inversion,
 * fade ordering, disabled dimming, focus, icon rotation and a momentary style.
 */
#include "ToolkitTestProcessor.h"
#include "support/GestureRecorder.h"
#include "support/UiHarness.h"

#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "ui/toolkit/QXVButton.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

namespace
{
// Indexes into the processor's parameter list and node trees; the recorder prints the parameter
// index, so events for randomize read as "6".
constexpr int dryWet = 2, randomize = 6, effectNode = 3;
const juce::Identifier midSide ("MidSideActive");
// Local button coordinates: the centre of the 60 by 24 bounds the fixture gives the button.
const juce::Point<float> middle (30.0f, 12.0f);

struct ButtonFixture
{
    ToolkitTestProcessor processor;
    std::unique_ptr<QXVButton> button = std::make_unique<QXVButton> (&processor);
    std::unique_ptr<TestWindow> window;

    ButtonFixture()
    {
        button->setBounds (10, 10, 60, 24);
        window = std::make_unique<TestWindow> (*button, 120, 60);
    }
    // Tears down the window that wraps the button before the button, and the button before the
    // processor it was given.
    ~ButtonFixture()
    {
        window.reset();
        button.reset();
    }
    juce::ValueTree& node() { return processor.nodeTree (effectNode); }
};
} // namespace

// Each case clicks twice, and each click must yield exactly one begin, value, end triple. Plain:
// the parameter starts at 0, the first click writes 1 and shows on, and the second writes 0.
// Inverted: the parameter starts at 1 and shows off, the first click writes 0 and shows on, and
// the second writes 1.
TEST (Button, ParameterClickIsOneHostGestureAndInvertedWritesTheOpposite)
{
    struct Case
    {
        bool inverted;
        float start;
        const char* firstClick;
        bool shownAfterFirst;
        const char* secondClick;
    };
    const Case cases[] = {
        { false, 0.0f, "begin 6 | value 6 1.000 | end 6", true, "begin 6 | value 6 0.000 | end 6" },
        // Inverted: the parameter at 1 shows off; the click shows on and writes 0.
        { true, 1.0f, "begin 6 | value 6 0.000 | end 6", true, "begin 6 | value 6 1.000 | end 6" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.inverted ? "inverted" : "plain");
        ButtonFixture f;
        f.button->mInverted = c.inverted;
        // The value is set before connecting, so the button has to read the current value at
        // connection time; the next checks expect off in both cases.
        f.processor.parameter (randomize).setValue (c.start);
        f.button->connectToParameter (randomize);
        EXPECT_EQ (f.button->getButtonText(), "Randomize");
        EXPECT_FALSE (f.button->getToggleState());

        GestureRecorder recorder (f.processor.processor());
        f.window->click (*f.button, middle);
        EXPECT_EQ (recorder.events.joinIntoString (" | "), c.firstClick);
        EXPECT_EQ (f.button->getToggleState(), c.shownAfterFirst);

        // Clears the first click's events so the second click is compared on its own.
        recorder.events.clear();
        f.window->click (*f.button, middle);
        EXPECT_EQ (recorder.events.joinIntoString (" | "), c.secondClick);
    }
}

// Parameter cases: a normalised 0.5 must show on and 0 must show off, and inversion swaps both.
// The counter requires at least one external update per case but allows extras.
TEST (Button, FollowsMappedValueAndPropertyValues)
{
    ButtonFixture f;
    f.button->connectToParameter (dryWet);
    int externalUpdates = 0;
    f.button->onExternalUpdate = [&] { ++externalUpdates; };
    struct ParameterCase
    {
        float normalised;
        bool inverted, shown;
    };
    for (const auto& c : { ParameterCase { 0.5f, false, true }, ParameterCase { 0.0f, false, false },
                           ParameterCase { 0.5f, true, false }, ParameterCase { 0.0f, true, true } })
    {
        f.button->mInverted = c.inverted;
        f.processor.parameter (dryWet).setValue (c.normalised);
        f.button->parameterChanged (QXVParameters::StringID[dryWet]);
        EXPECT_EQ (f.button->getToggleState(), c.shown) << c.normalised << " inverted " << c.inverted;
    }
    EXPECT_GE (externalUpdates, 4);

    // A second button, bound to the effect node's MidSideActive property. Only true and 1 may show
    // on; 0, 2 and a missing property must all show off.
    QXVButton propertyButton (&f.processor);
    propertyButton.setNodePropertyID (effectNode, midSide);
    struct PropertyCase
    {
        juce::var value;
        bool shown;
    };
    for (const auto& c : { PropertyCase { true, true }, PropertyCase { 1, true }, PropertyCase { 0, false }, PropertyCase { 2, false },
                           PropertyCase { juce::var(), false } })
    {
        // A void value in the table means the property is removed, not stored as void.
        if (c.value.isVoid())
            f.node().removeProperty (midSide, nullptr);
        else
            f.node().setProperty (midSide, c.value, nullptr);
        EXPECT_EQ (propertyButton.getToggleState(), c.shown) << c.value.toString();
    }
}

// One button is re-bound in turn to the effect node, its session node and its global node. Each
// click must store a real bool, true then false, and must send nothing to the host.
TEST (Button, PropertyClickWritesBoolsToEachTree)
{
    ButtonFixture f;
    struct Case
    {
        int nodeID;
        juce::Identifier property;
    };
    const Case cases[] = { { effectNode, midSide },
                           { f.button->mSessionNodeID, "BUTTON_UNDER_TEST" },
                           { f.button->mGlobalNodeID, "BUTTON_UNDER_TEST" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.nodeID);
        // Drops the previous case's binding, so that only this case's tree is written.
        f.button->disconnectFromNodes();
        f.button->setNodePropertyID (c.nodeID, c.property);
        // Starts each case off, so the first click always writes true.
        f.button->setToggleState (false, juce::dontSendNotification);
        GestureRecorder recorder (f.processor.processor());

        f.window->click (*f.button, middle);
        // Picks the tree that matches the node ID: the processor's effect node, the session info
        // tree, or otherwise the global value tree.
        juce::ValueTree tree = c.nodeID == effectNode ? f.node()
                             : c.nodeID == f.button->mSessionNodeID ? f.processor.getSessionInfo()->mSessionTree
                                                                    : f.processor.getGlobalInfo()->getGlobalValueTree();
        EXPECT_TRUE (tree[c.property].isBool());
        EXPECT_TRUE ((bool) tree[c.property]);
        EXPECT_TRUE (f.button->getToggleState());
        f.window->click (*f.button, middle);
        EXPECT_FALSE ((bool) tree[c.property]);
        EXPECT_TRUE (recorder.events.isEmpty()) << "a property button never talks to the host";
    }
}

// The watcher writes property changes into the processor's own log. Tree writes and fade steps
// therefore interleave in one sequence: wait for the fade-out, write, run the faded callback, fade
// in, then run the plain click callback.
TEST (Button, FadedClickRunsInOrder)
{
    ButtonFixture f;
    f.button->setNodePropertyID (effectNode, midSide);
    f.button->mFadesOnClick = true;
    auto& log = f.processor.log;
    struct WriteWatcher : juce::ValueTree::Listener
    {
        juce::StringArray& log;
        explicit WriteWatcher (juce::StringArray& l) : log (l) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override { log.add ("write " + p.toString()); }
    } watcher (log);
    f.node().addListener (&watcher);
    f.button->onFadedClick = [&] { log.add ("faded callback"); };
    f.button->onClick = [&] { log.add ("click callback"); };

    f.window->click (*f.button, middle);
    // Detached before leaving scope, because the watcher is destroyed before the fixture's tree
    // and would otherwise stay registered.
    f.node().removeListener (&watcher);
    EXPECT_EQ (log.joinIntoString (" | "), "wait for fade-out | write MidSideActive | faded callback | fade in | click callback");
}

// Cases for routing modifier clicks. A right click goes to the popup handler if one exists. Ctrl
// with left goes to the popup handler, or else to the command handler. Ctrl with middle goes to
// the command handler. Any click with no matching handler falls back to an ordinary press that
// toggles, and a plain left click toggles even when both handlers are set.
TEST (Button, PopupCommandAndDoubleClicks)
{
    ButtonFixture f;
    juce::StringArray handled;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto left = juce::ModifierKeys::leftButtonModifier, right = juce::ModifierKeys::rightButtonModifier,
               middleButton = juce::ModifierKeys::middleButtonModifier;

    struct Case
    {
        const char* name;
        int modifiers;
        bool popupHandler, commandHandler;
        const char* handledBy;
        bool toggles;
    };
    const Case cases[] = {
        { "right click with a popup handler", right, true, true, "popup", false },
        { "right click without one is a press", right, false, true, "", true },
        { "ctrl with the left button is a popup click", ctrl | left, true, true, "popup", false },
        { "ctrl with the middle button is the command click", ctrl | middleButton, true, true, "command", false },
        { "ctrl with the left button and only a command handler", ctrl | left, false, true, "command", false },
        { "ctrl with the middle button without a command handler is a press", ctrl | middleButton, true, false, "", true },
        { "plain left click", left, true, true, "", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        handled.clear();
        f.button->setToggleState (false, juce::dontSendNotification);
        // Reassigned per case; nullptr leaves the button without that handler.
        f.button->onPopupMenuClick = c.popupHandler ? std::function<void (const juce::MouseEvent&)> ([&] (auto&) { handled.add ("popup"); })
                                                    : nullptr;
        f.button->onCommandClick = c.commandHandler ? std::function<void (const juce::MouseEvent&)> ([&] (auto&) { handled.add ("command"); })
                                                    : nullptr;
        f.window->click (*f.button, middle, juce::ModifierKeys (c.modifiers));
        EXPECT_EQ (handled.joinIntoString (","), c.handledBy);
        EXPECT_EQ (f.button->getToggleState(), c.toggles);
    }

    // Clears the popup handler. A double click must then call onDoubleClick exactly once and leave
    // the button off.
    f.button->onPopupMenuClick = nullptr;
    int doubleClicks = 0;
    f.button->onDoubleClick = [&] (auto&) { ++doubleClicks; };
    f.button->setToggleState (false, juce::dontSendNotification);
    f.window->doubleClick (*f.button, middle);
    EXPECT_EQ (doubleClicks, 1);
    EXPECT_FALSE (f.button->getToggleState());
}

// Disabling the parent must dim the button to about 0.75, within half an 8-bit step, and
// re-enabling must restore full opacity. A click must neither take focus nor make the button want
// it.
TEST (Button, DisabledParentDimsAndFocusIsNeverTaken)
{
    juce::Component parent;
    UiTestProcessor processor;
    QXVButton button (&processor);
    parent.setBounds (0, 0, 100, 40);
    button.setBounds (10, 10, 60, 24);
    parent.addAndMakeVisible (button);
    TestWindow window (parent, 100, 40);

    parent.setEnabled (false);
    EXPECT_NEAR (button.getAlpha(), 0.75f, 0.5f / 255.0f);
    parent.setEnabled (true);
    EXPECT_FLOAT_EQ (button.getAlpha(), 1.0f);

    window.click (button, middle);
    EXPECT_FALSE (button.hasKeyboardFocus (true));
    EXPECT_FALSE (button.getWantsKeyboardFocus());
}

// Icon rotation follows the state whenever the parameter changes, with no click. Off starts at 0,
// on gives the on rotation, and a later setOffRotation applies on the next change to off.
TEST (Button, RotationFollowsTheStateWithoutAClick)
{
    ToolkitTestProcessor processor;
    QXVButton button (&processor);
    button.setOnRotation (juce::MathConstants<float>::halfPi);
    button.connectToParameter (randomize);
    EXPECT_FLOAT_EQ (button.mStyle->icon.rotation, 0.0f);
    processor.parameter (randomize).setValue (1.0f);
    EXPECT_FLOAT_EQ (button.mStyle->icon.rotation, juce::MathConstants<float>::halfPi);
    button.setOffRotation (1.0f);
    processor.parameter (randomize).setValue (0.0f);
    EXPECT_FLOAT_EQ (button.mStyle->icon.rotation, 1.0f);
}

// In the momentary panel style, every click fires onClick, but the button never stays on and the
// property ends up false.
TEST (Button, MomentaryPanelButtonNeverStaysOn)
{
    ButtonFixture f;
    f.button->setNodePropertyID (effectNode, midSide);
    f.button->setButtonStyle (QXVButtonStyle::ActionableIssuePanelButton);
    int clicks = 0;
    f.button->onClick = [&] { ++clicks; };
    f.window->click (*f.button, middle);
    f.window->click (*f.button, middle);
    EXPECT_EQ (clicks, 2);
    EXPECT_FALSE (f.button->getToggleState());
    EXPECT_FALSE ((bool) f.node()[midSide]) << "a momentary press writes its off state";
}
