/*
 * Creates and removes modulation connections between the modulator node (-1) and a parameter's
 * modulation channel. Each connection's settings (amount, bypass, bipolar, remap skew, depth
 * range) live as properties in the node state of the parameter's node. Every change requests the
 * connection from the graph manager, writes or resets those properties, and then updates the
 * shared highlight state. The same object owns the matrix, highlight and panel states.
 */
#include "QXVModulationManager.h"

#include "frame/QXVInterfaceColors.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorGroup.h"
#include "graph/QXVProcessorNodeBase.h"
#include "online/QXVAnalyticsManagerInterface.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManagerInterface.h"

#include <cmath>

namespace
{
// The graph's modulator node; this product has none.
constexpr int MODULATOR_NODE = -1;
} // namespace

QXVModulationManager::Listener::Listener (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    if (auto* manager = processorInterface->getModulationManager())
        manager->getListeners().add (this);
}

QXVModulationManager::Listener::~Listener()
{
    if (auto* manager = getProcessorInterface()->getModulationManager())
        manager->getListeners().remove (this);
}

// The default ignores the change, so a listener overrides it only if it draws bypass state.
void QXVModulationManager::Listener::connectionBypassStateChanged (int, int) {}

QXVModulationManager::QXVModulationManager (QXVProcessorInterface* processorInterface)
    : QXVMessageListener (processorInterface),
      QXVProcessorAccess (processorInterface),
      mMatrixState (std::make_unique<QXVModulationMatrixState> (processorInterface)),
      mHighlightState (std::make_unique<QXVModulationHighlightState> (processorInterface)),
      mPanelState (std::make_unique<QXVModulationPanelState> (processorInterface))
{
    using namespace QXVInterfaceDefines::Colors;
    // Each pair holds the colour for the amount followed by the colour for the depth range. The
    // pairs are indexed by ModulationColour.
    mModulationColours[CurrentModulatorColour] = { YELLOW_100, YELLOW_200 };
    mModulationColours[OtherModulatorColour] = { PURPS_200, BLUE_300 };
    mModulationColours[BypassedModulatorColour] = { MONO_300, MONO_400 };

    // The highlight is reset once a preset finishes loading, because a loaded preset may no longer
    // connect the modulator that was highlighted.
    listenToMessage ("PRESET_LOAD_FINISHED");
}

QXVModulationManager::~QXVModulationManager() = default;

void QXVModulationManager::messageReceived (const QXVMessage* message)
{
    if (message != nullptr && message->identifier == "PRESET_LOAD_FINISHED")
        mHighlightState->resetToDefaultHighlight();
    // The base class still receives every message, including the one handled here.
    QXVMessageListener::messageReceived (message);
}

//==============================================================================
QXVParameter& QXVModulationManager::_parameter (int parameterIndex)
{
    // The id must name an existing parameter, because the returned pointer is dereferenced without
    // a check.
    return *getProcessorInterface()->getParameterManagerInterface()->getParameterForID (parameterIndex);
}

QXVProcessorNodeBase* QXVModulationManager::_nodeOf (const QXVParameter& parameter)
{
    // Returns the processor of the node that owns the parameter. Modulation settings are stored in
    // that node's state.
    return getProcessorInterface()->getAudioGraphManagerInterface()->getNodeProcessor (parameter.getParamInfo().nodeID);
}

int QXVModulationManager::_modulationChannel (const QXVParameter& parameter, int modulatorIndex) const
{
    // For example, a parameter whose modulation channel offset is 4 uses channel 6 for modulator
    // 2.
    return modulatorIndex + parameter.getParamInfo().modulationChannelOffset;
}

// Reads one setting, keyed by the parameter's identifier for that property type and modulator.
// When the parameter has no node, or the node state lacks the property, the fallback is returned.
juce::var QXVModulationManager::_getSetting (int parameterIndex, int modulatorIndex, int type, const juce::var& fallback)
{
    auto& parameter = _parameter (parameterIndex);
    auto* node = _nodeOf (parameter);
    if (node == nullptr)
        return fallback;
    const auto name = parameter.getParamInfo().getModIdentifier ((QXVParamInfo::ModulatorPropertyType) type, modulatorIndex);
    return node->getNodeState().getProperty (name, fallback);
}

void QXVModulationManager::_setSetting (int parameterIndex, int modulatorIndex, int type, const juce::var& value)
{
    auto& parameter = _parameter (parameterIndex);
    // When the parameter has no node, the write is dropped silently.
    if (auto* node = _nodeOf (parameter))
        node->getNodeState().setProperty (parameter.getParamInfo().getModIdentifier ((QXVParamInfo::ModulatorPropertyType) type, modulatorIndex),
                                          value, nullptr);
}

