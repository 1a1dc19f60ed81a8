/*
 * Tests the parameter label's text for each display type and lock state, how a typed value is
 * written to the parameter, and the property label's case handling and number formatting.
 * LabelFixture ties a label to parameter 11 and locks or unlocks it through the session value
 * tree. The expected texts come from the parameter's own getText, so the checks do not depend on
 * its units. The tests run the label through update, parameter changes and clicks in a test
 * window.
 */
#include "KnobTestSupport.h"
#include "support/GestureRecorder.h"
#include "support/ScopedProcessLocale.h"
#include "toolkit/ToolkitTestProcessor.h"

#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "modulation/QXVModulationManager.h"
#include "ui/controls/QXVParameterLabel.h"
#include "ui/controls/QXVPropertyLabel.h"

#include <gtest/gtest.h>

using namespace orbitone::test;
using namespace orbitone::test::knobs;

namespace
{
// Parameter index used everywhere below, for the parameter, its lock property and the recorded
// host gestures.
constexpr int fmAmount = 11;

struct LabelFixture
{
    ToolkitTestProcessor processor;
    // Initialised after processor, because members are built in declaration order. The label must
    // follow both, since it takes the processor.
    QXVParameter& parameter = processor.parameter (fmAmount);
    QXVParameterLabel label { &processor };

    LabelFixture()
    {
        label.setBounds (0, 0, 100, 16);
        label.connectToParameter (fmAmount);
    }

    // Writes the lock flag under the prefix plus the parameter's string ID, then has the parameter
    // send its lock notice. The label sees the new state from that notice, so both steps are
    // needed.
    void lock (bool locked)
    {
        processor.getSessionInfo()->getValueTree().setProperty (QXVSessionInfoDefines::PARAM_LOCK_PREFIX + QXVParameters::StringID[fmAmount],
                                                                locked, nullptr);
        parameter.sendLockStateChangedMessage();
    }
    // The expected text for a normalised value, taken from the parameter so the checks follow its
    // formatting.
    juce::String textFor (float normalised) { return parameter.getText (normalised, 1); }
};
} // namespace

// The parameter sits at 0.5, with depth 0.75 from modulator 0 and -0.75 from modulator 1. Value
// plus modulation gives 1.25 for modulator 0, which shows as the maximum, textFor(1.0), without
// lock brackets. For modulator 1 it gives -0.25, which shows as the minimum. The scaled case adds
// 0.75 × 0.2 = 0.15, so it shows textFor(0.65). A locked label brackets a name or value. Type 9 is
// not a known type and falls back to the name while being kept as the display type.
TEST (ParameterLabel, ShowsNameValueModulatedValueAndLockMarks)
{
    LabelFixture f;
    f.parameter.setValue (0.5f);
    f.processor.getModulationManager()->setModulationAmount (fmAmount, 0, 0.75f);
    f.processor.getModulationManager()->setModulationAmount (fmAmount, 1, -0.75f);

    struct Case
    {
        const char* what;
        bool locked;
        int type, modulator;
        float factor;
        juce::String customName;
        juce::String expected;
    };
    const Case cases[] = {
        { "name", false, QXVParameterLabel::Name, -1, 1.0f, {}, "Amount" },
        { "locked name", true, QXVParameterLabel::Name, -1, 1.0f, {}, "[Amount]" },
        { "custom name", false, QXVParameterLabel::Name, -1, 1.0f, "Wet", "Wet" },
        { "unknown type reads as name", false, 9, -1, 1.0f, {}, "Amount" },
        { "value", false, QXVParameterLabel::Value, -1, 1.0f, {}, f.textFor (0.5f) },
        { "locked value", true, QXVParameterLabel::Value, -1, 1.0f, {}, "[" + f.textFor (0.5f) + "]" },
        { "modulated without modulator is the name", true, QXVParameterLabel::ValuePlusModAmount, -1, 1.0f, {}, "[Amount]" },
        { "modulated above 1 shows the maximum, no brackets", true, QXVParameterLabel::ValuePlusModAmount, 0, 1.0f, {}, f.textFor (1.0f) },
        { "modulated below 0 shows the minimum", false, QXVParameterLabel::ValuePlusModAmount, 1, 1.0f, {}, f.textFor (0.0f) },
        { "scaled offset", false, QXVParameterLabel::ValuePlusScaledModAmount, 0, 0.2f, {}, f.textFor (0.65f) },
    };
    for (const auto& c : cases)
    {
        // Every case sets the lock state and custom name itself, so no case depends on the case
        // before it.
        f.lock (c.locked);
        f.label.mCustomName = c.customName;
        f.label.update (c.type, c.modulator, c.factor);
        EXPECT_EQ (f.label.getText(), c.expected) << c.what;
        EXPECT_EQ (f.label.mDisplayType, c.type) << c.what;
    }

    // A refresh from the parameter passes no modulator: a modulated display falls back to the name
    // and keeps its type.
    f.lock (false);
    f.label.mCustomName = {};
    // Showing modulator 0's value, then a parameter change refreshes the label. That refresh shows
    // the name, yet mDisplayType stays ValuePlusModAmount.
    f.label.update (QXVParameterLabel::ValuePlusModAmount, 0, 1.0f);
    f.parameter.setValue (0.25f);
    EXPECT_EQ (f.label.getText(), "Amount");
    EXPECT_EQ (f.label.mDisplayType, QXVParameterLabel::ValuePlusModAmount);

    // Without a randomisation source the percentage leaves the text alone.
    f.label.update (QXVParameterLabel::RandomAmount, -1, 1.0f);
    EXPECT_EQ (f.label.getText(), "Amount");
    // A second label on the same parameter, whose value is 0.25 since the earlier setValue, serves
    // as the randomisation source. That is why the text reads 25%.
    QXVParameterLabel source (&f.processor);
    source.connectToParameter (fmAmount);
    f.label.mRandomizationSource = &source;
    f.label.update (QXVParameterLabel::RandomAmount, -1, 1.0f);
    EXPECT_EQ (f.label.getText(), "25% Random");
}

