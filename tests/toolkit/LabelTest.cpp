/*
 * Exercises QXVLabel through its static text stripping, the attributed text it builds from the
 * prefix, text and case settings, the text colour it reports while hovered or disabled, its inline
 * editor and a rendered sheet of several labels. Tests that depend on hovering move the display's
 * real pointer and pump messages before checking, since the hover state is read from that pointer.
 * The editor tests open the editor inside a TestWindow and close it again with hideEditor before
 * the label goes away.
 */
#include "support/PointerWarp.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/toolkit/QXVLabel.h"

#include <gtest/gtest.h>

using namespace orbitone::test;
using namespace QXVInterfaceDefines;

TEST (Label, StripListRemovesEveryOccurrenceInOrderAndTrims)
{
    struct Case
    {
        const char* text;
        juce::StringArray strip;
        const char* shown;
    };
    // Removal is case-sensitive, so "HZ" survives a strip list holding "Hz". "1 Hz Hz 2 Hz" loses
    // all three "Hz", leaving "1   2 " with three inner spaces, and only the trailing space is
    // trimmed away. With { "Hz", "k" }, "1.5 kHz" first becomes "1.5 k", then "1.5 ".
    const Case cases[] = {
        { "  Hz", { "Hz" }, "" },
        { "", { "Hz" }, "" },
        { "1 Hz Hz 2 Hz", { "Hz" }, "1   2" },
        // In order, trimmed after each entry: removing "kHz" first leaves "1.5" then nothing to strip.
        { "1.5 kHz", { "kHz", "Hz" }, "1.5" },
        { "1.5 kHz", { "Hz", "k" }, "1.5" },
        { "Shift HZ", { "Hz" }, "Shift HZ" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QXVLabel::stripText (c.text, c.strip), c.shown) << c.text;
}

TEST (Label, PrefixRunsAndWrapping)
{
    UiTestProcessor processor;
    QXVLabel label (&processor);
    label.setText ("Up", juce::dontSendNotification);

    // Without a prefix the text is a single run and is not wrapped.
    auto plain = label.buildAttributedText();
    EXPECT_EQ (plain.getText(), "Up");
    EXPECT_EQ (plain.getWordWrap(), juce::AttributedString::none);

    label.mPrefixText = "Mode";
    label.mPrefixColour = Colors::MONO_200;
    // The prefix is joined to the text by two spaces, so "Mode" covers characters 0 to 5 and "Up"
    // starts at index 6. Every run that starts before 6 must carry the prefix colour, and every
    // later run the default MONO_400. A prefix also turns on word wrapping.
    auto prefixed = label.buildAttributedText();
    EXPECT_EQ (prefixed.getText(), "Mode  Up");
    EXPECT_EQ (prefixed.getWordWrap(), juce::AttributedString::byWord);
    for (int i = 0; i < prefixed.getNumAttributes(); ++i)
    {
        const auto& attribute = prefixed.getAttribute (i);
        const auto expected = attribute.range.getStart() < 6 ? Colors::MONO_200 : Colors::MONO_400;
        EXPECT_EQ (attribute.colour, expected) << "run at " << attribute.range.getStart();
    }

    // Upper case applies to the prefix as well as to the text.
    label.mUpperCase = true;
    EXPECT_EQ (label.buildAttributedText().getText(), "MODE  UP");
}

TEST (Label, HoverDimsOnlyWhileEnabled)
{
    UiTestProcessor processor;
    juce::Component parent;
    parent.setSize (200, 40);
    QXVLabel label (&processor);
    label.setBounds (10, 5, 120, 30);
    label.setText ("Frequency", juce::dontSendNotification);
    label.mDimOnHover = true;
    label.setRepaintsOnMouseActivity (true);
    parent.addAndMakeVisible (label);
    TestWindow window (parent, 200, 40);

    // MONO_400 is the colour shown while the label is not hovered.
    EXPECT_EQ (label.getShownTextColour(), Colors::MONO_400);
    // JUCE checks hovering against the real pointer, so the pointer goes there too.
    const auto labelCentre = label.getScreenBounds().getCentre();
    ASSERT_TRUE (warpPointerTo (labelCentre.x, labelCentre.y));
    window.moveMouse (label, { 20.0f, 10.0f });
    pumpMessages (20);
    ASSERT_TRUE (label.isMouseOver (false));
    const auto dimmed = label.getShownTextColour();
    // 0.71428573 is 5/7. Each colour channel is multiplied by it in float and then truncated, so a
    // channel of 140 becomes 100. Alpha is left as it is.
    const auto fiveSevenths = [] (juce::uint8 c) { return (juce::uint8) (int) ((float) c * 0.71428573f); };
    EXPECT_EQ (dimmed.getRed(), fiveSevenths (Colors::MONO_400.getRed()));
    EXPECT_EQ (dimmed.getGreen(), fiveSevenths (Colors::MONO_400.getGreen()));
    EXPECT_EQ (dimmed.getBlue(), fiveSevenths (Colors::MONO_400.getBlue()));
    EXPECT_EQ (dimmed.getAlpha(), Colors::MONO_400.getAlpha());

    // Disabling the parent removes the dimming even though the pointer is still over the label.
    parent.setEnabled (false);
    EXPECT_EQ (label.getShownTextColour(), Colors::MONO_400);
    EXPECT_EQ (label.getAlpha(), 1.0f) << "the label has no disabled look of its own";
    parent.setEnabled (true);

    // The label covers x 10 to 130 and y 5 to 35 of the parent. A point 5 px in from the parent's
    // bottom-right corner lies outside it, so the colour must return to MONO_400.
    const auto outside = parent.getScreenBounds().getBottomRight() - juce::Point<int> (5, 5);
    warpPointerTo (outside.x, outside.y);
    window.moveMouse (parent, { 195.0f, 35.0f });
    pumpMessages (20);
    EXPECT_EQ (label.getShownTextColour(), Colors::MONO_400);
}

TEST (Label, EditorIsAPillWithTheLabelsColours)
{
    UiTestProcessor processor;
    QXVLabel label (&processor);
    label.setBounds (0, 0, 120, 24);
    label.setEditable (true);
    TestWindow window (label, 120, 24, Colors::MONO_900);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // The editor fills the whole label. Its text is MONO_000 and it has no right-click menu.
    EXPECT_EQ (editor->getBounds(), label.getLocalBounds());
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), Colors::MONO_000);
    EXPECT_FALSE (editor->isPopupMenuEnabled());

    const auto image = renderComponent (label);
    EXPECT_TRUE (pixelNear (image, 60, 12, Colors::MONO_800, 24)) << "pill fill in the middle";
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 40) << "outside the pill's rounded corner";

    // The caret comes from the label's own look-and-feel, and the unique_ptr owns it.
    std::unique_ptr<juce::CaretComponent> caret (label.mLabelLookAndFeel.createCaretComponent (editor));
    EXPECT_EQ (caret->findColour (juce::CaretComponent::caretColourId), Colors::MONO_200);
    label.hideEditor (true);
}

