#pragma once

#include <juce_core/juce_core.h>

// One candidate preset for stepping through presets or picking one at random.
struct QXVPreviousNextDetail
{
    juce::String packName;
    juce::String presetName;
    juce::String filePath;
};