// The lambda clicks the label to open its editor, types, puts the pointer inside or outside, and
// presses return. It returns false if no editor opened. A new value must reach the host as one
// begin, value, end gesture. The same value typed again, or text the parameter cannot read, must
// send nothing. After editing, the label shows the value when the pointer is over it and the name
// otherwise.
TEST (ParameterLabel, TypedValueIsWrittenInOneGestureAndTyposOrTheSameValueWriteNothing)
{
    LabelFixture f;
    juce::Component parent;
    parent.setSize (200, 60);
    f.label.setBounds (50, 20, 100, 16);
    parent.addAndMakeVisible (f.label);
    TestWindow window (parent, 200, 60);
    GestureRecorder recorder (f.processor.processor());
    f.parameter.setValue (0.1f);

    const auto type = [&] (const juce::String& text, bool pointerInside)
    {
        window.click (f.label, { 50.0f, 8.0f });
        pumpMessages (20);
        auto* editor = f.label.getCurrentTextEditor();
        if (editor == nullptr)
            return false;
        editor->setText (text, true);
        if (pointerInside)
            hover (window, f.label, { 50.0f, 8.0f });
        else
            hover (window, parent, { 5.0f, 5.0f });
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages (20);
        return true;
    };

    ASSERT_TRUE (type ("50", false));
    const auto expected = f.parameter.getValueForText ("50");
    EXPECT_NEAR (f.parameter.getValue(), expected, 1.0e-6f);
    // The recorded value is printed with three decimals, matching the recorder's format.
    EXPECT_EQ (recorder.events.joinIntoString (", "), "begin 11, value 11 " + juce::String (expected, 3) + ", end 11");
    EXPECT_FALSE (f.label.isBeingEdited());
    EXPECT_EQ (f.label.getText(), "Amount") << "pointer outside: the name";

    // The value it holds already, typed again: nothing for the host.
    recorder.events.clear();
    ASSERT_TRUE (type ("50", false));
    EXPECT_NEAR (f.parameter.getValue(), expected, 1.0e-6f);
    EXPECT_TRUE (recorder.events.isEmpty()) << recorder.events.joinIntoString (", ");

    recorder.events.clear();
    ASSERT_TRUE (type ("abc", true));
    EXPECT_NEAR (f.parameter.getValue(), expected, 1.0e-6f) << "a typo keeps the value";
    EXPECT_TRUE (recorder.events.isEmpty()) << recorder.events.joinIntoString (", ");
    EXPECT_FALSE (f.label.isBeingEdited());
    // The value still holds the "50" result, so the label shows that value's text, not the typo.
    EXPECT_EQ (f.label.getText(), f.textFor (expected)) << "pointer inside: the unchanged value again";
}

// With upper case set, the label shows the stored text in upper case. Text typed into it is stored
// upper-cased in node 3's tree as well.
TEST (PropertyLabel, ShowsAndWritesThePropertyInItsCase)
{
    ToolkitTestProcessor processor;
    const juce::Identifier name ("SubPresetName");
    QXVPropertyLabel label (&processor);
    label.setBounds (0, 0, 120, 16);
    label.mTextCase = QXVTextCase::Upper;
    processor.nodeTree (3).setProperty (name, "warm pad", nullptr);
    label.setNodePropertyID (3, name);
    EXPECT_EQ (label.getText(), "WARM PAD");

    TestWindow window (label, 120, 16);
    window.click (label, { 60.0f, 8.0f });
    pumpMessages (20);
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("cold lead", true);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (20);
    EXPECT_FALSE (label.isBeingEdited());
    EXPECT_EQ (label.getText(), "COLD LEAD");
    EXPECT_EQ (processor.nodeTree (3)[name].toString(), "COLD LEAD");

    // A number shows as it is stored, whatever locale the host set for the process.
    const ScopedProcessLocale german (DECIMAL_COMMA_LOCALE);
    ASSERT_TRUE (german.isSet());
    processor.nodeTree (3).setProperty (name, 1.5, nullptr);
    pumpMessages (20);
    EXPECT_EQ (label.getText(), "1.5");
}