TEST (Label, SnapshotSheet)
{
    UiTestProcessor processor;
    juce::Component sheet;
    sheet.setSize (360, 200);
    struct Entry
    {
        juce::String text, prefix;
        juce::StringArray strip;
        bool editing;
    };
    const Entry entries[] = {
        { "Frequency", {}, {}, false },
        { "Up", "Mode", {}, false },
        { "440.0 Hz", {}, { "Hz" }, false },
        { juce::String::fromUTF8 ("C\xe2\x99\xaf" "3 / E\xe2\x99\xad" "2"), {}, {}, false },
        { "A long prefixed text that wraps", "Note", {}, false },
        { "Edited", {}, {}, true },
    };
    std::vector<std::unique_ptr<QXVLabel>> labels;
    int y = 8;
    for (const auto& e : entries)
    {
        auto label = std::make_unique<QXVLabel> (&processor);
        label->setText (e.text, juce::dontSendNotification);
        label->mPrefixText = e.prefix;
        label->mPrefixColour = Colors::MONO_200;
        label->mStripList = e.strip;
        label->setEditable (e.editing);
        // The "Note" entry gets a narrower, taller 150 by 36 box so its long prefixed text wraps
        // onto a second line. The others are 200 by 24. y stacks the labels with a 6 px gap: 8,
        // 38, 68, and so on.
        label->setBounds (20, y, e.prefix == "Note" ? 150 : 200, e.prefix == "Note" ? 36 : 24);
        y += label->getHeight() + 6;
        sheet.addAndMakeVisible (*label);
        labels.push_back (std::move (label));
    }
    TestWindow window (sheet, sheet.getWidth(), sheet.getHeight(), Colors::MONO_900);
    // The editor is opened only after the window exists, so it is shown on screen when the sheet
    // is rendered.
    labels.back()->showEditor();
    pumpMessages (20);
    const auto image = renderComponent (window.host());
    writeSnapshot (image, "labels");

    // The stripped unit leaves "440.0" centred: nothing drawn at the right end where "Hz" was.
    const auto stripped = labels[2]->getBounds();
    // withTrimmedLeft (150) keeps the right 50 px of the 200 px label, where "Hz" would have been
    // drawn. That area must be darker than the 40 by 16 box around the centred "440.0".
    EXPECT_LT (meanBrightness (image, stripped.withTrimmedLeft (150)), meanBrightness (image, stripped.withSizeKeepingCentre (40, 16)));
    // The edited label shows the MONO_800 pill.
    const auto edited = labels.back()->getBounds();
    EXPECT_TRUE (pixelNear (image, edited.getCentreX() + 60, edited.getCentreY(), Colors::MONO_800, 24));
    labels.back()->hideEditor (true);
}
