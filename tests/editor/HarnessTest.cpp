// The editor test harness itself: the mouse through the peer, the file dialog stand-in, the
// temporary desktop and the audio thread beside an open editor.

#include "support/AllocationTrap.h"
#include "support/AudioThreadRunner.h"
#include "support/EditorUnderTest.h"
#include "support/FileDialogsStandIn.h"
#include "support/TemporaryDesktop.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

namespace
{
// Records every mouse callback with what the event carried.
class MouseRecorder : public juce::Component
{
public:
    // One recorded callback: its name, the position in the recorder's own coordinates, the
    // modifiers, JUCE's click count, the event time in milliseconds and whether the mouse had been
    // dragged since the press.
    struct Entry
    {
        juce::String what;
        juce::Point<float> position;
        juce::ModifierKeys mods;
        int clicks;
        juce::int64 time;
        bool dragged;
    };

    std::vector<Entry> entries;
    // Holds only the most recent wheel details; each wheel callback overwrites it.
    juce::MouseWheelDetails lastWheel {};

    // Leaves out move, enter and exit, keeping order, so tests compare only presses, releases,
    // drags, wheels and double clicks, whatever hover events the pointer path produced.
    std::vector<juce::String> names() const
    {
        std::vector<juce::String> result;
        for (const auto& entry : entries)
            if (entry.what != "move" && entry.what != "enter" && entry.what != "exit")
                result.push_back (entry.what);
        return result;
    }

    // Searches newest first and returns a reference into entries, valid only until entries
    // changes; with no match it returns a static entry named "none", so a caller can test what
    // instead of handling a missing result.
    const Entry& last (const juce::String& what) const
    {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->what == what)
                return *it;
        static const Entry none { "none", {}, {}, 0, 0, false };
        return none;
    }

    void mouseMove (const juce::MouseEvent& e) override { _add ("move", e); }
    void mouseEnter (const juce::MouseEvent& e) override { _add ("enter", e); }
    void mouseExit (const juce::MouseEvent& e) override { _add ("exit", e); }
    void mouseDown (const juce::MouseEvent& e) override { _add ("down", e); }
    void mouseDrag (const juce::MouseEvent& e) override { _add ("drag", e); }
    void mouseUp (const juce::MouseEvent& e) override { _add ("up", e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { _add ("double", e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        _add ("wheel", e);
        lastWheel = wheel;
    }

private:
    void _add (const char* what, const juce::MouseEvent& e)
    {
        // The time is stored as milliseconds so it can be compared with the harness mouse's
        // lastEventTime().
        entries.push_back ({ what, e.position, e.mods, e.getNumberOfClicks(), e.eventTime.toMilliseconds(),
                             e.mouseWasDraggedSinceMouseDown() });
    }
};

// A recorder shown at twice its size inside a test window, so positions pass JUCE's own scaling.
struct ScaledRecorderWindow
{
    juce::Component holder;
    MouseRecorder recorder;
    std::unique_ptr<TestWindow> window;

    // The recorder's 100x80 bounds at (10, 10) scaled by 2 cover (20, 20) to (220, 180) in the
    // 400x300 holder, so every position the harness passes is converted through that transform.
    ScaledRecorderWindow()
    {
        holder.setSize (400, 300);
        recorder.setBounds (10, 10, 100, 80);
        recorder.setTransform (juce::AffineTransform::scale (2.0f));
        holder.addAndMakeVisible (recorder);
        window = std::make_unique<TestWindow> (holder, 400, 300);
    }
};

using Names = std::vector<juce::String>;
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier), ctrl (juce::ModifierKeys::ctrlModifier),
    alt (juce::ModifierKeys::altModifier);

TEST (Harness, ClicksAndDoubleClicksCountAsJuceCountsThem)
{
    ScaledRecorderWindow w;
    auto& mouse = w.window->mouse();

    // Two separate clicks at one spot; each press must report a click count of 1.
    mouse.click (w.recorder, { 20.0f, 20.0f });
    mouse.click (w.recorder, { 20.0f, 20.0f });
    EXPECT_EQ (w.recorder.names(), (Names { "down", "up", "down", "up" })) << "separate clicks never make a double click";
    EXPECT_EQ (w.recorder.last ("down").clicks, 1);

    w.recorder.entries.clear();
    // Expected to deliver two full press-release pairs before the double-click callback, which
    // carries a click count of 2, the shift modifier and the position unscaled back into recorder
    // coordinates.
    mouse.doubleClick (w.recorder, { 30.0f, 25.0f }, shift);
    EXPECT_EQ (w.recorder.names(), (Names { "down", "up", "down", "up", "double" }));
    const auto& second = w.recorder.last ("double");
    EXPECT_EQ (second.clicks, 2);
    EXPECT_TRUE (second.mods.isShiftDown());
    EXPECT_EQ (second.position, juce::Point<float> (30.0f, 25.0f)) << "in the scaled component's own coordinates";
    EXPECT_EQ (second.time, mouse.lastEventTime()) << "JUCE reports a double click with its second release";

    w.recorder.entries.clear();
    // A right click with ctrl held must still read as a popup-menu press.
    mouse.rightClick (w.recorder, { 5.0f, 5.0f }, ctrl);
    const auto& popup = w.recorder.last ("down");
    EXPECT_TRUE (popup.mods.isPopupMenu());
    EXPECT_TRUE (popup.mods.isCtrlDown());
}

TEST (Harness, DragsCarryButtonsModifiersAndPositions)
{
    ScaledRecorderWindow w;
    // Five steps from (10, 10) to (60, 30) give five drag callbacks between the press and the
    // release, the last drag and the release both at the end point with the left button and ctrl
    // set.
    w.window->mouse().drag (w.recorder, { 10.0f, 10.0f }, { 60.0f, 30.0f }, ctrl, 5);

    EXPECT_EQ (w.recorder.names(), (Names { "down", "drag", "drag", "drag", "drag", "drag", "up" }));
    const auto& drag = w.recorder.last ("drag");
    EXPECT_EQ (drag.position, juce::Point<float> (60.0f, 30.0f));
    EXPECT_TRUE (drag.mods.isLeftButtonDown() && drag.mods.isCtrlDown());
    EXPECT_TRUE (drag.dragged);
    const auto& up = w.recorder.last ("up");
    EXPECT_EQ (up.position, juce::Point<float> (60.0f, 30.0f));
    EXPECT_TRUE (up.dragged);
}

TEST (Harness, WheelReachesTheComponentUnderTheMouse)
{
    ScaledRecorderWindow w;
    w.window->mouse().wheel (w.recorder, { 40.0f, 12.0f }, 0.125f, 0.0f, alt);
    const auto& wheel = w.recorder.last ("wheel");
    EXPECT_EQ (wheel.position, juce::Point<float> (40.0f, 12.0f));
    EXPECT_TRUE (wheel.mods.isAltDown());
    EXPECT_FLOAT_EQ (w.recorder.lastWheel.deltaY, 0.125f);

    // Outside the component the wheel goes elsewhere.
    w.recorder.entries.clear();
    // (350, 250) in the holder lies outside the recorder's scaled area ending at (220, 180), so
    // the recorder hears nothing and last returns the "none" entry.
    w.window->mouse().wheel (w.holder, { 350.0f, 250.0f }, 0.125f);
    EXPECT_EQ (w.recorder.last ("wheel").what, "none");
}

TEST (Harness, FileDialogAnswersArriveAsynchronously)
{
    FileDialogsStandIn dialogs;
    std::vector<juce::File> answers;
    int firstCalls = 0;
    const auto chosen = getTemporaryHome().getChildFile ("take.wav");

    QXVFileDialogs::get().launch ({ "Load", getTemporaryHome(), "*.wav", 0 }, [&] (const juce::File&) { ++firstCalls; });
    QXVFileDialogs::get().launch ({ "Load sample", getTemporaryHome(), "*.wav", 0 },
                                  [&] (const juce::File& file) { answers.push_back (file); });
    ASSERT_EQ (dialogs.getRequests().size(), 2u);
    EXPECT_EQ (dialogs.getRequests().back().title, "Load sample");

    // choose succeeds only while a dialog is open, and its answer reaches the callback only once
    // messages are pumped.
    ASSERT_TRUE (dialogs.choose (chosen));
    EXPECT_TRUE (answers.empty()) << "never inside the answer itself";
    EXPECT_FALSE (dialogs.isOpen());
    pumpMessages (20);
    EXPECT_EQ (answers, (std::vector<juce::File> { chosen }));
    EXPECT_EQ (firstCalls, 0) << "a replaced dialog never answers";

    // A request with every field defaulted still opens a dialog; cancelling it answers with an
    // empty juce::File, and a second cancel fails because nothing is open.
    QXVFileDialogs::get().launch ({}, [&] (const juce::File& file) { answers.push_back (file); });
    ASSERT_TRUE (dialogs.cancel());
    EXPECT_FALSE (dialogs.cancel()) << "nothing open";
    pumpMessages (20);
    ASSERT_EQ (answers.size(), 2u);
    EXPECT_EQ (answers.back(), juce::File()) << "a cancel answers with no file";
}

TEST (Harness, DesktopAndSettingsLieInTheTemporaryHome)
{
    const auto home = getTemporaryHome();
    // Both "~" and the user application data folder are expected to resolve inside the temporary
    // home.
    EXPECT_EQ (juce::File ("~").getFullPathName(), home.getFullPathName());
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).isAChildOf (home));

