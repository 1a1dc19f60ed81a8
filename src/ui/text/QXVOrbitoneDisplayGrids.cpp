/*
 * Fills the shift display's grid tables: hertz and note values are listed as literals, while the
 * tempo-synced tables are built by converting integer indexes to QXVTimeDivisionBipolar.
 */
#include "QXVOrbitoneDisplayGrids.h"

namespace QXVOrbitoneDisplayHelpers
{
namespace
{
// Casts each index into the enum in list order, keeping duplicates; an empty list gives an empty
// array.
juce::Array<QXVTimeDivisionBipolar> divisions (std::initializer_list<int> indexes)
{
    juce::Array<QXVTimeDivisionBipolar> result;
    for (auto index : indexes)
        result.add ((QXVTimeDivisionBipolar) index);
    return result;
}
} // namespace

const juce::Array<float> mFrequency_LineValues { 0.0f, 50.0f, 100.0f, 150.0f, 200.0f, 400.0f, 600.0f,
                                                 800.0f, 1000.0f, 2000.0f, 3000.0f, 4000.0f, 5000.0f };
// Each label value also appears in the line table above it, and the same holds for the note and
// synced pairs.
const juce::Array<float> mFrequency_TextValues { 0.0f, 200.0f, 1000.0f, 5000.0f };
const juce::Array<int> mMidiNote_LineValues { 0, 13, 25, 37, 49, 61, 73, 85, 97, 109 };
const juce::Array<int> mMidiNote_TextValues { 0, 37, 61, 85, 109 };
const juce::Array<QXVTimeDivisionBipolar> mSynced_LineValues = divisions ({ 28, 32, 35, 38, 41, 44, 47, 50, 53, 56 });
const juce::Array<QXVTimeDivisionBipolar> mSynced_TextValues = divisions ({ 28, 38, 44, 50, 56 });
} // namespace QXVOrbitoneDisplayHelpers
