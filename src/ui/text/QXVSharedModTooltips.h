#pragma once

#include <juce_core/juce_core.h>

// Tooltip texts of the modulation controls that come with each knob. Built once when the
// module loads and never changed afterwards.
namespace QXVSharedModTooltips
{
extern const juce::String ModConnectionDropdown;
extern const juce::String ModSliderDepth;
extern const juce::String ModSliderDepthMod;
} // namespace QXVSharedModTooltips
