/*
 * Turns tempo divisions into lengths, and finds the division nearest a given length. Each family
 * (all divisions, whole, triplet, dotted) is a table of beat counts. lengthOf multiplies one entry
 * by the samples per beat, reads from the far end for inverted families, and returns -1 for an
 * index outside the table. time_mapping_to_seconds rounds a parameter value to an index and picks
 * the family from the mapping identifier. The nearest-division searches go the other way and give
 * an index in the same value space, mirrored for inverted families.
 */
#include "QXVMappingHelpers.h"

#include <array>
#include <cmath>

namespace
{
// Lengths in beats, shortest first; the triplet and dotted arithmetic is kept in that order.
const std::array<double, kNumTimeDivisions> timeDivisionBeats {
    1.0 / 32.0,       1.0 / 16.0 / 1.5, 1.0 / 32.0 * 1.5, 1.0 / 16.0, 1.0 / 8.0 / 1.5, 1.0 / 16.0 * 1.5,
    1.0 / 8.0,        1.0 / 4.0 / 1.5,  1.0 / 8.0 * 1.5,  1.0 / 4.0,  1.0 / 2.0 / 1.5, 1.0 / 4.0 * 1.5,
    1.0 / 2.0,        1.0 / 1.5,        1.0 / 2.0 * 1.5,  1.0,        2.0 / 1.5,       1.0 * 1.5,
    2.0,              4.0 / 1.5,        2.0 * 1.5,        4.0,        6.0,             8.0,
    12.0,             16.0,             24.0,             32.0,       48.0,            64.0,
    128.0
};

// Plain note values and multi-bar lengths only, with no triplet or dotted entries; 12 and 24 beats
// are 3 and 6 bars.
const std::array<double, kNumWholeTimeDivisions> wholeBeats { 1.0 / 32.0, 1.0 / 16.0, 1.0 / 8.0, 1.0 / 4.0, 1.0 / 2.0, 1.0,
                                                              2.0,        4.0,        8.0,       12.0,      16.0,      24.0,
                                                              32.0,       48.0,       64.0,      128.0 };

// Each entry is two thirds of a plain value from 1/32 to 4 beats, so it pairs with that whole
// entry.
const std::array<double, kNumTripletTimeDivisions> tripletBeats { 1.0 / 32.0 / 1.5, 1.0 / 16.0 / 1.5, 1.0 / 8.0 / 1.5,
                                                                  1.0 / 4.0 / 1.5,  1.0 / 2.0 / 1.5,  1.0 / 1.5,
                                                                  2.0 / 1.5,        4.0 / 1.5 };

// The same eight plain values as the triplets, each lengthened by half.
const std::array<double, kNumDottedTimeDivisions> dottedBeats { 1.0 / 32.0 * 1.5, 1.0 / 16.0 * 1.5, 1.0 / 8.0 * 1.5,
                                                                1.0 / 4.0 * 1.5,  1.0 / 2.0 * 1.5,  1.0 * 1.5,
                                                                2.0 * 1.5,        4.0 * 1.5 };

// A tempo below 1 bpm, including 0 or a negative one, counts as 1, so the result stays finite.
// Example: 120 bpm at 48000 Hz gives 60 / 120 * 48000 = 24000 samples per beat.
double samplesPerBeat (double sampleRate, double bpm)
{
    return 60.0 / std::max (bpm, 1.0) * sampleRate;
}

// With reversed set, the entry read is N - 1 - index, so index 0 of an inverted family is its
// longest division. In the 16 whole entries, index 0 gives 128 beats and index 15 gives 1/32.
template <size_t N>
double lengthOf (const std::array<double, N>& beats, int index, bool reversed, double sampleRate, double bpm)
{
    if (! juce::isPositiveAndBelow (index, (int) N))
        return -1.0;
    const auto entry = reversed ? N - 1 - (size_t) index : (size_t) index;
    return samplesPerBeat (sampleRate, bpm) * beats[entry];
}

// Example: 2.6 rounds to 3, and -4.0 is held at -1, which lengthOf rejects, so the caller gets -1.
int roundToIndex (double value)
{
    // Out-of-range values must still land outside the family, never wrap.
    return (int) juce::jlimit (-1.0, 1.0e6, std::round (value));
}

// A sample rate of 1 makes the lengths seconds, so they compare directly with the argument. Below
// the shortest entry the first comparison picks index 0. Between two entries the strict > sends a
// tie to the longer one. Example at 120 bpm in the whole family: 0.75 s lies between 0.5 s (index
// 5) and 1.0 s (index 6), 0.25 from each, so the result is 6.
template <size_t N>
int closestInFamily (const std::array<double, N>& beats, float seconds, float bpm)
{
    auto lengthAt = [&] (size_t i) { return (float) lengthOf (beats, (int) i, false, 1.0, (double) bpm); };

    // An exact match with the shortest entry returns before the loop, and the loop starts at 1 so
    // that i - 1 is always a valid index.
    if (seconds == lengthAt (0))
        return 0;

    for (size_t i = 1; i < N; ++i)
    {
        const auto length = lengthAt (i);
        if (seconds == length)
            return (int) i;
        if (seconds < length)
            return (length - seconds) > (seconds - lengthAt (i - 1)) ? (int) i - 1 : (int) i;
    }
    // Reached only when the duration is longer than every entry; the size is one past the last
    // index.
    return (int) N;
}

// Search over the 30 shortest divisions; -1 stands for "below the shortest".
int closestTimeDivision (float seconds, float bpm)
{
    // Starting the length below at zero lets a very short duration round down to -1. At 120 bpm
    // the shortest division is 0.5 / 32 = 0.015625 s, so anything under half of that, 0.0078125 s,
    // gives -1.
    float lengthBelow = 0.0f;
    for (int j = 0; j < k32Bar; ++j)
    {
        const auto length = (float) lengthOf (timeDivisionBeats, j, false, 1.0, (double) bpm);
        if (seconds == length)
            return j;
        if (seconds < length)
            return (length - seconds) > (seconds - lengthBelow) ? j - 1 : j;
        lengthBelow = length;
    }
    // A duration past every searched division gives the last searched index, not one past it.
    return k32Bar - 1;
}
} // namespace

