#pragma once

#include "frame/QXVMusicalTime.h"

// Tempo-division lengths and searches. A beat is a quarter note lasting 60 / max (bpm, 1) seconds,
// a bar is 4 beats. With sampleRate 1 the lengths are in seconds. A value outside its family
// gives -1.
namespace QXVMappingHelpers
{
double samples_per_time_division (double sampleRate, QXVTimeDivision division, double bpm);
double samples_per_time_division_inverted (double sampleRate, QXVTimeDivisionInverted division, double bpm);
double samples_per_time_division_bipolar (double sampleRate, QXVTimeDivisionBipolar division, double bpm);
double samples_per_time_division_whole (double sampleRate, QXVWholeTimeDivision division, double bpm);
double samples_per_time_division_triplet (double sampleRate, QXVTripletTimeDivision division, double bpm);
double samples_per_time_division_dotted (double sampleRate, QXVDottedTimeDivision division, double bpm);
double samples_per_time_division_whole_inverted (double sampleRate, QXVWholeTimeDivisionInverted division, double bpm);
double samples_per_time_division_triplet_inverted (double sampleRate, QXVTripletTimeDivisionInverted division, double bpm);
double samples_per_time_division_dotted_inverted (double sampleRate, QXVDottedTimeDivisionInverted division, double bpm);

// Seconds that a value of a time-like mapping stands for; other mappings give the value unchanged.
double time_mapping_to_seconds (double value, const juce::Identifier& mapping, double bpm);

// Nearest entry of a small family; a tie goes to the longer division, a duration past the
// longest gives the family's size.
int get_closest_whole_time_division_index (float seconds, float bpm);
int get_closest_triplet_time_division_index (float seconds, float bpm);
int get_closest_dotted_time_division_index (float seconds, float bpm);

// Nearest division in the value space of a sync-rate mapping; 0 for any other mapping.
int get_closest_time_division_index_for_mapping_type (float seconds, const juce::Identifier& mapping, float bpm);
} // namespace QXVMappingHelpers
