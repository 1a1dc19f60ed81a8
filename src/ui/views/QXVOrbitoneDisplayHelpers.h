#pragma once

#include "ui/text/QXVOrbitoneDisplayGrids.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The shift display's axis: a bipolar curve that is nearly linear near zero and logarithmic
// further out, its grid and labels for each frequency mapping, and the feedback echo train.
namespace QXVOrbitoneDisplayHelpers
{
// Horizontal position of a frequency in 0..1: 0.5 for zero, 1 at +range, 0 at -range.
float axisPosition (float hz, float range, float curveExponent) noexcept;

// Fills a vertical grid line at hz, and for hz > 0 a second one at -hz, with the current fill.
// Returns the number of lines filled.
int drawDisplayLine (juce::Graphics& g, float hz, float range, float curveExponent, juce::Rectangle<int> const& area);

// Shortens a frequency label in place: drops trailing zero decimals ("1.00 kHz" -> "1 kHz").
void sanitizeHzString (juce::String& text, float hz);

// The frequency a grid entry stands for in a mapping (0 Fast, 1 Tuned, 2 Slow, 3 Synced).
float noteStepToHz (int step) noexcept;
float syncedDivisionToHz (QXVTimeDivisionBipolar division, double sampleRate, double bpm) noexcept;

// The grid lines' frequencies of a mapping, zero point and positive side in list order; empty
// for an unknown mapping.
std::vector<float> gridLineFrequencies (int mapping, double sampleRate, double bpm);

struct AxisLabel
{
    float hz = 0.0f;
    juce::String text;
};

// Every label the axis shows for a mapping, each centred on its frequency: the zero label reads
// "0", every positive label has its mirror "-" + text at -hz.
std::vector<AxisLabel> axisLabels (int mapping, double sampleRate, double bpm, const juce::NormalisableRange<double>& textRange);

// Echo weight of a feedback amount (normalised 0..1): 0.995 at full feedback, 0 at none.
inline float echoIntensity (float feedback) noexcept
{
    return std::pow (std::min (1.0f, std::abs (feedback)), 0.125f) * 0.995f;
}

constexpr int MAXIMUM_ECHOES = 63;

// Walks the echo train of one channel: each pass through the feedback loop adds one more shift,
// the own shift on even passes and the other channel's on odd ones. visit (hz, weight) returns
// false to end the train; the weight of echo n is intensity^(n + 2).
template <typename Visitor>
int forEachEcho (float ownShift, float otherShift, float intensity, Visitor&& visit)
{
    float weight = intensity * intensity;
    float position = ownShift;
    int count = 0;
    for (int n = 0; weight > 0.0001f && n < MAXIMUM_ECHOES; ++n)
    {
        position += (n % 2 == 0) ? ownShift : otherShift;
        if (! visit (position, weight))
            break;
        ++count;
        weight *= intensity;
    }
    return count;
}
} // namespace QXVOrbitoneDisplayHelpers
