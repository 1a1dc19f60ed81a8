#pragma once

#include <juce_core/juce_core.h>

class QXVProcessorInterface;

// The current-preset record: what the state chunk saves about the loaded preset and what the
// preset loader sets. A new record describes the default state. Plain fields, so records copy and
// assign freely.
struct QXVCurrentPresetInfo
{
    explicit QXVCurrentPresetInfo (QXVProcessorInterface* processorInterface = nullptr) : mProcessorInterface (processorInterface) {}

    QXVProcessorInterface* mProcessorInterface = nullptr;
    juce::File file;
    juce::String name { "Default" };
    juce::String identifier { "NA" };
    juce::String packName;
    juce::String version { "1.2.0" };
    bool loaded = false;
};
