#include "QXVParameterManager.h"

#include "QXVParameter.h"
#include "QXVParameterDefinitions.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "frame/QXVStoredNumber.h"

#include <cmath>

QXVParameterManager::QXVParameterManager (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    for (int index = 0; index < QXVParameters::NUM_PARAMETERS; ++index)
    {
        auto* parameter = new QXVParameter (processorInterface, index);
        processorInterface->getProcessor()->addParameter (parameter);
        mParameters.push_back (parameter);
        mParametersByIdentifier[parameter->paramID] = parameter;
    }
}

//==============================================================================
QXVParameter* QXVParameterManager::getParameterForID (int index)
{
    return juce::isPositiveAndBelow (index, (int) mParameters.size()) ? mParameters[(size_t) index] : nullptr;
}

QXVParameter* QXVParameterManager::getParameterForIdString (const juce::String& identifier)
{
    const auto found = mParametersByIdentifier.find (identifier);
    return found != mParametersByIdentifier.end() ? found->second : nullptr;
}

float QXVParameterManager::getLiveParameterValue (int index)
{
    auto* parameter = getParameterForID (index);
    if (parameter == nullptr)
        return 0.0f;

    const auto& info = parameter->getParamInfo();
    const auto offset = mNodes != nullptr ? mNodes->getNodeModulationOffset (info.nodeID, info.nodeParameterIndex) : 0.0f;
    return juce::jlimit (0.0f, 1.0f, parameter->getValue() + offset);
}

float QXVParameterManager::getLiveParameterMappedValue (int index)
{
    auto* parameter = getParameterForID (index);
    if (parameter == nullptr)
        return 0.0f;

    const auto& mapping = parameter->getCurrentMapping();
    return QXVParameter::snap (mapping, QXVParameter::denormalise (mapping, getLiveParameterValue (index)));
}

juce::ValueTree& QXVParameterManager::getNodeValueTree (int nodeID)
{
    if (auto* state = mNodes != nullptr ? mNodes->findNodeState (nodeID) : nullptr)
        return *state;

    static juce::ValueTree none;
    none = {};
    return none;
}

//==============================================================================
juce::ValueTree QXVParameterManager::_makeEntry (const juce::Identifier& type, const QXVParameter& parameter)
{
    // One read of both values: a host thread may set the parameter meanwhile.
    const auto pair = parameter.getValuePair();
    juce::ValueTree entry (type);
    entry.setProperty (unmapped_value_identifier, (double) pair.normalised, nullptr);
    entry.setProperty (mapped_value_identifier, (double) pair.mapped, nullptr);
    return entry;
}

juce::ValueTree QXVParameterManager::getParameterValueTree()
{
    juce::ValueTree tree ("Parameters");
    for (auto* hostParameter : mProcessorInterface->getProcessor()->getParameters())
        if (auto* parameter = dynamic_cast<QXVParameter*> (hostParameter))
            tree.appendChild (_makeEntry (parameter->paramID, *parameter), nullptr);
    return tree;
}

juce::ValueTree QXVParameterManager::getParameterSubPresetValueTree (int nodeID)
{
    juce::ValueTree tree ("Parameters");
    if (const auto* parameters = mNodes != nullptr ? mNodes->findNodeParameters (nodeID) : nullptr)
        for (auto* parameter : *parameters)
            if (parameter != nullptr)
                tree.appendChild (_makeEntry (parameter->getParamInfo().nodeParameterName, *parameter), nullptr);
    return tree;
}

//==============================================================================
std::optional<double> QXVParameterManager::readNumber (const juce::var& value)
{
    // State trees read from XML hold their numbers as text: read whatever the host's locale, and
    // only as a whole decimal number (no hex, no comma).
    return QXVStoredNumber::fromVar (value);
}

bool QXVParameterManager::_isLocked (const QXVParameter& parameter) const
{
    auto* session = mProcessorInterface->getSessionInfo();
    return session != nullptr && session->isParameterLocked (parameter.paramID);
}

void QXVParameterManager::_applyEntry (QXVParameter& parameter, const juce::ValueTree& entry, bool notifyHost)
{
    // A missing or unreadable value leaves the parameter as it is: reading it as 0 would restore the
    // start of the range, which for a gain is silence.
    const auto mapped = readNumber (entry.getProperty (mapped_value_identifier));
    if (! mapped.has_value())
        return;

    // The mapped value is read on the parameter's current mapping.
    const auto& mapping = parameter.getCurrentMapping();
    const auto limited = juce::jlimit (mapping.range.start, mapping.range.end, *mapped);
    auto normalised = QXVParameter::normalise (mapping, limited);

    // The stored normalised value is the exact origin of a mapped value written by this program:
    // using it brings a saved state back bit for bit instead of re-rounding it through the mapping.
    // A mapped value edited by hand no longer matches it and is normalised as it stands.
    const auto stored = readNumber (entry.getProperty (unmapped_value_identifier));
    const bool exactOrigin = stored.has_value() && *stored >= 0.0 && *stored <= 1.0
                             && QXVParameter::agreeUpToRounding (
                                 mapping, QXVParameter::snap (mapping, QXVParameter::denormalise (mapping, (float) *stored)), limited);
    if (exactOrigin)
        normalised = (float) *stored;

    const auto before = parameter.getValue();
    parameter.setValue (normalised);
    if (exactOrigin)
        parameter.keepExactMappedValue (normalised, (float) limited);

    // Only values that change are reported, compared up to one float step.
    const auto distance = std::abs (normalised - before);
    const bool changed = distance > 1.1754944e-38f && distance > 1.1920929e-7f * juce::jmax (std::abs (normalised), std::abs (before));
    if (notifyHost && changed)
        parameter.sendValueChangedMessageToListeners (normalised);
}

void QXVParameterManager::setParameterValueTree (juce::ValueTree tree, bool isRestoringState)
{
    for (const auto& entry : tree)
    {
        const auto id = entry.getType().toString();
        auto* parameter = getParameterForIdString (id);
        if (parameter == nullptr)
            continue;
        if (! isRestoringState && _isLocked (*parameter))
            continue;
        _applyEntry (*parameter, entry, ! isRestoringState);
    }
}

void QXVParameterManager::setParameterSubPresetValueTree (juce::ValueTree tree, int nodeID)
{
    const auto* parameters = mNodes != nullptr ? mNodes->findNodeParameters (nodeID) : nullptr;
    if (parameters == nullptr)
        return;

    for (const auto& entry : tree)
        for (auto* parameter : *parameters)
            if (parameter != nullptr && parameter->getParamInfo().nodeParameterName == entry.getType().toString()
                && ! _isLocked (*parameter))
                _applyEntry (*parameter, entry, true);
}
