#pragma once

#include <juce_core/juce_core.h>

// Tooltip texts of the preset bar's buttons. Built once when the module loads and never
// changed afterwards.
namespace QXVGlobalTooltips
{
extern const juce::String SavePreset;
extern const juce::String SaveSubPreset;
extern const juce::String RandomPreset;
extern const juce::String RandomSubPreset;
extern const juce::String TooltipMode;
} // namespace QXVGlobalTooltips