double QXVMappingHelpers::samples_per_time_division (double sampleRate, QXVTimeDivision division, double bpm)
{
    return lengthOf (timeDivisionBeats, (int) division, false, sampleRate, bpm);
}

double QXVMappingHelpers::samples_per_time_division_inverted (double sampleRate, QXVTimeDivisionInverted division, double bpm)
{
    return lengthOf (timeDivisionBeats, (int) division, true, sampleRate, bpm);
}

double QXVMappingHelpers::samples_per_time_division_bipolar (double sampleRate, QXVTimeDivisionBipolar division, double bpm)
{
    // The bipolar space mirrors around kBipolarZero. Indices below it give the negated length of
    // the same entry, and the zero index gives 0. Indices above it read entry kBipolar1_128 - k,
    // so the entry index falls as k rises.
    const int k = (int) division;
    if (! juce::isPositiveAndBelow (k, (int) kNumTimeDivisionsBipolar))
        return -1.0;
    if (k < kBipolarZero)
        return -lengthOf (timeDivisionBeats, k, false, sampleRate, bpm);
    if (k == kBipolarZero)
        return 0.0;
    return lengthOf (timeDivisionBeats, kBipolar1_128 - k, false, sampleRate, bpm);
}

double QXVMappingHelpers::samples_per_time_division_whole (double sampleRate, QXVWholeTimeDivision division, double bpm)
{
    return lengthOf (wholeBeats, (int) division, false, sampleRate, bpm);
}

double QXVMappingHelpers::samples_per_time_division_triplet (double sampleRate, QXVTripletTimeDivision division, double bpm)
{
    return lengthOf (tripletBeats, (int) division, false, sampleRate, bpm);
}

double QXVMappingHelpers::samples_per_time_division_dotted (double sampleRate, QXVDottedTimeDivision division, double bpm)
{
    return lengthOf (dottedBeats, (int) division, false, sampleRate, bpm);
}

double QXVMappingHelpers::samples_per_time_division_whole_inverted (double sampleRate, QXVWholeTimeDivisionInverted division, double bpm)
{
    return lengthOf (wholeBeats, (int) division, true, sampleRate, bpm);
}

double QXVMappingHelpers::samples_per_time_division_triplet_inverted (double sampleRate, QXVTripletTimeDivisionInverted division, double bpm)
{
    return lengthOf (tripletBeats, (int) division, true, sampleRate, bpm);
}

double QXVMappingHelpers::samples_per_time_division_dotted_inverted (double sampleRate, QXVDottedTimeDivisionInverted division, double bpm)
{
    return lengthOf (dottedBeats, (int) division, true, sampleRate, bpm);
}

