#pragma once

#include <juce_core/juce_core.h>

// One preset pack as the random-preset control collects them.
struct QXVPresetPackData
{
    juce::String packName;
    juce::String folderPath;
    juce::Array<juce::File> presets;
    // Index into QXVPresetViewModelHelpers::PresetPackTypeStrings: user, list, factory, artist, expansion.
    int packType = 0;
};
