// Typing a value into a knob's label in the open plug-in window, keys and clicks through the
// window's peer: the typed text replaces what the label showed, automation that arrives while the
// user types leaves the text field open, and the typed value lands exactly on Return.

#include "EffectViewEditor.h"
#include "support/PointerWarp.h"
#include "support/UiHarness.h"
#include "ui/controls/QXVKnobContainer.h"
#include "ui/controls/QXVParameterLabel.h"

using namespace orbitone::test;

namespace
{
constexpr int spread = QXVOrbitoneNodeDefines::FrequencySpread;

struct TypingFixture
{
    EffectViewEditor plugin;
    QXVKnobContainer& knob = *plugin.view().mSpreadKnob;
    QXVParameterLabel& label = *knob.mNameLabel;
    QXVParameter& parameter = plugin.parameter (spread);

    // A click on the label opens its text field.
    juce::TextEditor* openField()
    {
        // JUCE asks the real pointer whether the mouse is over the knob.
        const auto centre = label.getLocalBounds().toFloat().getCentre();
        const auto screen = label.localPointToGlobal (centre).roundToInt();
        warpPointerTo (screen.x, screen.y);
        plugin.host.mouse().move (label, centre);
        pumpMessages (20);
        plugin.click (label);
        return label.getCurrentTextEditor();
    }

    float mapped() const { return (float) parameter.getCurrentMapping().range.convertFrom0to1 (parameter.getValue()); }
};
} // namespace

TEST (KnobLabelTyping, TypedTextReplacesTheShownValueAndLandsExactly)
{
    TypingFixture f;
    f.parameter.setValueNotifyingHost (f.parameter.getValueForText ("0"));
    pumpMessages (50);

    auto* field = f.openField();
    ASSERT_NE (field, nullptr) << "a click on the label opens its text field";
    const auto shown = field->getText();
    EXPECT_EQ (shown, "0%");
    EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, shown.length())) << "the shown text is selected";
    auto opened = renderComponent (f.plugin.editor());
    writeSnapshot (opened.getClippedImage (f.plugin.inEditor (f.knob).expanded (6)), "knob-label-field-open");

    f.plugin.type ("25");
    EXPECT_EQ (field->getText(), "25");
    f.plugin.press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (f.label.isBeingEdited());
    EXPECT_FLOAT_EQ (f.mapped(), 0.25f) << "\"25\" gives 25 %, not 250 %";
    EXPECT_EQ (f.parameter.getText (f.parameter.getValue(), 1), "25%");

    // A second edit starts from the new value, again selected.
    field = f.openField();
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getHighlightedRegion().getLength(), field->getText().length());
    f.plugin.type ("-40");
    f.plugin.press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FLOAT_EQ (f.mapped(), -0.4f);
}

TEST (KnobLabelTyping, AutomationWhileTypingKeepsTheFieldAndReturnAppliesTheTypedValue)
{
    TypingFixture f;
    auto* field = f.openField();
    ASSERT_NE (field, nullptr);

    f.plugin.type ("3");
    // The host automates the parameter in steps while the user types, from the message thread and
    // from another thread.
    for (int step = 0; step < 10; ++step)
    {
        f.parameter.setValueNotifyingHost ((float) step / 10.0f);
        pumpMessages (10);
    }
    std::thread automation ([&f] {
        for (int step = 0; step < 10; ++step)
            f.parameter.setValueNotifyingHost (0.9f - (float) step / 20.0f);
    });
    automation.join();
    pumpMessages (50);

    ASSERT_TRUE (f.label.isBeingEdited()) << "automation closed the text field";
    ASSERT_EQ (f.label.getCurrentTextEditor(), field);
    f.plugin.type ("3");
    EXPECT_EQ (field->getText(), "33");
    f.plugin.press (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_FALSE (f.label.isBeingEdited());
    EXPECT_FLOAT_EQ (f.mapped(), 0.33f);
    EXPECT_EQ (f.label.getText(), "33%") << "the pointer is over the label: its value";

    // Escape drops the typing; the label then shows what the host set meanwhile.
    f.openField();
    f.plugin.type ("7");
    f.parameter.setValueNotifyingHost (f.parameter.getValueForText ("-50"));
    pumpMessages (30);
    ASSERT_TRUE (f.label.isBeingEdited());
    f.plugin.press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (f.label.isBeingEdited());
    EXPECT_FLOAT_EQ (f.mapped(), -0.5f);
    EXPECT_EQ (f.label.getText(), "-50%");
}
