/*
 * Drives the value readout slider in a real window with synthetic pointer events and typed text.
 * It covers dragging, click-to-type, double-click reset, the name and value text with their
 * colours, the lock brackets, the right-click menu, number text that ignores the process locale,
 * and the modulation container laid over the readout. ReadoutFixture binds a readout named Freq to
 * the frequency parameter. GestureRecorder collects the processor's begin, value and end events as
 * strings such as "begin 17", so each test can check that an edit arrives as one gesture.
 */
#include "knobs/KnobTestSupport.h"
#include "support/GestureRecorder.h"
#include "support/PointerWarp.h"
#include "support/ScopedProcessLocale.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"
#include "toolkit/ToolkitTestProcessor.h"

#include "frame/QXVMessageListener.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "modulation/QXVModulationManager.h"
#include "ui/controls/QXVValueReadoutSlider.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

namespace
{
namespace C = QXVInterfaceDefines::Colors;
constexpr int filterFrequency = 17;
// A point inside the readout's 80 by 20 bounds, used for every click and drag.
const juce::Point<float> middle (40.0f, 10.0f);

// The "Freq" readout of the feedback filter in a real window.
struct ReadoutFixture
{
    ToolkitTestProcessor processor;
    std::unique_ptr<QXVValueReadoutSlider> readout = std::make_unique<QXVValueReadoutSlider> (&processor);
    std::unique_ptr<TestWindow> window;

    ReadoutFixture()
    {
        readout->mLookAndFeel.mName = "Freq";
        readout->mLookAndFeel.mNameColour = C::MONO_300;
        readout->setBounds (0, 0, 80, 20);
        readout->connectToParameter (filterFrequency);
        // The real pointer away from the window, so that only the test's events hover.
        warpPointerTo (1900, 1060);
        window = std::make_unique<TestWindow> (*readout, 120, 40);
    }
    // The window holds a reference to the readout, so it goes first.
    ~ReadoutFixture()
    {
        window.reset();
        readout.reset();
    }
    QXVParameter& parameter() { return processor.parameter (filterFrequency); }
    // Null while the typing field is closed.
    juce::TextEditor* editor() { return readout->mEditorLabel->getCurrentTextEditor(); }
    void commit (const juce::String& text)
    {
        ASSERT_NE (editor(), nullptr);
        editor()->setText (text);
        editor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages (50); // the editor hands Return on through a posted message
    }
    // The text the look-and-feel builds for the slider's current value, read without rendering any
    // pixels.
    juce::String shownText() { return readout->mLookAndFeel.buildText ((float) readout->mSlider.getValue()).getText(); }
};
} // namespace

TEST (ValueReadout, A250PixelDragCoversTheWholeRangeInOneGesture)
{
    ReadoutFixture f;
    f.parameter().setValue (0.0f);
    GestureRecorder recorder (f.processor.processor());

    // Starting from normalised 0, a drag 250 pixels up in 25 steps reaches 1.0, which maps to
    // 17500 Hz, the top of the range.
    f.window->mouse().drag (*f.readout, middle, middle - juce::Point<float> (0.0f, 250.0f), {}, 25);
    EXPECT_FLOAT_EQ (f.parameter().getValue(), 1.0f);
    EXPECT_FLOAT_EQ (f.parameter().getMappedValue(), 17500.0f);
    int begins = 0, ends = 0, values = 0;
    // Counts only events for parameter 17. One begin and one end, first and last, with more than
    // five values between them, shows the whole drag was a single gesture.
    for (const auto& event : recorder.events)
    {
        begins += event == "begin 17";
        ends += event == "end 17";
        values += event.startsWith ("value 17");
    }
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
    EXPECT_GT (values, 5);
    EXPECT_EQ (recorder.events[0], "begin 17");
    EXPECT_EQ (recorder.events[recorder.events.size() - 1], "end 17");
    EXPECT_FALSE (f.readout->mEditorLabel->isVisible()); // a drag never opens the typing field
}

