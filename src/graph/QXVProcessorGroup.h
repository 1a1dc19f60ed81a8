#pragma once

#include <juce_data_structures/juce_data_structures.h>

class QXVProcessorNodeBase;

// Alternative processor slots of which one is active, chosen by a property of the group's state.
// This product's graph has none; the graph manager still looks them up by index.
class QXVProcessorGroup
{
public:
    // The node id of the active slot, or -1 when the active index names no slot.
    int getActiveProcessorSlotNodeID() const;

    juce::String mActiveSlotPropertyName;
    juce::Array<QXVProcessorNodeBase*> mSlots;
    juce::ValueTree mState;
};
