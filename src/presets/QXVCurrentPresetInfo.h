#pragma once

#include <juce_core/juce_core.h>

// The current-preset record.
struct QXVCurrentPresetInfo
{
    juce::File file;
    juce::String name { "Default" };
    juce::String identifier { "NA" };
    juce::String packName;
    juce::String version { "1.2.0" };
};