    {
        const TemporaryDesktop desktop;
        EXPECT_EQ (TemporaryDesktop::getResolvedFolder(), desktop.getFolder());
        EXPECT_TRUE (desktop.getFolder().isAChildOf (home));
    }
    {
        // Constructed with false, the desktop folder is not created, and the resolved folder is
        // expected to fall back to home/Desktop.
        const TemporaryDesktop missing (false);
        EXPECT_FALSE (missing.getFolder().exists());
        EXPECT_EQ (TemporaryDesktop::getResolvedFolder(), home.getChildFile ("Desktop"));
    }
}

TEST (Harness, AudioThreadRunsBesideAnOpenEditor)
{
    EditorUnderTest plugin;
    ASSERT_NE (plugin.editor(), nullptr);
    ASSERT_TRUE (plugin.editor()->isShowing());
    EXPECT_EQ (plugin.processor().getActiveEditor(), plugin.editor());

    {
        // The block confines the runner's lifetime to before the editor is closed.
        const AudioThreadRunner audio (plugin.processor());
        // 40 blocks of 256 samples at 48 kHz take about 213 ms of real time.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        // The count includes the runner's warm-up blocks; the 40 after them take 40 × 256 / 48000
        // ≈ 0.213 s, so the 150 ms bound allows for timer slack but fails if blocks run unpaced.
        ASSERT_TRUE (audio.waitForBlocks (AudioThreadRunner::warmUpBlocks + 40));
        EXPECT_GT (juce::Time::getMillisecondCounterHiRes() - started, 150.0) << "paced in real time";
        EXPECT_TRUE (audio.isOutputFinite());
        // The allocation count is only checked on builds where the allocation trap works.
        if (ScopedAllocationCount::isAvailable())
        {
            EXPECT_EQ (audio.getAllocations(), 0);
        }
    }

    // Closing the editor must leave the processor with no active editor.
    plugin.close();
    EXPECT_EQ (plugin.processor().getActiveEditor(), nullptr);
}
} // namespace
