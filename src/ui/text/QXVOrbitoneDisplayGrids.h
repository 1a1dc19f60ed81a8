#pragma once

#include "frame/QXVMusicalTime.h"

#include <juce_core/juce_core.h>

// Where the shift display draws its grid lines and axis labels, per kind of frequency mapping.
// Only the zero point and the positive side are stored; the display mirrors the negative side.
// Filled once at load time and never changed.
namespace QXVOrbitoneDisplayHelpers
{
// Hertz, as stored for the +-5000 Hz mapping and times 0.01 for the +-50 Hz mapping.
extern const juce::Array<float> mFrequency_LineValues;
extern const juce::Array<float> mFrequency_TextValues;
// Bipolar note steps: 0 is no shift, n > 0 the frequency of MIDI note n - 1.
extern const juce::Array<int> mMidiNote_LineValues;
extern const juce::Array<int> mMidiNote_TextValues;
// Signed tempo divisions; 28 is the zero division.
extern const juce::Array<QXVTimeDivisionBipolar> mSynced_LineValues;
extern const juce::Array<QXVTimeDivisionBipolar> mSynced_TextValues;
} // namespace QXVOrbitoneDisplayHelpers
