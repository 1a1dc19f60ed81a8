// Tempo divisions, their lengths and searches, mapping kinds and note names.

#include "parameters/QXVMappingHelpers.h"
#include "parameters/QXVNoteHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Lower-cases and removes spaces, so names that differ only in case or spacing count as the same
// typed name.
juce::String normalised (const juce::String& text)
{
    return text.toLowerCase().removeCharacters (" ");
}

TEST (MusicalTime, DivisionListsHaveTheirEntriesInOrder)
{
    // The forward list runs from "1/128" at index 0 to "32 Bar" at index 30, with "1 Bar" at 21
    // between its triplet and dotted forms.
    ASSERT_EQ (QXVTimeDivisionStrings.size(), 31);
    EXPECT_EQ (QXVTimeDivisionStrings[0], "1/128");
    EXPECT_EQ (QXVTimeDivisionStrings[19], "1 Bar T");
    EXPECT_EQ (QXVTimeDivisionStrings[21], "1 Bar");
    EXPECT_EQ (QXVTimeDivisionStrings[22], "1 Bar D");
    EXPECT_EQ (QXVTimeDivisionStrings[30], "32 Bar");

    ASSERT_EQ (QXVTimeDivisionInvertedStrings.size(), 31);
    EXPECT_EQ (QXVTimeDivisionInvertedStrings[0], "32 Bar");
    EXPECT_EQ (QXVTimeDivisionInvertedStrings[7], "2 Bar");
    EXPECT_EQ (QXVTimeDivisionInvertedStrings[8], "1.5 Bar");
    EXPECT_EQ (QXVTimeDivisionInvertedStrings[11], "1/1 T");
    EXPECT_EQ (QXVTimeDivisionInvertedStrings[30], "1/128");
    // The inverted list is the forward list reversed except at index 8, which holds "1.5 Bar"
    // where the reverse gives "1 Bar D" (forward 22), and at index 11, which holds "1/1 T" where
    // the reverse gives "1 Bar T" (forward 19).
    for (int i = 0; i < 31; ++i)
    {
        if (i != 8 && i != 11)
        {
            EXPECT_EQ (QXVTimeDivisionInvertedStrings[i], QXVTimeDivisionStrings[30 - i]) << i;
        }
    }

    // Holds 57 entries. The negative side runs from "-1/128" to "-8 Bar" at index 27, "0 Bar" sits
    // at 28, and the positive side runs from "8 Bar" back to "1/128". Only the positive side
    // carries "1.5 Bar" and "1/1 T".
    const juce::StringArray bipolar { "-1/128", "-1/64 T", "-1/128 D", "-1/64", "-1/32 T", "-1/64 D", "-1/32", "-1/16 T",
                                      "-1/32 D", "-1/16", "-1/8 T", "-1/16 D", "-1/8", "-1/4 T", "-1/8 D", "-1/4",
                                      "-1/2 T", "-1/4 D", "-1/2", "-1 Bar T", "-1/2 D", "-1 Bar", "-1 Bar D", "-2 Bar",
                                      "-3 Bar", "-4 Bar", "-6 Bar", "-8 Bar", "0 Bar", "8 Bar", "6 Bar", "4 Bar",
                                      "3 Bar", "2 Bar", "1.5 Bar", "1 Bar", "1/2 D", "1/1 T", "1/2", "1/4 D",
                                      "1/2 T", "1/4", "1/8 D", "1/4 T", "1/8", "1/16 D", "1/8 T", "1/16",
                                      "1/32 D", "1/16 T", "1/32", "1/64 D", "1/32 T", "1/64", "1/128 D", "1/64 T",
                                      "1/128" };
    EXPECT_EQ (QXVTimeDivisionBipolarStrings, bipolar);

    // The single-family lists are shorter: 16 whole entries, the inverted triplet list starts at
    // "1 Bar T", and index 7, "1/128 D", ends the inverted dotted list.
    EXPECT_EQ (QXVWholeTimeDivisionStrings.size(), 16);
    EXPECT_EQ (QXVWholeTimeDivisionStringsInverted[0], "32 Bar");
    EXPECT_EQ (QXVTripletTimeDivisionStringsInverted[0], "1 Bar T");
    EXPECT_EQ (QXVDottedTimeDivisionStringsInverted[7], "1/128 D");

    // Reading past either end gives an empty text.
    EXPECT_TRUE (QXVTimeDivisionStrings[-1].isEmpty());
    EXPECT_TRUE (QXVTimeDivisionBipolarStrings[57].isEmpty());
}

