// What a host hears of the change gestures of mouse drags in the plug-in's window when something
// takes the dragged control away before the release: every begin gets its end, and a drag that
// lost its control writes nothing more.

#include "EffectViewEditor.h"
#include "support/GestureRecorder.h"

#include "frame/QXVPresetManagerInterface.h"
#include "presets/QXVSubPresetActions.h"
#include "frame/QXVFolderManager.h"
#include "platform/QXVPointerButtons.h"
#include "ui/controls/QXVKnobContainer.h"
#include "ui/controls/QXVValueReadoutSlider.h"
#include "ui/views/QXVOrbitoneFilterDisplay.h"
#include "ui/views/QXVVariableBandpassDisplay.h"

#include <functional>

using namespace orbitone::test;

namespace
{
// These are parameter indices as they appear in the recorder's events, for example "begin 11" and
// "value 11 …".
constexpr int fmAmount = 11;
constexpr int stereoPhaseOffset = 10;

int countOf (const juce::StringArray& events, const juce::String& prefix)
{
    // Matching is by prefix, so "begin" counts the begins of every parameter, while "begin 17"
    // counts only those of one parameter.
    return (int) std::count_if (events.begin(), events.end(), [&] (const juce::String& e) { return e.startsWith (prefix); });
}

// The events from the index on that wrote a value into the parameter.
juce::StringArray valuesAfter (const juce::StringArray& events, int from, int parameterIndex)
{
    juce::StringArray values;
    // Events before the given index are skipped, so only writes after the take-away or load are
    // counted. The trailing space in the prefix keeps index 1 from matching 11.
    for (int i = from; i < events.size(); ++i)
        if (events[i].startsWith ("value " + juce::String (parameterIndex) + " "))
            values.add (events[i]);
    return values;
}

// While it lives, the window system reports no button held: the release of the press the test's
// mouse holds went to no window (JUCE goes on believing it held).
struct ReleasedElsewhere
{
    // The replacement source reports a released button. The destructor restores the window
    // system's own source, so later presses see real buttons even when an expectation inside the
    // scope fails.
    ReleasedElsewhere() { QXVPointerButtons::setSource ([] { return QXVPointerButtons::State::released; }); }
    ~ReleasedElsewhere() { QXVPointerButtons::setSource (MouseDriver::windowSystemButtons); }
};

int draggingSources()
{
    // Zero means JUCE no longer treats any press as being held.
    return juce::Desktop::getInstance().getNumDraggingMouseSources();
}

// A press on a control and a drag half-way, still held.
struct HeldDrag
{
    // The control is pressed at its centre and dragged 30 px up in 10 steps, then messages are
    // pumped so the gesture and its writes reach the recorder. The target is held by reference, so
    // finish must not be called once the control is destroyed.
    HeldDrag (EffectViewEditor& plugin, juce::Component& control) : mouse (plugin.host.mouse()), target (control)
    {
        start = target.getLocalBounds().toFloat().getCentre();
        mouse.press (target, start);
        mouse.dragTo (target, start.translated (0.0f, -30.0f), 10);
        pumpMessages (10);
    }

    // More of the same drag, then the release.
    void finish()
    {
        // finish continues the drag to 80 px above the start and releases there, which is 50 px
        // further than the hold.
        mouse.dragTo (target, start.translated (0.0f, -80.0f), 10);
        mouse.release (target, start.translated (0.0f, -80.0f));
        pumpMessages (20);
    }

    MouseDriver& mouse;
    juce::Component& target;
    juce::Point<float> start;
};
} // namespace

