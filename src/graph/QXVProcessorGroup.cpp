#include "QXVProcessorGroup.h"

#include "QXVProcessorNodeBase.h"

int QXVProcessorGroup::getActiveProcessorSlotNodeID() const
{
    if (mActiveSlotPropertyName.isEmpty())
        return -1;

    // An index outside the slots names no node rather than reading past the end.
    const int index = (int) mState.getProperty (juce::Identifier (mActiveSlotPropertyName), 0);
    auto* slot = mSlots[index];
    return slot != nullptr ? slot->getNodeID() : -1;
}