TEST (MusicalTime, TypedDivisionNamesAreUnambiguous)
{
    // Each pair of entries in a list is compared once, so no two names in a list collapse to the
    // same typed text.
    for (const auto* list : { &QXVTimeDivisionStrings, &QXVTimeDivisionInvertedStrings, &QXVTimeDivisionBipolarStrings })
        for (int i = 0; i < list->size(); ++i)
            for (int j = i + 1; j < list->size(); ++j)
                EXPECT_NE (normalised ((*list)[i]), normalised ((*list)[j])) << (*list)[i];
}

TEST (MusicalTime, MappingKindsCompareByTheirText)
{
    // An Identifier built from the same text equals the constant.
    EXPECT_EQ (juce::Identifier ("SyncRateZeroStart"), TimeMappingIDs::SyncRateZeroStart);
    const juce::Identifier bipolar ("SyncRateBipolar");
    // None of the 14 mapping kinds equals "SyncRateBipolar", so that name is not one of them.
    for (const auto& id : { TimeMappingIDs::NoteToMS, TimeMappingIDs::Hz, TimeMappingIDs::Time, TimeMappingIDs::TimeInverted,
                            TimeMappingIDs::NoteNameToMidiNote, TimeMappingIDs::SyncRate, TimeMappingIDs::SyncRateZeroStart,
                            TimeMappingIDs::SyncRateWhole, TimeMappingIDs::SyncRateTriplet, TimeMappingIDs::SyncRateDotted,
                            TimeMappingIDs::SyncRateInverted, TimeMappingIDs::SyncRateWholeInverted,
                            TimeMappingIDs::SyncRateTripletInverted, TimeMappingIDs::SyncRateDottedInverted })
        EXPECT_NE (id, bipolar);
}

TEST (MusicalTime, DivisionLengthsFollowTheTempo)
{
    using namespace QXVMappingHelpers;
    struct Case
    {
        const char* what;
        double length;
        double expected;
    };

    // A tempo of zero or below counts as 1 bpm, so a quarter lasts 60 s. An index outside its list
    // gives -1. The bipolar list gives 0 at its centre and negative lengths below it.
    const Case cases[] {
        { "1/4 at 120", samples_per_time_division (48000.0, k1_4, 120.0), 24000.0 },
        { "1/4 T at 120", samples_per_time_division (48000.0, k1_4T, 120.0), 16000.0 },
        { "1/4 D at 120", samples_per_time_division (48000.0, k1_4D, 120.0), 36000.0 },
        { "32 Bar at 120", samples_per_time_division (48000.0, k32Bar, 120.0), 3072000.0 },
        { "1/16 T keeps its own arithmetic", samples_per_time_division (1.0, k1_16T, 60.0), 0.25 / 1.5 },
        { "1/4 at 90 and 44.1 kHz", samples_per_time_division (44100.0, k1_4, 90.0), 29400.0 },
        { "1 Bar at 140 in seconds", samples_per_time_division (1.0, k1Bar, 140.0), 240.0 / 140.0 },
        { "inverted 1.5 Bar", samples_per_time_division_inverted (48000.0, (QXVTimeDivisionInverted) 8, 120.0), 144000.0 },
        { "inverted 0 is 32 Bar", samples_per_time_division_inverted (1.0, kInverted32Bar, 120.0), 64.0 },
        { "bipolar centre", samples_per_time_division_bipolar (48000.0, kBipolarZero, 120.0), 0.0 },
        { "bipolar -8 Bar", samples_per_time_division_bipolar (48000.0, kBipolarMinus8Bar, 120.0), -768000.0 },
        { "bipolar 8 Bar", samples_per_time_division_bipolar (48000.0, kBipolar8Bar, 120.0), 768000.0 },
        { "bipolar 1/128", samples_per_time_division_bipolar (1.0, kBipolar1_128, 120.0), 0.5 / 32.0 },
        { "whole 3 Bar", samples_per_time_division_whole (1.0, kWhole3Bar, 120.0), 6.0 },
        { "triplet 1 Bar T", samples_per_time_division_triplet (1.0, kTriplet1Bar, 120.0), 2.0 / 1.5 },
        { "dotted 1 Bar D", samples_per_time_division_dotted (1.0, kDotted1Bar, 120.0), 3.0 },
        { "whole inverted 0 is 32 Bar", samples_per_time_division_whole_inverted (1.0, (QXVWholeTimeDivisionInverted) 0, 120.0), 64.0 },
        { "dotted inverted 7 is 1/128 D", samples_per_time_division_dotted_inverted (1.0, (QXVDottedTimeDivisionInverted) 7, 120.0), 0.5 / 32.0 * 1.5 },
        { "tempo 0 counts as 1", samples_per_time_division (1.0, k1_4, 0.0), 60.0 },
        { "negative tempo counts as 1", samples_per_time_division (1.0, k1_4, -30.0), 60.0 },
        { "past the list", samples_per_time_division (48000.0, (QXVTimeDivision) 31, 120.0), -1.0 },
        { "negative value", samples_per_time_division (48000.0, (QXVTimeDivision) -1, 120.0), -1.0 },
        { "bipolar past the list", samples_per_time_division_bipolar (48000.0, (QXVTimeDivisionBipolar) 57, 120.0), -1.0 },
        { "triplet past the list", samples_per_time_division_triplet (48000.0, (QXVTripletTimeDivision) 8, 120.0), -1.0 },
    };

    // The tolerance is relative, with a floor of 1 so that zero-length cases still compare.
    for (const auto& c : cases)
        EXPECT_NEAR (c.length, c.expected, 1e-9 * std::max (1.0, std::abs (c.expected))) << c.what;
}

