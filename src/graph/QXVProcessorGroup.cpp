#include "QXVProcessorGroup.h"

#include "QXVProcessorNodeBase.h"

int QXVProcessorGroup::getActiveProcessorSlotNodeID() const
{
    const int index = (int) mState.getProperty (juce::Identifier (mActiveSlotPropertyName.isNotEmpty() ? mActiveSlotPropertyName : "ActiveSlot"), 0);
    auto* slot = mSlots[index];
    return slot != nullptr ? slot->getNodeID() : -1;
}
