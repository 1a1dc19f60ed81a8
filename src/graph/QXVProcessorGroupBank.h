#pragma once

#include <juce_data_structures/juce_data_structures.h>

// A bank of processor groups. This product's graph has none; the graph manager only looks them up.
class QXVProcessorGroupBank
{
public:
    juce::ValueTree mState;
};
