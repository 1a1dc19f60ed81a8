#pragma once

#include "frame/QXVProcessorAccess.h"

#include <juce_core/juce_core.h>

// The current-preset record: what the state chunk saves about the loaded preset and what the
// preset loader sets. A new record describes the default state.
struct QXVCurrentPresetInfo : public QXVProcessorAccess
{
    explicit QXVCurrentPresetInfo (QXVProcessorInterface* processorInterface = nullptr) : QXVProcessorAccess (processorInterface) {}

    juce::File file;
    juce::String name { "Default" };
    juce::String identifier { "NA" };
    juce::String packName;
    juce::String version { "1.2.0" };
    bool loaded = false;
};
