#pragma once

#include <juce_core/juce_core.h>
#include <regex>

// The words of musical time and pitch: tempo-division names, the identifiers of the time-like
// mapping kinds and the note-name pattern. Built once at load time and never written again, so
// any thread reads them without a lock. Lengths and parsing live in QXVMappingHelpers and
// QXVNoteHelpers.

// Index enumerations of the division families. Entry i of a name list names value i.
enum QXVTimeDivision
{
    k1_128, k1_64T, k1_128D, k1_64, k1_32T, k1_64D, k1_32, k1_16T, k1_32D, k1_16, k1_8T,
    k1_16D, k1_8, k1_4T, k1_8D, k1_4, k1_2T, k1_4D, k1_2, k1BarT, k1_2D, k1Bar,
    k1BarD, k2Bar, k3Bar, k4Bar, k6Bar, k8Bar, k12Bar, k16Bar, k32Bar,
    kNumTimeDivisions
};

// The same 31 lengths, longest first: value i has the length of QXVTimeDivision 30 - i.
enum QXVTimeDivisionInverted
{
    kInverted32Bar = 0,
    kInverted2Bar = 7,
    kInverted1_4 = 15,
    kInverted1_128 = 30,
    kNumTimeDivisionsInverted = 31
};

// Signed periods: 0..27 negative (shortest first), 28 zero, 29..56 positive (longest first).
enum QXVTimeDivisionBipolar
{
    kBipolarMinus1_128 = 0,
    kBipolarMinus8Bar = 27,
    kBipolarZero = 28,
    kBipolar8Bar = 29,
    kBipolar1_128 = 56,
    kNumTimeDivisionsBipolar = 57
};

enum QXVWholeTimeDivision
{
    kWhole1_128, kWhole1_64, kWhole1_32, kWhole1_16, kWhole1_8, kWhole1_4, kWhole1_2, kWhole1Bar,
    kWhole2Bar, kWhole3Bar, kWhole4Bar, kWhole6Bar, kWhole8Bar, kWhole12Bar, kWhole16Bar, kWhole32Bar,
    kNumWholeTimeDivisions
};

enum QXVTripletTimeDivision
{
    kTriplet1_128, kTriplet1_64, kTriplet1_32, kTriplet1_16, kTriplet1_8, kTriplet1_4, kTriplet1_2, kTriplet1Bar,
    kNumTripletTimeDivisions
};

enum QXVDottedTimeDivision
{
    kDotted1_128, kDotted1_64, kDotted1_32, kDotted1_16, kDotted1_8, kDotted1_4, kDotted1_2, kDotted1Bar,
    kNumDottedTimeDivisions
};

// The inverted small families run in reverse order: value i has the length of entry (size - 1 - i).
enum QXVWholeTimeDivisionInverted { kNumWholeTimeDivisionsInverted = kNumWholeTimeDivisions };
enum QXVTripletTimeDivisionInverted { kNumTripletTimeDivisionsInverted = kNumTripletTimeDivisions };
enum QXVDottedTimeDivisionInverted { kNumDottedTimeDivisionsInverted = kNumDottedTimeDivisions };

namespace QXVMusicalTimeDefines
{
inline juce::StringArray reversed (juce::StringArray list)
{
    std::reverse (list.begin(), list.end());
    return list;
}

inline juce::StringArray makeInvertedTimeDivisionStrings (const juce::StringArray& forward)
{
    auto inverted = reversed (forward);
    // Two lengths carry other names when counted from the long end.
    inverted.set (8, "1.5 Bar");
    inverted.set (11, "1/1 T");
    return inverted;
}

inline juce::StringArray makeBipolarTimeDivisionStrings (const juce::StringArray& forward, const juce::StringArray& inverted)
{
    juce::StringArray bipolar;
    for (int k = 0; k <= 27; ++k)
        bipolar.add ("-" + forward[k]);
    bipolar.add ("0 Bar");
    for (int k = 29; k <= 56; ++k)
        bipolar.add (inverted[k - 26]);
    return bipolar;
}
} // namespace QXVMusicalTimeDefines