float QXVModulationManager::getModulationAmount (int parameterIndex, int modulatorIndex)
{
    return (float) (double) _getSetting (parameterIndex, modulatorIndex, QXVParamInfo::ModAmount, 0.0);
}

void QXVModulationManager::setModulationAmount (int parameterIndex, int modulatorIndex, float amount)
{
    _setSetting (parameterIndex, modulatorIndex, QXVParamInfo::ModAmount, (double) amount);
}

bool QXVModulationManager::isModulationBypassed (int parameterIndex, int modulatorIndex)
{
    return (bool) _getSetting (parameterIndex, modulatorIndex, QXVParamInfo::ModBypass, false);
}

bool QXVModulationManager::isModulationBiPolar (int parameterIndex, int modulatorIndex)
{
    return (bool) _getSetting (parameterIndex, modulatorIndex, QXVParamInfo::ModBiPolar, false);
}

void QXVModulationManager::setModulationBipolar (int parameterIndex, int modulatorIndex, bool isBipolar)
{
    _setSetting (parameterIndex, modulatorIndex, QXVParamInfo::ModBiPolar, isBipolar);
}

float QXVModulationManager::getDepthModulationRange (int parameterIndex, int modulatorIndex)
{
    return (float) (double) _getSetting (parameterIndex, modulatorIndex, QXVParamInfo::DepthModRange, 0.0);
}

//==============================================================================
void QXVModulationManager::createModulationConnection (int parameterIndex, int modulatorIndex, bool)
{
    auto& parameter = _parameter (parameterIndex);
    // Non-modulatable parameters are left unchanged. They get no analytics event, no connection
    // and no selection.
    if (! parameter.getParamInfo().isModulatable)
        return;

    auto* processor = getProcessorInterface();
    if (auto* analytics = processor->getAnalyticsManagerInterface())
        analytics->pushEditEvent (QXVCreationEditType::ModulationCreated);

    processor->getAudioGraphManagerInterface()->createAndAddConnection (MODULATOR_NODE, 0, parameter.getParamInfo().nodeID,
                                                                         _modulationChannel (parameter, modulatorIndex), false);

    // A quarter of the range upwards, or as much as is left above the value.
    const auto value = parameter.getValue();
    // The amount is 0.25 unless that would pass 1, in which case it is whatever is left above the
    // value. For example, a value of 0.5 gives 0.25, and a value of 0.9 gives 0.1.
    const auto amount = juce::jlimit (-1.0f, 1.0f, value + 0.25f > 1.0f ? 1.0f - value : 0.25f);
    setModulationAmount (parameterIndex, modulatorIndex, amount);

    parameter.sendModulatorConnectionChangedMessage (modulatorIndex);
    // The new connection's modulator becomes both selected and highlighted, and highlight
    // listeners are notified.
    mHighlightState->setSelectedModulator (modulatorIndex);
}

QXVModulationManager::RemovedConnection QXVModulationManager::removeModulationConnection (int parameterIndex, int modulatorIndex, bool)
{
    // The settings are captured before being reset below, so that the returned record can recreate
    // the connection.
    RemovedConnection removed;
    removed.valid = true;
    removed.parameterIndex = parameterIndex;
    removed.modulatorIndex = modulatorIndex;
    removed.amount = getModulationAmount (parameterIndex, modulatorIndex);
    removed.bypassed = isModulationBypassed (parameterIndex, modulatorIndex);
    removed.bipolar = isModulationBiPolar (parameterIndex, modulatorIndex);
    removed.remapSkew = (float) (double) _getSetting (parameterIndex, modulatorIndex, QXVParamInfo::ModRemapSkew, 0.0);

    // All four settings return to their defaults, so a later connection for the same pair starts
    // from scratch. The depth range is not reset here.
    _setSetting (parameterIndex, modulatorIndex, QXVParamInfo::ModAmount, 0.0);
    _setSetting (parameterIndex, modulatorIndex, QXVParamInfo::ModBypass, false);
    _setSetting (parameterIndex, modulatorIndex, QXVParamInfo::ModBiPolar, false);
    _setSetting (parameterIndex, modulatorIndex, QXVParamInfo::ModRemapSkew, 0.0);

    auto& parameter = _parameter (parameterIndex);
    const auto& info = parameter.getParamInfo();
    const auto channel = _modulationChannel (parameter, modulatorIndex);
    auto* graph = getProcessorInterface()->getAudioGraphManagerInterface();

    if (info.isModulatable && graph->destinationContainsAnyConnections (info.nodeID, channel))
    {
        std::tie (removed.depthModulatorIndex, removed.depthRange) = removeDepthModulationConnection (parameterIndex, -1, modulatorIndex, false);
        removed.depthRemoved = true;
    }

    graph->findAndRemoveConnection (MODULATOR_NODE, 0, info.nodeID, channel, false);
    parameter.sendModulatorConnectionChangedMessage (modulatorIndex);
    // The highlight is cleared only if this modulator held it. Listeners are notified in any case.
    mHighlightState->sanitizeModulationHighlightState (modulatorIndex);
    return removed;
}

