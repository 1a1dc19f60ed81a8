#include "QXVParameterManager.h"
#include "QXVParameter.h"
#include "QXVParameterDefinitions.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"

QXVParameterManager::QXVParameterManager (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    for (int index = 0; index < QXVParameters::NUM_PARAMETERS; ++index)
    {
        auto* parameter = new QXVParameter (processorInterface, index);
        processorInterface->getProcessor()->addParameter (parameter);
        mParameters.push_back (parameter);
        mParametersByIdentifier[QXVParameters::StringID[index]] = parameter;
    }
}

QXVParameter* QXVParameterManager::getParameterForID (int index)
{
    return juce::isPositiveAndBelow (index, (int) mParameters.size()) ? mParameters[(size_t) index] : nullptr;
}

QXVParameter* QXVParameterManager::getParameterForID (const juce::String& identifier)
{
    const auto found = mParametersByIdentifier.find (identifier);
    return found != mParametersByIdentifier.end() ? found->second : nullptr;
}

juce::ValueTree QXVParameterManager::getParameterValueTree()
{
    juce::ValueTree tree ("Parameters");
    for (auto* parameter : mParameters)
    {
        juce::ValueTree child (parameter->paramID);
        child.setProperty (unmapped_value_identifier, (double) parameter->getValue(), nullptr);
        child.setProperty (mapped_value_identifier, (double) parameter->getMappedValue(), nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void QXVParameterManager::setParameterValueTree (const juce::ValueTree& tree, bool ignoreLocks)
{
    auto* session = mProcessorInterface->getSessionInfo();
    for (auto* parameter : mParameters)
    {
        const auto child = tree.getChildWithName (parameter->paramID);
        if (! child.isValid() || ! child.hasProperty (mapped_value_identifier))
            continue;
        if (! ignoreLocks && session != nullptr && session->isParameterLocked (parameter->paramID))
            continue;
        // The mapped value is read on the parameter's current mapping.
        const auto mapped = (double) child.getProperty (mapped_value_identifier);
        parameter->setValueNotifyingHost (QXVParameter::normalise (parameter->getCurrentMapping(), mapped));
    }
}
