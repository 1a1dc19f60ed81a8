// Letter-case conversion of names and the accidentals of note names: one table of examples, and
// the runs a note name is drawn in.

#include "frame/QXVSharedDefines.h"
#include "ui/toolkit/QXVGraphicHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/text/QXVSharedEffectTooltips.h"
#include "frame/QXVStringHelpers.h"

#include <gtest/gtest.h>

namespace
{
using Conversion = std::function<juce::String (const juce::String&)>;

// Wraps convertCase with a fixed case, so every row of the table is a plain text-to-text function.
Conversion inCase (QXVTextCase textCase)
{
    return [textCase] (const juce::String& text) { return QXVStringHelpers::convertCase (text, textCase); };
}

// Replaces accidental symbols with plain characters, as the table shows: sharp to #, flat to b,
// double sharp to ## and double flat to bb.
const Conversion plainAccidentals = &QXVGraphicHelpers::getEscapedMusicNoteString;

TEST (TextHelpers, Examples)
{
    struct Case
    {
        juce::String text;
        Conversion convert;
        juce::String expected;
    };

    const auto& sharp = QXVSpecialCharacters::SharpSymbol;
    const auto& flat = QXVSpecialCharacters::FlatSymbol;
    // The casts to 7 and -1 leave text as None does. Capitalized trims the ends, keeps inner runs
    // of spaces, and upper-cases a letter after an apostrophe or parenthesis but not after a
    // digit. Special words match only as whole space-separated words, so "lfo," stays "Lfo" and
    // "DB" becomes "dB". Sentence trims and lowers everything but the first letter. Called
    // directly, toCapitalizedCase keeps the outer spaces, and its first flag turns on special
    // words; toSentenceCase trims.
    const Case cases[] {
        { " Mixed  Case ", inCase (QXVTextCase::None), " Mixed  Case " },
        { " Mixed  Case ", inCase ((QXVTextCase) 7), " Mixed  Case " },
        { " Mixed  Case ", inCase ((QXVTextCase) -1), " Mixed  Case " },
        { "Mixed Case", inCase (QXVTextCase::Lower), "mixed case" },
        { "Mixed Case", inCase (QXVTextCase::Upper), "MIXED CASE" },
        { "hello world", inCase (QXVTextCase::Capitalized), "Hello World" },
        { "it's a (test)", inCase (QXVTextCase::Capitalized), "It'S A (Test)" },
        { "3d view", inCase (QXVTextCase::Capitalized), "3d View" },
        { "midi", inCase (QXVTextCase::Capitalized), "Midi" },
        { "  two  spaces  ", inCase (QXVTextCase::Capitalized), "Two  Spaces" },
        { "lfo rate hz", inCase (QXVTextCase::CapitalizedKeepSpecialWords), "LFO Rate Hz" },
        { "LOW DB", inCase (QXVTextCase::CapitalizedKeepSpecialWords), "Low dB" },
        { "lfo, wobble", inCase (QXVTextCase::CapitalizedKeepSpecialWords), "Lfo, Wobble" },
        { "fm  eq", inCase (QXVTextCase::CapitalizedKeepSpecialWords), "FM  EQ" },
        { "  the lfo shape  ", inCase (QXVTextCase::SentenceKeepSpecialWords), "The LFO shape" },
        { "(a) test", inCase (QXVTextCase::Sentence), "(A) test" },
        { "MIDI  KBD", inCase (QXVTextCase::Sentence), "Midi  kbd" },
        { "MIDI  KBD", inCase (QXVTextCase::SentenceKeepSpecialWords), "MIDI  KBD" },
        { "    ", inCase (QXVTextCase::Sentence), "" },
        { "", inCase (QXVTextCase::CapitalizedKeepSpecialWords), "" },
        { "  lfo rate  ", [] (auto& t) { return QXVStringHelpers::toCapitalizedCase (t, false, false); }, "  Lfo Rate  " },
        { "  lfo rate  ", [] (auto& t) { return QXVStringHelpers::toCapitalizedCase (t, true, false); }, "  LFO Rate  " },
        { "  lfo rate  ", [] (auto& t) { return QXVStringHelpers::toSentenceCase (t, false, false); }, "Lfo rate" },
        { "F" + QXVSpecialCharacters::DoubleSharpSymbol, plainAccidentals, "F##" },
        { "B" + QXVSpecialCharacters::DoubleFlatSymbol, plainAccidentals, "Bbb" },
        { "G" + sharp, plainAccidentals, "G#" },
        { "D" + flat, plainAccidentals, "Db" },
        { "C" + sharp + "3 to E" + flat + "5", plainAccidentals, "C#3 to Eb5" },
        { "440 Hz", plainAccidentals, "440 Hz" },
        { "the effect", QXVSharedEffectTooltips::getModDepthTooltip,
          "Modulation Depth\n\nAdjust the depth of the internal modulation applied to the effect. Setting this to 0% will "
          "enable manual control with no modulation." },
        { "  Frequency control \n", QXVSharedEffectTooltips::getModDepthTooltip,
          QXVSharedEffectTooltips::getModDepthTooltip ("Frequency control") },
    };

    // The tooltip rows also show that getModDepthTooltip trims its subject, spaces and newline
    // included.
    for (const auto& c : cases)
        EXPECT_EQ (c.convert (c.text), c.expected) << "from \"" << c.text << "\"";
}

TEST (TextHelpers, NoteNameIsDrawnInThreeRunsWithTheAccidentalInItsOwnFont)
{
    using namespace QXVInterfaceDefines;
    const juce::Font& font = Fonts::INTERTEXT_BASE;
    const auto colour = Colors::YELLOW_100;

    // JUCE merges neighbouring runs of the same font and colour, so only accidentals split a name.
    struct Run
    {
        int length;
        bool accidental;
    };
    struct Case
    {
        juce::String text;
        std::vector<Run> runs;
    };
    // A sharp or flat forms a run of its own, and neighbouring accidentals share one, so sharp
    // then flat in "C…10" gives runs of 1, 2 and 2. A double sharp stays with the letters, so its
    // name is one run of 3 characters.
    const Case cases[] {
        { "G" + QXVSpecialCharacters::SharpSymbol + "4", { { 1, false }, { 1, true }, { 1, false } } },
        { "B" + QXVSpecialCharacters::FlatSymbol + "3", { { 1, false }, { 1, true }, { 1, false } } },
        { "C" + QXVSpecialCharacters::SharpSymbol + QXVSpecialCharacters::FlatSymbol + "10", { { 1, false }, { 2, true }, { 2, false } } },
        // Double accidentals keep the given font.
        { "F" + QXVSpecialCharacters::DoubleSharpSymbol + "1", { { 3, false } } },
        { "", {} },
    };

    for (const auto& c : cases)
    {
        const auto runs = QXVGraphicHelpers::escapeMusicalNotes (c.text, font, colour);
        // ASSERT on the count so the loop below never indexes past c.runs. The empty text has no
        // runs.
        ASSERT_EQ (runs.getNumAttributes(), (int) c.runs.size()) << c.text;
        EXPECT_EQ (runs.getText(), c.text);
        EXPECT_EQ (runs.getJustification().getFlags(), juce::Justification::left);
        EXPECT_EQ (runs.getWordWrap(), juce::AttributedString::byWord);
        // start adds up the expected lengths, so each run must begin where the previous one ended.
        int start = 0;
        for (int i = 0; i < runs.getNumAttributes(); ++i)
        {
            const auto& run = runs.getAttribute (i);
            const auto& expected = c.runs[(size_t) i];
            EXPECT_EQ (run.range, juce::Range<int> (start, start + expected.length)) << c.text << " run " << i;
            start += expected.length;
            EXPECT_EQ (run.colour, colour);
            // Accidental runs use the MPLUS_ROUNDED typeface at 8 points whatever font was given.
            // Other runs carry the given font unchanged, and every run carries the given colour.
            if (expected.accidental)
            {
                EXPECT_EQ (run.font.getTypefacePtr().get(), Fonts::MPLUS_ROUNDED.get().get()) << c.text << " run " << i;
                EXPECT_FLOAT_EQ (run.font.getHeightInPoints(), 8.0f) << c.text << " run " << i;
            }
            else
            {
                EXPECT_EQ (run.font, font) << c.text << " run " << i;
            }
        }
    }
}
} // namespace
