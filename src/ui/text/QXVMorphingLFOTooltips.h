#pragma once

#include <juce_core/juce_core.h>

// Tooltip texts of the LFO panel's controls. Built once when the module loads and never
// changed afterwards.
namespace QXVMorphingLFOTooltips
{
extern const juce::String Rate;
extern const juce::String RateSync;
extern const juce::String Shape;
extern const juce::String Snap;
extern const juce::String Randomize;
} // namespace QXVMorphingLFOTooltips
