#pragma once

#include <juce_core/juce_core.h>

// Tooltip texts several effect views build from a target name.
class QXVSharedEffectTooltips
{
public:
    static juce::String getModDepthTooltip (const juce::String& targetName);
};