TEST (MusicalTime, MappedValuesTurnIntoSeconds)
{
    using QXVMappingHelpers::time_mapping_to_seconds;
    struct Case
    {
        double value;
        juce::Identifier mapping;
        double bpm;
        double seconds;
    };

    // Note numbers map to the period of their pitch: 69 is 440 Hz and 1/440 s, and 81 is 880 Hz.
    // Hz values are inverted, and both Time kinds pass through. SyncRate rounds the index, so 14.6
    // reads as 15, a quarter, 0.5 s at 120. ZeroStart puts 0 s at index 0 and shifts the rest by
    // one, so 1 is "1/128" (1/64 s at 120). Unknown kinds return the value unchanged.
    const Case cases[] {
        { 69.0, TimeMappingIDs::NoteNameToMidiNote, 120.0, 1.0 / 440.0 },
        { 81.0, TimeMappingIDs::NoteToMS, 120.0, 1.0 / 880.0 },
        { 4.0, TimeMappingIDs::Hz, 120.0, 0.25 },
        { 0.7, TimeMappingIDs::Time, 120.0, 0.7 },
        { 0.7, TimeMappingIDs::TimeInverted, 120.0, 0.7 },
        { 15.0, TimeMappingIDs::SyncRate, 120.0, 0.5 },
        { 14.6, TimeMappingIDs::SyncRate, 120.0, 0.5 },
        { 0.0, TimeMappingIDs::SyncRateZeroStart, 120.0, 0.0 },
        { 1.0, TimeMappingIDs::SyncRateZeroStart, 120.0, 1.0 / 64.0 },
        { 16.0, TimeMappingIDs::SyncRateZeroStart, 60.0, 1.0 },
        { 7.0, TimeMappingIDs::SyncRateInverted, 120.0, 4.0 },
        { 5.0, TimeMappingIDs::SyncRateWhole, 120.0, 0.5 },
        { 5.0, TimeMappingIDs::SyncRateTriplet, 120.0, 0.5 / 1.5 },
        { 5.0, TimeMappingIDs::SyncRateDotted, 120.0, 0.75 },
        { 0.0, TimeMappingIDs::SyncRateWholeInverted, 120.0, 64.0 },
        { 0.0, TimeMappingIDs::SyncRateTripletInverted, 120.0, 2.0 / 1.5 },
        { 0.0, TimeMappingIDs::SyncRateDottedInverted, 120.0, 3.0 },
        { 12.0, juce::Identifier ("SyncRateBipolar"), 120.0, 12.0 },
        { 12.0, juce::Identifier ("NoteNameToMidiNoteBipolar"), 120.0, 12.0 },
    };

    // The tolerance is relative, plus a tiny floor for the zero-second case.
    for (const auto& c : cases)
        EXPECT_NEAR (time_mapping_to_seconds (c.value, c.mapping, c.bpm), c.seconds, 1e-6 * c.seconds + 1e-12)
            << c.mapping.toString() << " " << c.value;
}

