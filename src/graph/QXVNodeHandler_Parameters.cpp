/*
 * Binds parameters to slots and zeroes the per-slot display values. The constructor registers as a
 * listener on the node state and the destructor dereferences mNode to unregister, so the node must
 * still exist when the handler is destroyed. Writing a bound parameter's current-mapping property
 * into that state switches the parameter to that mapping.
 */
#include "QXVNodeHandler_Parameters.h"

#include "QXVProcessorNodeBase.h"
#include "parameters/QXVParameter.h"

QXVNodeHandler_Parameters::QXVNodeHandler_Parameters (QXVProcessorNodeBase& node, int numSlots)
    : mParameters ((size_t) juce::jmax (0, numSlots), nullptr),
      mNormalisedValues (std::make_unique<std::atomic<float>[]> ((size_t) juce::jmax (0, numSlots))),
      mModulationOffsets (std::make_unique<std::atomic<float>[]> ((size_t) juce::jmax (0, numSlots))),
      mModulatorStates ((size_t) juce::jmax (0, numSlots)),
      mNode (&node)
{
    for (size_t slot = 0; slot < mParameters.size(); ++slot)
    {
        mNormalisedValues[slot].store (0.0f);
        mModulationOffsets[slot].store (0.0f);
    }
    mNode->mNodeState.addListener (this);
}

QXVNodeHandler_Parameters::~QXVNodeHandler_Parameters() { mNode->mNodeState.removeListener (this); }

void QXVNodeHandler_Parameters::setParameterPointer (int slot, QXVParameter* parameter)
{
    // An out-of-range slot is ignored, and nothing is written to the node state.
    if (! juce::isPositiveAndBelow (slot, getNumSlots()))
        return;

    mParameters[(size_t) slot] = parameter;

    // Parameters with fewer than two mappings get no property, so the listener never switches
    // them.
    if (parameter != nullptr && parameter->getParamInfo().mappings.size() >= 2)
        mNode->mNodeState.setProperty (parameter->getParamInfo().currentMappingPropertyID, parameter->getCurrentMappingIndex(), nullptr);
}

QXVParameter* QXVNodeHandler_Parameters::getParameterPointer (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, getNumSlots()) ? mParameters[(size_t) slot] : nullptr;
}

void QXVNodeHandler_Parameters::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Property changes in child trees of the node state also arrive here and are ignored.
    if (tree != mNode->mNodeState)
        return;

    for (auto* parameter : mParameters)
    {
        if (parameter == nullptr || parameter->getParamInfo().currentMappingPropertyID != property || ! tree.hasProperty (property))
            continue;

        // A value that reads as no number selects mapping 0; the parameter limits the index.
        const int index = (int) tree.getProperty (property);

        // Deferral is switched off only after the scoped lock has been released.
        parameter->setNotificationsDeferred (true);
        {
            const juce::ScopedLock lock (mNode->getCallbackLock());
            parameter->setCurrentMappingSkipModel (index);
        }
        parameter->setNotificationsDeferred (false);
    }
}