TEST (ValueReadout, ClickTypesEnterCommitsClampedAndUnreadableTextKeepsTheValue)
{
    ReadoutFixture f;
    GestureRecorder recorder (f.processor.processor());

    // A single click swaps the slider for the typing field, which opens on the current value with
    // all of its text selected, so whatever is typed replaces it.
    f.window->click (*f.readout, middle);
    ASSERT_TRUE (f.readout->mEditorLabel->isVisible());
    ASSERT_NE (f.editor(), nullptr);
    EXPECT_FALSE (f.readout->mSlider.isVisible());
    EXPECT_EQ (f.editor()->getText(), "1.00 kHz");
    EXPECT_EQ (f.editor()->getHighlightedRegion(), juce::Range<int> (0, f.editor()->getText().length()));

    // 30000 lies above the range and is clamped to 17500, arriving as one gesture with normalised
    // value 1.000.
    f.commit ("30000");
    EXPECT_FLOAT_EQ (f.parameter().getMappedValue(), 17500.0f);
    EXPECT_TRUE (f.readout->mSlider.isVisible());
    EXPECT_FALSE (f.readout->mEditorLabel->isVisible());
    EXPECT_EQ (recorder.events.joinIntoString (" | "), "begin 17 | value 17 1.000 | end 17");

    recorder.events.clear();
    f.window->click (*f.readout, middle);
    // Unreadable text leaves the value where it was and records no events.
    f.commit ("abc");
    EXPECT_FLOAT_EQ (f.parameter().getMappedValue(), 17500.0f);
    EXPECT_TRUE (recorder.events.isEmpty());

    // The same text as the last commit still counts.
    f.parameter().setValue (0.2f);
    f.window->click (*f.readout, middle);
    f.commit ("30000");
    EXPECT_FLOAT_EQ (f.parameter().getMappedValue(), 17500.0f);
}

TEST (ValueReadout, DoubleClickClosesTheFieldAndResetsInOneGesture)
{
    ReadoutFixture f;
    f.parameter().setValue (0.8f);
    GestureRecorder recorder (f.processor.processor());

    // The first click opens the field and the second closes it without committing; the value then
    // resets from 0.8 to the default, 1000 Hz.
    f.window->doubleClick (*f.readout, middle);
    EXPECT_FALSE (f.readout->mEditorLabel->isVisible());
    EXPECT_EQ (f.editor(), nullptr);
    EXPECT_TRUE (f.readout->mSlider.isVisible());
    EXPECT_FLOAT_EQ (f.parameter().getMappedValue(), 1000.0f);
    // Nothing from the field, which closed without committing; the reset as one gesture.
    ASSERT_EQ (recorder.events.size(), 3);
    EXPECT_EQ (recorder.events[0], "begin 17");
    EXPECT_EQ (recorder.events[2], "end 17");
}

TEST (ValueReadout, LookNameSeparatorValueLockAndHover)
{
    ReadoutFixture f;
    // Two spaces separate the name from the value.
    EXPECT_EQ (f.shownText(), "Freq  1.00 kHz");
    f.readout->mDrawBackground = true;
    writeSnapshot (renderComponent (*f.readout, 2.0f), "readout");
    f.readout->mDrawBackground = false;

    // Colours per piece: the name in MONO_300, the value in MONO_100.
    const auto text = f.readout->mLookAndFeel.buildText (1000.0f);
    ASSERT_GE (text.getNumAttributes(), 2);
    EXPECT_EQ (text.getAttribute (0).colour, C::MONO_300);
    EXPECT_EQ (text.getAttribute (text.getNumAttributes() - 1).colour, C::MONO_100);

    auto& session = *f.processor.getSessionInfo();
    // The lock lives in the session value tree under PARAM_LOCK_ plus the parameter's string ID.
    // The brackets go round the name, or round the value when there is no name, and mShowLock
    // false removes them.
    session.getValueTree().setProperty ("PARAM_LOCK_" + QXVParameters::StringID[filterFrequency], true, nullptr);
    EXPECT_EQ (f.shownText(), "[Freq]  1.00 kHz");
    f.readout->mLookAndFeel.mName = {};
    EXPECT_EQ (f.shownText(), "[1.00 kHz]");
    f.readout->mLookAndFeel.mShowLock = false;
    EXPECT_EQ (f.shownText(), "1.00 kHz");
    f.readout->mLookAndFeel.mShowLock = true;
    f.readout->mLookAndFeel.mName = "Freq";

    // Hover darkens the value, and a name of the value's own colour with it; a press restores both.
    f.readout->mLookAndFeel.mNameColour = C::MONO_100;
    f.window->moveMouse (*f.readout, middle);
    const auto dark = C::MONO_100.darker (0.4f);
    EXPECT_EQ (f.readout->mLookAndFeel.mValueColour, dark);
    // darker(0.4) divides each channel by 1.4.
    EXPECT_EQ (dark.getRed(), (juce::uint8) (C::MONO_100.getRed() / 1.4f));
    const auto hovered = f.readout->mLookAndFeel.buildText (1000.0f);
    EXPECT_EQ (hovered.getAttribute (0).colour, dark);
    // A press restores MONO_100, and the release that follows completes a click, which opens the
    // field.
    f.window->mouse().press (*f.readout, middle);
    EXPECT_EQ (f.readout->mLookAndFeel.mValueColour, C::MONO_100);
    f.window->mouse().release (*f.readout, middle);
    EXPECT_TRUE (f.readout->mEditorLabel->isVisible()); // the press and release were a click
}