inline const juce::StringArray QXVTimeDivisionStrings { "1/128", "1/64 T", "1/128 D", "1/64", "1/32 T", "1/64 D", "1/32",
                                                        "1/16 T", "1/32 D", "1/16", "1/8 T", "1/16 D", "1/8", "1/4 T",
                                                        "1/8 D", "1/4", "1/2 T", "1/4 D", "1/2", "1 Bar T", "1/2 D",
                                                        "1 Bar", "1 Bar D", "2 Bar", "3 Bar", "4 Bar", "6 Bar", "8 Bar",
                                                        "12 Bar", "16 Bar", "32 Bar" };

inline const juce::StringArray QXVTimeDivisionInvertedStrings =
    QXVMusicalTimeDefines::makeInvertedTimeDivisionStrings (QXVTimeDivisionStrings);

inline const juce::StringArray QXVTimeDivisionBipolarStrings =
    QXVMusicalTimeDefines::makeBipolarTimeDivisionStrings (QXVTimeDivisionStrings, QXVTimeDivisionInvertedStrings);

inline const juce::StringArray QXVWholeTimeDivisionStrings { "1/128", "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1 Bar",
                                                             "2 Bar", "3 Bar", "4 Bar", "6 Bar", "8 Bar", "12 Bar", "16 Bar",
                                                             "32 Bar" };
inline const juce::StringArray QXVTripletTimeDivisionStrings { "1/128 T", "1/64 T", "1/32 T", "1/16 T",
                                                               "1/8 T",   "1/4 T",  "1/2 T",  "1 Bar T" };
inline const juce::StringArray QXVDottedTimeDivisionStrings { "1/128 D", "1/64 D", "1/32 D", "1/16 D",
                                                              "1/8 D",   "1/4 D",  "1/2 D",  "1 Bar D" };

inline const juce::StringArray QXVWholeTimeDivisionStringsInverted = QXVMusicalTimeDefines::reversed (QXVWholeTimeDivisionStrings);
inline const juce::StringArray QXVTripletTimeDivisionStringsInverted = QXVMusicalTimeDefines::reversed (QXVTripletTimeDivisionStrings);
inline const juce::StringArray QXVDottedTimeDivisionStringsInverted = QXVMusicalTimeDefines::reversed (QXVDottedTimeDivisionStrings);

// Mapping kinds whose values stand for a time or a pitch; a mapping named with one of these texts
// is of that kind (identifiers compare by their pooled text).
namespace TimeMappingIDs
{
inline const juce::Identifier NoteToMS { "NoteToMS" };
inline const juce::Identifier Hz { "Hz" };
inline const juce::Identifier Time { "Time" };
inline const juce::Identifier TimeInverted { "TimeInverted" };
inline const juce::Identifier NoteNameToMidiNote { "NoteNameToMidiNote" };
inline const juce::Identifier SyncRate { "SyncRate" };
inline const juce::Identifier SyncRateZeroStart { "SyncRateZeroStart" };
inline const juce::Identifier SyncRateWhole { "SyncRateWhole" };
inline const juce::Identifier SyncRateTriplet { "SyncRateTriplet" };
inline const juce::Identifier SyncRateDotted { "SyncRateDotted" };
inline const juce::Identifier SyncRateInverted { "SyncRateInverted" };
inline const juce::Identifier SyncRateWholeInverted { "SyncRateWholeInverted" };
inline const juce::Identifier SyncRateTripletInverted { "SyncRateTripletInverted" };
inline const juce::Identifier SyncRateDottedInverted { "SyncRateDottedInverted" };
} // namespace TimeMappingIDs

namespace QXVNoteHelpers
{
// Letter, optional accidental ("#" or an upper-cased "b"), one octave digit with optional sign.
// Matched against trimmed, upper-cased text.
inline const std::regex QXVNoteRegexPatternUppercase { "^([A-G])([#B])?([-+]?[0-9])$", std::regex::ECMAScript };
} // namespace QXVNoteHelpers
