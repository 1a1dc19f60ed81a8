#pragma once

#include <juce_core/juce_core.h>

// Machine descriptions for the log header.
class QXVSystemInfo
{
public:
    // "Linux " and the kernel release, trimmed.
    static juce::String getOperatingSystemLine();
    // The processor's vendor and model joined by a space, trimmed.
    static juce::String getCpuLine();
};
