// Letter-case conversion of names, with and without the technical words' own spelling.

#include "ui/toolkit/QXVStringHelpers.h"

#include <gtest/gtest.h>

namespace
{
// The table pins down convertCase for each case value. Casts to 7 and -1 fall outside the named
// cases and leave the text untouched, as None does. Capitalized trims the ends but keeps inner
// runs of blanks. It upper-cases a letter that follows anything but a letter or digit, so "it's"
// becomes "It'S" and "(test)" becomes "(Test)", while "3d" stays. KeepSpecialWords changes a word
// only when the whole blank-separated word matches, so "lfo," stays "Lfo,".
TEST (TextCase, ConversionsByCase)
{
    struct Case
    {
        juce::String text;
        QXVTextCase textCase;
        juce::String expected;
    };

    const Case cases[] {
        { " Mixed  Case ", QXVTextCase::None, " Mixed  Case " },
        { " Mixed  Case ", (QXVTextCase) 7, " Mixed  Case " },
        { " Mixed  Case ", (QXVTextCase) -1, " Mixed  Case " },
        { "Mixed Case", QXVTextCase::Lower, "mixed case" },
        { "Mixed Case", QXVTextCase::Upper, "MIXED CASE" },
        { "hello world", QXVTextCase::Capitalized, "Hello World" },
        { "it's a (test)", QXVTextCase::Capitalized, "It'S A (Test)" },
        { "3d view", QXVTextCase::Capitalized, "3d View" },
        { "midi", QXVTextCase::Capitalized, "Midi" },
        { "  two  spaces  ", QXVTextCase::Capitalized, "Two  Spaces" },
        { "lfo rate hz", QXVTextCase::CapitalizedKeepSpecialWords, "LFO Rate Hz" },
        { "LOW DB", QXVTextCase::CapitalizedKeepSpecialWords, "Low dB" },
        { "lfo, wobble", QXVTextCase::CapitalizedKeepSpecialWords, "Lfo, Wobble" },
        { "fm  eq", QXVTextCase::CapitalizedKeepSpecialWords, "FM  EQ" },
        { "  the lfo shape  ", QXVTextCase::SentenceKeepSpecialWords, "The LFO shape" },
        { "(a) test", QXVTextCase::Sentence, "(A) test" },
        { "MIDI  KBD", QXVTextCase::Sentence, "Midi  kbd" },
        { "MIDI  KBD", QXVTextCase::SentenceKeepSpecialWords, "MIDI  KBD" },
        { "    ", QXVTextCase::Sentence, "" },
        { "", QXVTextCase::CapitalizedKeepSpecialWords, "" },
    };

    // The case is streamed as an int so a failure names even the out-of-range values.
    for (const auto& c : cases)
        EXPECT_EQ (QXVStringHelpers::convertCase (c.text, c.textCase), c.expected) << c.text << " case " << (int) c.textCase;
}

// Passing false as the last argument keeps the outer blanks of capitalized text, while sentence
// case trims them even so; the middle argument turns on the special words, as "LFO" shows.
TEST (TextCase, TrimIsOptionalForCapitalizedCaseOnly)
{
    EXPECT_EQ (QXVStringHelpers::toCapitalizedCase ("  lfo rate  ", false, false), "  Lfo Rate  ");
    EXPECT_EQ (QXVStringHelpers::toCapitalizedCase ("  lfo rate  ", true, false), "  LFO Rate  ");
    EXPECT_EQ (QXVStringHelpers::toSentenceCase ("  lfo rate  ", false, false), "Lfo rate");
}
} // namespace
