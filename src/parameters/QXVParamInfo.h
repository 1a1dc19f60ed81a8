#pragma once

#include <juce_core/juce_core.h>

// Stand-in: a parameter's definition.
struct QXVParamInfo
{
    juce::String identifier;
    juce::String name;
    int versionHint = 1;
    float defaultNormalisedValue = 0.0f;
};
