#pragma once

#include "QXVProcessorAccess.h"

#include <juce_core/juce_core.h>

// The record of the preset loaded last: what the state chunk saves about it and what the preset
// loader writes at the start of every accepted load. A new record describes the default state.
// Plain fields.
struct QXVCurrentPresetInfo : public QXVProcessorAccess
{
    explicit QXVCurrentPresetInfo (QXVProcessorInterface* processorInterface = nullptr) : QXVProcessorAccess (processorInterface) {}

    // Empty for a state without a file.
    juce::File file;
    juce::String name { "Default" };
    juce::String identifier { "NA" };
    juce::String packName;
    // The version of the state being loaded while a load runs; this program's version otherwise.
    juce::String version { "1.2.0" };
};
