// The credits card: its runs of text, and what it paints.

#include "support/UiHarness.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVCreditsComponent.h"

#include <gtest/gtest.h>

using namespace QXVInterfaceDefines;

namespace
{
// One stretch of the expected text, with the font and colour every character in it must carry; a
// run with empty text adds no characters and is never checked.
struct StyledRun
{
    juce::String text;
    juce::Font font;
    juce::Colour colour;
};

// Two groups, the first with two names and the second with one; it is the first case in
// GroupsBecomeStyledRuns.
const QXVCredits::CreditsList designAndSound { { { "Design", { "A", "B" } }, { "Sound", { "C" } } } };

::testing::AssertionResult hasRuns (const juce::AttributedString& text, const std::vector<StyledRun>& runs)
{
    // The whole text is compared first, so the character index used below never runs past the end
    // of the attributed string.
    juce::String expectedText;
    for (const auto& run : runs)
        expectedText += run.text;
    if (text.getText() != expectedText)
        return ::testing::AssertionFailure() << "text is \"" << text.getText() << "\", expected \"" << expectedText << "\"";

    // JUCE merges neighbouring runs of one style, so every character is checked against the
    // run it was written in.
    int index = 0;
    for (const auto& run : runs)
        for (int i = 0; i < run.text.length(); ++i, ++index)
        {
            // Every attribute is scanned and the last one whose range holds the index wins, so
            // where ranges overlap the latest attribute decides.
            const juce::AttributedString::Attribute* covering = nullptr;
            for (int a = 0; a < text.getNumAttributes(); ++a)
                if (text.getAttribute (a).range.contains (index))
                    covering = &text.getAttribute (a);
            if (covering == nullptr)
                return ::testing::AssertionFailure() << "character " << index << " has no attribute";
            // Fonts and colours are compared with their own equality operators, so a heading drawn
            // in the small font or the names' colour fails here.
            if (covering->font != run.font || covering->colour != run.colour)
                return ::testing::AssertionFailure() << "character " << index << " of run \"" << run.text
                                                     << "\" has the wrong font or colour";
        }
    // With no runs and empty text nothing is checked, which is what the "no groups" case relies
    // on.
    return ::testing::AssertionSuccess();
}

TEST (CreditsCard, GroupsBecomeStyledRuns)
{
    // Headings use the base font in MONO_100 and names use the small font in MONO_300. The cases
    // below use these styles throughout.
    const juce::Font base = Fonts::INTERTEXT_BASE, small = Fonts::INTERTEXT_SM;
    const auto heading = Colors::MONO_100, names = Colors::MONO_300;

    struct Case
    {
        const char* name;
        QXVCredits::CreditsList credits;
        std::vector<StyledRun> runs;
    };
    // Each group becomes "Name:\n" in the heading style, then its names joined by ", " in the name
    // style. Groups are separated by "\n\n" in the heading style, with nothing after the last
    // group. A group with no names still leaves an empty name run, so its heading is followed
    // directly by the separator.
    const Case cases[] {
        { "two groups", designAndSound,
          { { "Design:\n", base, heading }, { "A, B", small, names }, { "\n\n", base, heading },
            { "Sound:\n", base, heading }, { "C", small, names } } },
        { "a group without names", { { { "Design", {} }, { "Sound", { "C" } } } },
          { { "Design:\n", base, heading }, { "", small, names }, { "\n\n", base, heading },
            { "Sound:\n", base, heading }, { "C", small, names } } },
        { "one group", { { { "Code", { "D", "E", "F" } } } }, { { "Code:\n", base, heading }, { "D, E, F", small, names } } },
        { "no groups", {}, {} },
    };

    for (const auto& c : cases)
    {
        // The card is built from the credits alone; its text is read without giving it a size.
        const QXVCreditsComponent card (c.credits);
        EXPECT_TRUE (hasRuns (card.getText(), c.runs)) << c.name;
        EXPECT_EQ (card.getText().getLineSpacing(), 2.0f) << c.name;
        EXPECT_EQ (card.getText().getJustification(), juce::Justification (juce::Justification::topLeft)) << c.name;
        EXPECT_EQ (card.getText().getWordWrap(), juce::AttributedString::byWord) << c.name;
    }
}

// The most opaque pixel of an area: the inside of a glyph stem, drawn in the run's own colour.
juce::Colour mostOpaquePixel (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best = juce::Colours::transparentBlack;
    // Clipping to the image keeps line bounds that reach past the rendered image from reading
    // outside it; an area wholly outside gives transparent black.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

TEST (CreditsCard, PaintsHeadingsAndNamesInTheirColours)
{
    // The names of the second group are long enough to wrap onto a second line at 220 px.
    const QXVCredits::CreditsList longer { { { "Design", { "Avery Quill", "Bram Osei" } },
                                            { "Sound", { "Cato Lindqvist", "Dara Moss", "Emil Fenwick", "Fay Oduya" } } } };
    QXVCreditsComponent card (longer);
    card.setSize (220, 200);
    const auto image = orbitone::test::renderComponent (card);
    // Only the snapshot is composited onto the window colour; the probes below read the
    // transparent rendering, so unpainted pixels stay at alpha 0.
    juce::Image onWindow (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (onWindow);
        g.fillAll (Colors::MONO_900);
        g.drawImageAt (image, 0, 0);
    }
    orbitone::test::writeSnapshot (onWindow, "credits-card");

    // Lines as the card lays them out: heading, names, blank, heading, names wrapped onto two.
    juce::TextLayout layout;
    layout.createLayout (card.getText(), 220.0f);
    // Six lines: heading, names, the blank line from "\n\n", heading, and the names wrapped onto
    // two lines.
    ASSERT_EQ (layout.getNumLines(), 6);
    const auto lineArea = [&layout] (int line) { return layout.getLine (line).getLineBounds().getSmallestIntegerContainer(); };

    struct Probe
    {
        int line;
        juce::Colour colour;
    };
    for (const auto& probe : { Probe { 0, Colors::MONO_100 }, Probe { 1, Colors::MONO_300 }, Probe { 3, Colors::MONO_100 },
                               Probe { 4, Colors::MONO_300 }, Probe { 5, Colors::MONO_300 } })
    {
        const auto pixel = mostOpaquePixel (image, lineArea (probe.line));
        // An alpha above 200 picks a solid glyph interior. The colour is then compared at full
        // alpha within a distance of 24.
        EXPECT_GT (pixel.getAlpha(), 200) << "line " << probe.line;
        EXPECT_LE (orbitone::test::colourDistance (pixel.withAlpha (1.0f), probe.colour), 24) << "line " << probe.line;
    }
    EXPECT_EQ (mostOpaquePixel (image, lineArea (2)).getAlpha(), 0) << "the blank line between the groups";

    // The line spacing adds its distance below every line.
    auto unspaced = card.getText();
    unspaced.setLineSpacing (0.0f);
    juce::TextLayout tight;
    tight.createLayout (unspaced, 220.0f);
    EXPECT_FLOAT_EQ (layout.getLine (5).getLineBounds().getY() - tight.getLine (5).getLineBounds().getY(), 5 * 2.0f);
}

TEST (CreditsCard, EmptyListPaintsNothing)
{
    QXVCreditsComponent card ({});
    card.setSize (220, 120);
    const auto image = orbitone::test::renderComponent (card);
    // With an empty list the card's text is empty, so every pixel of the render stays transparent.
    EXPECT_EQ (mostOpaquePixel (image, image.getBounds()).getAlpha(), 0);
}
} // namespace