TEST (ValueReadout, RightClickOffersResetAndLock)
{
    using namespace orbitone::test::knobs;
    ReadoutFixture f;
    GestureRecorder recorder (f.processor.processor());
    // A right-click opens a menu of just Reset and Lock without opening the field, and choosing
    // Lock brackets the name.
    f.window->mouse().rightClick (*f.readout, middle);
    ASSERT_TRUE (waitUntil ([] { return findOpenMenu() != nullptr; }, 2000));
    EXPECT_EQ (openMenuItems(), juce::StringArray ({ "Reset", "Lock" }));
    EXPECT_FALSE (f.readout->mEditorLabel->isVisible());
    ASSERT_TRUE (chooseOpenMenuItem ("Lock"));
    EXPECT_EQ (f.shownText(), "[Freq]  1.00 kHz");
    EXPECT_TRUE (recorder.events.isEmpty()) << "a right-click edits nothing: " << recorder.events.joinIntoString (" | ").toStdString();
    dismissMenus();
}

// Bound to a property, the readout shows its number as it reads one typed, whatever locale the host
// set for the process: under a decimal comma it showed "1,5", which typed back read as 1.
TEST (ValueReadout, ShowsItsNumberAsItReadsOneTypedWhateverTheProcessLocale)
{
    // Sets a decimal-comma locale for the process for the length of this test; each round trip
    // must give back exactly the value it started from.
    const ScopedProcessLocale german (DECIMAL_COMMA_LOCALE);
    ASSERT_TRUE (german.isSet()) << DECIMAL_COMMA_LOCALE;

    using Look = QXVValueReadoutSlider::QXVLookAndFeel;
    for (const auto value : { 1.5f, -0.25f, 1234.5f, 0.001f, 20000.0f })
        EXPECT_EQ (Look::defaultTextToValue (Look::defaultValueToText (value, true)), value) << Look::defaultValueToText (value, true);

    ToolkitTestProcessor processor;
    const juce::Identifier property ("ReadoutValue");
    // The readout is bound to a node property holding 1.5 rather than to a parameter, and shows
    // the bare number with no name.
    processor.nodeTree (3).setProperty (property, 1.5, nullptr);
    QXVValueReadoutSlider readout (&processor);
    readout.setBounds (0, 0, 80, 20);
    readout.setNodePropertyID (3, property);
    warpPointerTo (1900, 1060);
    TestWindow window (readout, 120, 40);
    EXPECT_EQ (readout.mLookAndFeel.buildText ((float) readout.mSlider.getValue()).getText(), "1.5");

    window.click (readout, middle);
    auto* editor = readout.mEditorLabel->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "1.5");
    // Return with the text unchanged must write back exactly 1.5.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (50);
    EXPECT_EQ ((double) processor.nodeTree (3)[property], 1.5) << "the text shown, committed, is the value shown";
}

TEST (ModulationContainer, ClicksFallThroughUnlessCtrlIsHeld)
{
    ReadoutFixture f;
    // The container lies over the readout but reports no hit at the middle point without Ctrl, so
    // plain clicks pass through to the readout.
    auto& container = *f.readout->mModulationContainer;
    ASSERT_TRUE (container.isVisible());
    EXPECT_FALSE (container.hitTest (40, 10));

    juce::StringArray posted;
    QXVMessageListener listener (&f.processor);
    listener.onMessage = [&] (const QXVMessage* m) { posted.add (m->identifier); };
    listener.listenToMessage ("OPEN_MOD_MATRIX");

    // Ctrl: the container takes the click; no typing field, no menu, the matrix is asked to open.
    f.window->click (*f.readout, middle, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (f.readout->mEditorLabel->isVisible());
    EXPECT_EQ (posted, juce::StringArray ("OPEN_MOD_MATRIX"));
    EXPECT_EQ (f.processor.getModulationManager()->getModulationMatrixState()->getSelectedParameter(), filterFrequency);

    // Without Ctrl the same click reaches the readout beneath.
    f.window->click (*f.readout, middle);
    EXPECT_TRUE (f.readout->mEditorLabel->isVisible());
    EXPECT_EQ (posted.size(), 1);
}
