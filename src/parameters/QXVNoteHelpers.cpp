/*
 * Reads and writes note names with octave numbers. parseNote upper-cases the trimmed text, matches
 * it against the shared pattern, and builds the MIDI number from the letter, the accidental and
 * the octave. The two public readers differ only in how they treat a failed parse. get_note_name
 * goes the other way, using sharp spellings only.
 */
#include "QXVNoteHelpers.h"
#include "frame/QXVSharedDefines.h"

#include <optional>

namespace
{
std::optional<int> parseNote (const juce::String& text)
{
    const auto upper = text.trim().toUpperCase().toStdString();
    std::smatch match;
    if (! std::regex_search (upper, match, QXVNoteHelpers::QXVNoteRegexPatternUppercase))
        return std::nullopt;

    static constexpr int pitchOfLetter[] = { 9, 11, 0, 2, 4, 5, 7 }; // A to G
    int note = pitchOfLetter[match[1].str()[0] - 'A'];

    // Any matched accidental other than "#" lowers the note by one.
    if (match[2].matched)
        note += match[2].str() == "#" ? 1 : -1;

    // The octave is one digit with an optional sign (the pattern says so).
    const auto octaveText = match[3].str();
    const int octave = (octaveText.back() - '0') * (octaveText.front() == '-' ? -1 : 1);
    // The +24 puts octave -2 at MIDI 0: C3 is 0 + 36 + 24 = 60, and C#-1 is 1 - 12 + 24 = 13.
    note += 12 * octave + 24;
    return note;
}
} // namespace

bool QXVNoteHelpers::is_valid_note_string (const juce::String& text, int minNote, int maxNote)
{
    const auto note = parseNote (text);
    return note.has_value() && minNote <= *note && *note <= maxNote;
}

int QXVNoteHelpers::get_midi_note_from_note (const juce::String& text)
{
    return parseNote (text).value_or (0);
}

juce::String QXVNoteHelpers::get_note_name (int midiNote)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The double modulo keeps the pitch class in 0..11 for negative numbers: -1 gives pitch 11 and
    // octave (-1 - 11) / 12 - 2 = -3, so "B-3".
    const int pitch = ((midiNote % 12) + 12) % 12;
    const int octave = (midiNote - pitch) / 12 - 2;
    return juce::String (names[pitch]) + juce::String (octave);
}

juce::String QXVNoteHelpers::get_plain_accidentals (const juce::String& text)
{
    return text.replace (QXVSpecialCharacters::FlatSymbol, "b")
        .replace (QXVSpecialCharacters::SharpSymbol, "#")
        .replace (QXVSpecialCharacters::DoubleSharpSymbol, "##")
        .replace (QXVSpecialCharacters::DoubleFlatSymbol, "bb");
}
