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
        if (! std::isfinite (mapped))
            continue;
        parameter->restoreSavedValue (_getNormalisedValueToRestore (*parameter, child, mapped), (float) mapped);
    }
}

float QXVParameterManager::_getNormalisedValueToRestore (const QXVParameter& parameter, const juce::ValueTree& entry, double mappedValue)
{
    // The stored normalised value is the exact origin of a mapped value we wrote ourselves: using
    // it brings a saved state back bit for bit instead of re-rounding it through the mapping. A
    // mapped value edited by hand no longer matches it and is normalised as it stands.
    const auto& mapping = parameter.getCurrentMapping();
    const auto stored = (double) entry.getProperty (unmapped_value_identifier, -1.0);
    if (std::isfinite (stored) && stored >= 0.0 && stored <= 1.0)
    {
        const auto origin = (double) QXVParameter::snap (mapping, QXVParameter::denormalise (mapping, (float) stored));
        if (QXVParameter::agreeUpToRounding (mapping, origin, mappedValue))
            return (float) stored;
    }
    return QXVParameter::normalise (mapping, mappedValue);
}