TEST (MusicalTime, NearestDivisionSearch)
{
    using namespace QXVMappingHelpers;
    struct Case
    {
        float seconds;
        juce::Identifier mapping;
        float bpm;
        int index;
    };

    // The result is an index into the mapping's own list. Half a second at 120 is the quarter: 15
    // in the forward list, 16 with ZeroStart's offset, and 30 - 15 = 15 inverted. A length beyond
    // the longest gives the family size, one past its last index, and ties go to the longer
    // division. Non-sync kinds such as Hz give 0.
    const Case cases[] {
        { 0.5f, TimeMappingIDs::SyncRate, 120.0f, 15 },
        { 0.5f, TimeMappingIDs::SyncRateZeroStart, 120.0f, 16 },
        { 0.5f, TimeMappingIDs::SyncRateInverted, 120.0f, 15 },
        { 4.0f, TimeMappingIDs::SyncRateInverted, 120.0f, 7 },
        { 100.0f, TimeMappingIDs::SyncRate, 120.0f, 29 },          // "32 Bar" is never a result
        { 100.0f, TimeMappingIDs::SyncRateInverted, 120.0f, 1 },
        { 0.0001f, TimeMappingIDs::SyncRateZeroStart, 120.0f, 0 },
        { 0.0001f, TimeMappingIDs::SyncRate, 120.0f, 0 },
        { 0.0001f, TimeMappingIDs::SyncRateInverted, 120.0f, 30 },
        { 1.0f, TimeMappingIDs::SyncRate, 60.0f, 15 },             // the tempo moves the grid
        { 0.45f, TimeMappingIDs::SyncRate, 120.0f, 15 },           // 0.5 is nearer than 0.375
        { 0.43f, TimeMappingIDs::SyncRate, 120.0f, 14 },           // 0.375 (1/8 D) is nearer
        { 0.5f, TimeMappingIDs::SyncRateWhole, 120.0f, 5 },
        { 200.0f, TimeMappingIDs::SyncRateWhole, 120.0f, 16 },     // past the longest: the family size
        { 0.001f, TimeMappingIDs::SyncRateWhole, 120.0f, 0 },
        { 0.75f, TimeMappingIDs::SyncRateWhole, 120.0f, 6 },       // tie between 0.5 and 1: the longer
        { 0.75f, TimeMappingIDs::SyncRateDotted, 120.0f, 5 },
        { 0.5f / 1.5f, TimeMappingIDs::SyncRateTriplet, 120.0f, 5 },
        { 200.0f, TimeMappingIDs::SyncRateTriplet, 120.0f, 8 },
        { 0.5f, TimeMappingIDs::SyncRateWholeInverted, 120.0f, 10 },
        { 200.0f, TimeMappingIDs::SyncRateWholeInverted, 120.0f, 0 },
        { 0.75f, TimeMappingIDs::SyncRateDottedInverted, 120.0f, 2 },
        { 0.5f, TimeMappingIDs::Hz, 120.0f, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (get_closest_time_division_index_for_mapping_type (c.seconds, c.mapping, c.bpm), c.index)
            << c.mapping.toString() << " " << c.seconds << " s at " << c.bpm;
}

TEST (MusicalTime, NoteNamesParseAndReject)
{
    using namespace QXVNoteHelpers;
    struct Case
    {
        const char* text;
        bool valid;
        int note;
    };

    // With C3 as 60, A3 is 69. Accidentals "#" and "b" are read in any case, spaces around the
    // text are trimmed, and "+2" reads as octave 2. "E#9" gives 137, above 127. Invalid text gives
    // 0.
    const Case cases[] {
        { "A3", true, 69 }, { "f#3", true, 66 }, { "Bb-1", true, 22 }, { "E#2", true, 53 }, { "C-2", true, 0 },
        { "C3", true, 60 }, { " g8 ", true, 127 }, { "F#-1", true, 18 }, { "BB+2", true, 58 }, { "E#9", true, 137 },
        { "C10", false, 0 }, { "H3", false, 0 }, { "A#", false, 0 }, { "C", false, 0 }, { "-A3", false, 0 },
        { "", false, 0 }, { "A3x", false, 0 }, { "A 3", false, 0 },
    };

    for (const auto& c : cases)
    {
        // The bounds are wide, so only the syntax decides validity in this loop.
        EXPECT_EQ (is_valid_note_string (c.text, -200, 200), c.valid) << c.text;
        EXPECT_EQ (get_midi_note_from_note (c.text), c.note) << c.text;
    }

    // The bounds are inclusive.
    EXPECT_TRUE (is_valid_note_string ("A3", 69, 69));
    // A3 (69) falls outside both ranges, by one note each.
    EXPECT_FALSE (is_valid_note_string ("A3", 70, 127));
    EXPECT_FALSE (is_valid_note_string ("A3", 0, 68));

    // The upper-case pattern itself: the readers upper-case first.
    EXPECT_FALSE (std::regex_search (std::string ("c3"), QXVNoteRegexPatternUppercase));
    EXPECT_TRUE (std::regex_search (std::string ("C3"), QXVNoteRegexPatternUppercase));

    // Names use sharps and the same C3 = 60 numbering.
    EXPECT_EQ (get_note_name (61), "C#3");
    EXPECT_EQ (get_note_name (0), "C-2");
    EXPECT_EQ (get_note_name (69), "A3");
}
} // namespace