TEST (EditorGestures, EveryBeginGetsItsEndWhateverTakesTheKnobAwayMidDrag)
{
    struct Case
    {
        const char* name;
        std::function<void (EffectViewEditor&)> takeAway;
        bool closesEditor;
    };
    // Only closing the editor destroys the knob; the other three cases leave it alive, which is
    // why only they resume the old drag.
    const Case cases[] {
        { "editor closed", [] (EffectViewEditor& p) { p.host.close(); }, true },
        { "knob hidden", [] (EffectViewEditor& p) { p.view().mFMAmountKnob->setVisible (false); }, false },
        { "knob taken out of the view", [] (EffectViewEditor& p) { p.view().removeChildComponent (p.view().mFMAmountKnob.get()); }, false },
        { "window rescaled",
          [] (EffectViewEditor& p) {
              // The factor is written before the message is posted, so the editor that handles the
              // message finds the new value.
              p.settings().setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 1.25);
              p.post ("EDITOR_SCALE_FACTOR_CHANGED");
          },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a fresh editor and recorder, so no held press or event carries over from
        // the previous case.
        EffectViewEditor plugin;
        GestureRecorder recorder (plugin.processor());
        auto& knob = plugin.view().mFMAmountKnob->mKnob;
        HeldDrag drag (plugin, knob);
        ASSERT_EQ (countOf (recorder.events, "begin"), 1) << recorder.events.joinIntoString (", ");
        ASSERT_GT (countOf (recorder.events, "value"), 0) << "the drag wrote";

        // The take-away happens while the press is still held, halfway through the drag.
        c.takeAway (plugin);
        pumpMessages (20);
        // Exactly one end is expected, and it must already be there after the take-away, before
        // any release.
        EXPECT_EQ (countOf (recorder.events, "end"), 1) << "ended as the knob went: " << recorder.events.joinIntoString (", ");
        const int afterTakeAway = recorder.events.size();
        // The value is captured after the take-away; later writes by the old drag would move it
        // away from this.
        const float value = plugin.parameter (fmAmount).getValue();

        if (c.closesEditor)
        {
            // The release reaches no window; the reopened editor starts from a clean slate.
            ASSERT_TRUE (plugin.host.open());
            // The scale is set back to 1 on the reopened editor, so the knob's layout is the one
            // the drags below are measured in.
            plugin.settings().setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 1.0);
            plugin.post ("EDITOR_SCALE_FACTOR_CHANGED");
            auto& reopened = plugin.view().mFMAmountKnob->mKnob;
            // A bare move over the new knob, while JUCE still believes the old button is held,
            // must add no begin, value or end; the event count confirms it.
            plugin.host.mouse().move (reopened, reopened.getLocalBounds().toFloat().getCentre());
            pumpMessages (20);
            EXPECT_EQ (recorder.events.size(), afterTakeAway) << recorder.events.joinIntoString (", ");
            // A full press, drag and release on the reopened knob must then balance its own begin
            // and end.
            HeldDrag again (plugin, reopened);
            again.finish();
        }
        else
        {
            // The old drag resumes on the hidden or removed knob, then releases.
            drag.finish();
            EXPECT_TRUE (valuesAfter (recorder.events, afterTakeAway, fmAmount).isEmpty())
                << "a drag that lost its knob writes nothing more: " << recorder.events.joinIntoString (", ");
            // The value is compared exactly, since nothing may have been written after the
            // take-away.
            EXPECT_FLOAT_EQ (plugin.parameter (fmAmount).getValue(), value);
        }
        EXPECT_EQ (countOf (recorder.events, "begin"), countOf (recorder.events, "end")) << recorder.events.joinIntoString (", ");
    }
}

TEST (EditorGestures, APresetLoadedMidDragEndsTheGestureAndKeepsItsValue)
{
    struct Case
    {
        const char* name;
        bool subPreset; // else a state restored as a host restores it
    };
    for (const auto& c : { Case { "state restored", false }, Case { "sub-preset loaded", true } })
    {
        SCOPED_TRACE (c.name);
        EffectViewEditor plugin;
        auto& parameter = plugin.parameter (fmAmount);

        // The preset holds 0.8; the drag starts from 0.2.
        parameter.setValueNotifyingHost (0.8f);
        juce::MemoryBlock state;
        plugin.processor().getStateInformation (state);
        auto* actions = plugin.processorInterface().getPresetManagerInterface()->getSubPresetActions();
        auto file = QXVFolderManager::getSubPresetsFolder ("Orbitone").getChildFile ("A/held.xml");
        file.getParentDirectory().createDirectory();
        // The same index 3 is used when the sub-preset is written and when it is loaded, so the
        // load reads back what was saved.
        ASSERT_TRUE (file.replaceWithText (actions->getStandardSubPreset (3, "held").toXmlString()));
        parameter.setValueNotifyingHost (0.2f);
        pumpMessages (20);

        // The recorder starts after the setup writes, so only the drag's events are counted.
        GestureRecorder recorder (plugin.processor());
        auto& knob = plugin.view().mFMAmountKnob->mKnob;
        HeldDrag drag (plugin, knob);
        ASSERT_EQ (countOf (recorder.events, "begin"), 1);

        if (c.subPreset)
            actions->loadSubPreset (file, actions->getStandardSubPresetLoadFunction (3), "Orbitone", false);
        else
            plugin.processor().setStateInformation (state.getData(), (int) state.getSize());
        pumpMessages (20);
        // The tolerance allows for rounding when the value goes through the state or the preset.
        ASSERT_NEAR (parameter.getValue(), 0.8f, 1.0e-4f) << "the load took the value";
        EXPECT_EQ (countOf (recorder.events, "end"), 1) << recorder.events.joinIntoString (", ");
        const int afterLoad = recorder.events.size();

        drag.finish();
        EXPECT_TRUE (valuesAfter (recorder.events, afterLoad, fmAmount).isEmpty()) << recorder.events.joinIntoString (", ");
        EXPECT_NEAR (parameter.getValue(), 0.8f, 1.0e-4f) << "the old drag is not written into the loaded value";
        // The knob shows mapped units, so it is compared with the parameter's mapped value, not
        // with the normalised 0.8.
        EXPECT_NEAR (knob.getValue(), parameter.getMappedValue(), 1.0e-4) << "the knob shows the loaded value";
        EXPECT_EQ (countOf (recorder.events, "begin"), countOf (recorder.events, "end")) << recorder.events.joinIntoString (", ");
        file.getParentDirectory().deleteRecursively();
    }
}