void QXVModulationManager::createDepthModulationConnection (int parameterIndex, int modulatorIndex, int, bool, bool)
{
    auto* processor = getProcessorInterface();
    if (auto* analytics = processor->getAnalyticsManagerInterface())
        analytics->pushEditEvent (QXVCreationEditType::DepthModulationCreated);

    auto& parameter = _parameter (parameterIndex);
    processor->getAudioGraphManagerInterface()->createAndAddConnection (MODULATOR_NODE, 0, parameter.getParamInfo().nodeID,
                                                                         _modulationChannel (parameter, modulatorIndex), false);

    // The order matters here. The current amount is stored as the depth range before the amount is
    // zeroed, so nothing is lost. For example, an amount of 0.4 becomes a range of 0.4 and an
    // amount of 0.
    _setSetting (parameterIndex, modulatorIndex, QXVParamInfo::DepthModRange, (double) getModulationAmount (parameterIndex, modulatorIndex));
    setModulationAmount (parameterIndex, modulatorIndex, 0.0f);

    mHighlightState->setSelectedModulator (modulatorIndex);
    parameter.sendModulatorConnectionChangedMessage (modulatorIndex);
}

std::pair<int, float> QXVModulationManager::removeDepthModulationConnection (int parameterIndex, int depthModulatorIndex, int modulatorIndex, bool)
{
    const auto amount = getModulationAmount (parameterIndex, modulatorIndex);
    const auto range = getDepthModulationRange (parameterIndex, modulatorIndex);
    _setSetting (parameterIndex, modulatorIndex, QXVParamInfo::DepthModRange, 0.0);

    // For example, an amount of 0.5 with a range of 0.75 gives 1.0 after clamping. An amount of
    // -0.2 with a range of 0.5 keeps -0.2.
    setModulationAmount (parameterIndex, modulatorIndex, _foldDepthIntoAmount (amount, range));

    auto& parameter = _parameter (parameterIndex);
    getProcessorInterface()->getAudioGraphManagerInterface()->findAndRemoveConnection (
        MODULATOR_NODE, 0, parameter.getParamInfo().nodeID, _modulationChannel (parameter, modulatorIndex), false);
    parameter.sendModulatorConnectionChangedMessage (modulatorIndex);
    // This clears the highlight only when it belongs to the depth modulator. When called with -1
    // from removeModulationConnection, the highlight stays as it is, but listeners are still
    // notified.
    mHighlightState->sanitizeModulationHighlightState (depthModulatorIndex);
    return { depthModulatorIndex, range };
}

float QXVModulationManager::_foldDepthIntoAmount (float amount, float range)
{
    // The comparison is also true for -0.0, so a zero amount of either sign takes the range
    // unchanged.
    if (amount == 0.0f)
        return range;
    if (std::signbit (amount) != std::signbit (range))
        return amount;
    return juce::jlimit (-1.0f, 1.0f, amount + range);
}

bool QXVModulationManager::isNewModConnectionAcceptable (int parameterIndex, int modulatorIndex)
{
    auto& parameter = _parameter (parameterIndex);
    const auto& info = parameter.getParamInfo();
    auto* graph = getProcessorInterface()->getAudioGraphManagerInterface();

    // A connection is refused when it already exists, when the parameter's node already feeds the
    // modulator node (which would make a loop), when the parameter belongs to no node, or when no
    // modulator node exists.
    if (info.isModulatable && graph->connectionExists (MODULATOR_NODE, 0, info.nodeID, _modulationChannel (parameter, modulatorIndex)))
        return false;
    if (graph->sourceHasConnectionToDestination (info.nodeID, MODULATOR_NODE))
        return false;
    if (info.nodeID == -1)
        return false;

    auto* modulatorNode = graph->getNodeProcessor (MODULATOR_NODE);
    if (modulatorNode == nullptr)
        return false;

    // A modulator node inside a processor group counts only while it is the group's active slot.
    if (modulatorNode->mProcessorGroupIndex != 0)
        if (auto* group = graph->getProcessorGroup ((int) modulatorNode->mProcessorGroupIndex);
            group != nullptr && group->getActiveProcessorSlotNodeID() != modulatorNode->getNodeID())
            return false;
    return true;
}

void QXVModulationManager::sendConnectionBypassChangedMessage (int parameterIndex, int modulatorIndex)
{
    // The indices are captured by value, so each listener receives the pair that was changed.
    mListeners.callExcludingOnMessageThread (nullptr, [parameterIndex, modulatorIndex] (Listener& listener) {
        listener.connectionBypassStateChanged (parameterIndex, modulatorIndex);
    });
}