double QXVMappingHelpers::time_mapping_to_seconds (double value, const juce::Identifier& mapping, double bpm)
{
    using namespace TimeMappingIDs;

    // A MIDI note value becomes the period of its pitch, with note 69 at 440 Hz: 69 gives 1 / 440
    // ≈ 0.00227 s and 81 gives 1 / 880. The power is taken in float.
    if (mapping == NoteToMS || mapping == NoteNameToMidiNote)
        return 1.0 / (440.0 * (double) std::pow (2.0f, (float) ((value - 69.0) / 12.0)));
    if (mapping == Hz)
        return 1.0 / value;
    if (mapping == Time || mapping == TimeInverted)
        return value;

    // Every sync mapping below reads the value as a division index, and a sample rate of 1 gives
    // the lengths in seconds.
    const int index = roundToIndex (value);

    if (mapping == SyncRate)
        return samples_per_time_division (1.0, (QXVTimeDivision) index, bpm);
    // Zero-start moves the plain table up by one, so that index 0 stands for no length at all.
    if (mapping == SyncRateZeroStart)
        return index == 0 ? 0.0 : samples_per_time_division (1.0, (QXVTimeDivision) (index - 1), bpm);
    if (mapping == SyncRateInverted)
        return samples_per_time_division_inverted (1.0, (QXVTimeDivisionInverted) index, bpm);
    if (mapping == SyncRateWhole)
        return samples_per_time_division_whole (1.0, (QXVWholeTimeDivision) index, bpm);
    if (mapping == SyncRateTriplet)
        return samples_per_time_division_triplet (1.0, (QXVTripletTimeDivision) index, bpm);
    if (mapping == SyncRateDotted)
        return samples_per_time_division_dotted (1.0, (QXVDottedTimeDivision) index, bpm);
    if (mapping == SyncRateWholeInverted)
        return samples_per_time_division_whole_inverted (1.0, (QXVWholeTimeDivisionInverted) index, bpm);
    if (mapping == SyncRateTripletInverted)
        return samples_per_time_division_triplet_inverted (1.0, (QXVTripletTimeDivisionInverted) index, bpm);
    if (mapping == SyncRateDottedInverted)
        return samples_per_time_division_dotted_inverted (1.0, (QXVDottedTimeDivisionInverted) index, bpm);

    return value;
}

int QXVMappingHelpers::get_closest_whole_time_division_index (float seconds, float bpm)
{
    return closestInFamily (wholeBeats, seconds, bpm);
}

int QXVMappingHelpers::get_closest_triplet_time_division_index (float seconds, float bpm)
{
    return closestInFamily (tripletBeats, seconds, bpm);
}

int QXVMappingHelpers::get_closest_dotted_time_division_index (float seconds, float bpm)
{
    return closestInFamily (dottedBeats, seconds, bpm);
}

int QXVMappingHelpers::get_closest_time_division_index_for_mapping_type (float seconds, const juce::Identifier& mapping, float bpm)
{
    using namespace TimeMappingIDs;

    // The three mappings over the full table share one search, then move its result into their own
    // value space.
    if (mapping == SyncRate || mapping == SyncRateZeroStart || mapping == SyncRateInverted)
    {
        const int found = closestTimeDivision (seconds, bpm);
        // A duration under half the shortest division comes back as -1 and is raised to the
        // shortest division, index 0.
        if (mapping == SyncRate)
            return juce::jmax (0, found);
        // Adding one turns -1 into the zero-start value 0, which stands for no length.
        if (mapping == SyncRateZeroStart)
            return found + 1;
        // Mirrored like the inverted table: a plain index j becomes kNumTimeDivisions - 1 - j. A
        // -1 lands on the same place as the shortest division, the last inverted index.
        return found < 0 ? (int) kNumTimeDivisions - 1 : (int) kNumTimeDivisions - 1 - found;
    }

    if (mapping == SyncRateWhole)
        return get_closest_whole_time_division_index (seconds, bpm);
    if (mapping == SyncRateTriplet)
        return get_closest_triplet_time_division_index (seconds, bpm);
    if (mapping == SyncRateDotted)
        return get_closest_dotted_time_division_index (seconds, bpm);
    // A result past the longest whole entry (16) gives 15 - 16 = -1, and jlimit raises it to 0,
    // the longest division in inverted order.
    if (mapping == SyncRateWholeInverted)
        return juce::jlimit (0, 15, 15 - get_closest_whole_time_division_index (seconds, bpm));
    // A result past the longest triplet (8) likewise gives -1, which is clamped to 0.
    if (mapping == SyncRateTripletInverted)
        return juce::jlimit (0, 7, 7 - get_closest_triplet_time_division_index (seconds, bpm));
    if (mapping == SyncRateDottedInverted)
        return juce::jlimit (0, 7, 7 - get_closest_dotted_time_division_index (seconds, bpm));

    return 0;
}