TEST (EditorGestures, TheReadoutAndThePadLetGoOfTheirDragsToo)
{
    // A readout's drag holds its gesture open as a knob's does.
    {
        EffectViewEditor plugin;
        GestureRecorder recorder (plugin.processor());
        HeldDrag drag (plugin, plugin.view().mStereoReadout->mSlider);
        ASSERT_EQ (countOf (recorder.events, "begin " + juce::String (stereoPhaseOffset)), 1) << recorder.events.joinIntoString (", ");
        // Closing the host with the readout's press still held must end the gesture; finish is
        // never called, because the slider is gone.
        plugin.host.close();
        EXPECT_EQ (countOf (recorder.events, "end"), 1) << recorder.events.joinIntoString (", ");
    }

    // The filter pad's drag holds one gesture on each parameter it moves, which a loaded state
    // ends; the drag writes nothing over the state.
    EffectViewEditor plugin;
    // The pad's drag writes parameter 17, as the events checked below show.
    auto& frequency = plugin.parameter (17);
    frequency.setValueNotifyingHost (0.3f);
    juce::MemoryBlock state;
    plugin.processor().getStateInformation (state);
    frequency.setValueNotifyingHost (0.6f);
    pumpMessages (20);

    auto& pad = *plugin.view().mFilterDisplay->getBandpassDisplay().mPad;
    GestureRecorder recorder (plugin.processor());
    auto& mouse = plugin.host.mouse();
    // The press lands on the handle's centre, then the drag goes 20 px to the left in 8 steps.
    const auto handle = pad.mHandleBounds.getCentre();
    mouse.press (pad, handle);
    mouse.dragTo (pad, handle.translated (-20.0f, 0.0f), 8);
    ASSERT_GT (countOf (recorder.events, "value 17 "), 0) << "the pad's drag wrote";
    ASSERT_EQ (countOf (recorder.events, "begin 17"), 1) << recorder.events.joinIntoString (", ");
    // No end for any parameter may appear while the pad's drag is still held.
    ASSERT_EQ (countOf (recorder.events, "end"), 0) << "held open while the drag goes on";
    plugin.processor().setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages (20);
    EXPECT_EQ (countOf (recorder.events, "end 17"), 1) << "the load ended it: " << recorder.events.joinIntoString (", ");
    const int afterLoad = recorder.events.size();
    // The drag goes on to 60 px left and releases there; none of this may write to parameter 17
    // over the loaded 0.3.
    mouse.dragTo (pad, handle.translated (-60.0f, 0.0f), 8);
    mouse.release (pad, handle.translated (-60.0f, 0.0f));
    pumpMessages (20);
    EXPECT_TRUE (valuesAfter (recorder.events, afterLoad, 17).isEmpty()) << recorder.events.joinIntoString (", ");
    EXPECT_NEAR (frequency.getValue(), 0.3f, 1.0e-4f);
    EXPECT_EQ (countOf (recorder.events, "begin"), countOf (recorder.events, "end"));
}

TEST (EditorGestures, APressWhoseReleaseReachedNoWindowEndsAndTheNextPressActs)
{
    struct Case
    {
        const char* name;
        int parameterIndex;
        std::function<juce::Component&(EffectViewEditor&)> control;
    };
    const Case cases[] {
        { "knob", fmAmount, [] (EffectViewEditor& p) -> juce::Component& { return p.view().mFMAmountKnob->mKnob; } },
        { "readout", stereoPhaseOffset, [] (EffectViewEditor& p) -> juce::Component& { return p.view().mStereoReadout->mSlider; } },
        { "pad", 18, [] (EffectViewEditor& p) -> juce::Component& { return *p.view().mFilterDisplay->getBandpassDisplay().mPad; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EffectViewEditor plugin;
        auto& parameter = plugin.parameter (c.parameterIndex);
        GestureRecorder recorder (plugin.processor());
        HeldDrag drag (plugin, c.control (plugin));
        ASSERT_EQ (countOf (recorder.events, "begin " + juce::String (c.parameterIndex)), 1) << recorder.events.joinIntoString (", ");
        // Events and the value are captured before the drag step that no button makes, so only
        // what follows is checked.
        const int beforeLoss = recorder.events.size();
        const float value = parameter.getValue();

        {
            // The next drag event JUCE delivers, as X11 delivers a bare motion after a lost release.
            ReleasedElsewhere released;
            // A single step of one substep is delivered while the window system reports that no
            // button is held.
            drag.mouse.dragTo (drag.target, drag.start.translated (-40.0f, -10.0f), 1);
            for (int i = beforeLoss; i < recorder.events.size(); ++i)
                EXPECT_FALSE (recorder.events[i].startsWith ("value")) << "a drag no button makes writes nothing: " << recorder.events.joinIntoString (", ");
            EXPECT_EQ (parameter.getValue(), value);
            EXPECT_EQ (countOf (recorder.events, "begin"), countOf (recorder.events, "end")) << recorder.events.joinIntoString (", ");
            EXPECT_EQ (draggingSources(), 0) << "the press was ended";
        }
        // This runs after the released scope has restored the real button source. It clears the
        // driver's held press, so the next press starts fresh.
        drag.mouse.releaseElsewhere();

        // The next press is a press: it drags and is heard as a gesture of its own.
        const int beforeNext = recorder.events.size();
        // The control is looked up again rather than reused, though the editor is the same.
        HeldDrag next (plugin, c.control (plugin));
        next.finish();
        // At least one write proves the next press acted as a real drag.
        EXPECT_FALSE (valuesAfter (recorder.events, beforeNext, c.parameterIndex).isEmpty()) << recorder.events.joinIntoString (", ");
        EXPECT_EQ (countOf (recorder.events, "begin"), countOf (recorder.events, "end")) << recorder.events.joinIntoString (", ");
    }
}

TEST (EditorGestures, AWindowUnmappedMidDragEndsTheDrag)
{
    EffectViewEditor plugin;
    GestureRecorder recorder (plugin.processor());
    HeldDrag drag (plugin, plugin.view().mFMAmountKnob->mKnob);
    ASSERT_EQ (countOf (recorder.events, "begin"), 1);

    // What a desktop switch or a minimise does to the window; the button stays held.
    auto* peer = plugin.editor().getPeer();
    ASSERT_NE (peer, nullptr);
    // The window is hidden while the driver still holds the button, as a desktop switch would
    // leave it.
    peer->setVisible (false);
    // Up to 10000 ms are allowed for JUCE to end the press after the window is hidden.
    EXPECT_TRUE (waitUntil ([] { return draggingSources() == 0; }, 10000)) << "the press was ended while the window was hidden";
    EXPECT_EQ (countOf (recorder.events, "end"), 1) << recorder.events.joinIntoString (", ");
    // The window is shown again and the held press is cleared, so the editor is in an ordinary
    // state when it is torn down.
    peer->setVisible (true);
    drag.mouse.releaseElsewhere();
    pumpMessages (20);
}

TEST (EditorGestures, APressOnAReadoutWhoseReleaseReachedNoWindowIsNoClick)
{
    EffectViewEditor plugin;
    auto& readout = *plugin.view().mStereoReadout;
    auto& mouse = plugin.host.mouse();
    // The press has no drag, so if it ever reached a release it would count as a click.
    mouse.press (readout.mSlider, readout.mSlider.getLocalBounds().toFloat().getCentre());
    pumpMessages (10);
    {
        ReleasedElsewhere released;
        EXPECT_TRUE (waitUntil ([] { return draggingSources() == 0; }, 10000)) << "the press was ended";
    }
    mouse.releaseElsewhere();
    pumpMessages (20);
    // The text field opening would mean the ended press was treated as a click.
    EXPECT_FALSE (readout.mEditorLabel->isVisible()) << "a click opens the text field; a press released at no window does not";
    EXPECT_TRUE (readout.mSlider.isVisible());
}
