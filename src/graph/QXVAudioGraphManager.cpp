/*
 * Manages the product's node graph on top of Corvexa::AudioProcessorGraph. Node id n is element
 * n-1 of nodes. Each connection is checked, then mirrored into the source's outputs, the
 * destination's inputs and the connections array. QXVProcessorNodeBase processors get a channel
 * record for every add or remove, including refused ones. Bypass and suspension change flags under
 * the locks the render ops also take, while preparing and releasing a node stay outside the
 * callback lock. Connections are saved to and restored from a ValueTree by node and channel name.
 * A restore falls back to the fixed default wiring and reapplies each node's stored bypass, with
 * rebuilds held off by paired setRebuildGraphOnChange calls.
 */
#include "QXVAudioGraphManager.h"

#include "QXVNodeHandler_Parameters.h"
#include "QXVOrbitoneNodeDefines.h"
#include "QXVProcessorNodeBase.h"
#include "frame/QXVLogger.h"
#include "frame/QXVSharedDefines.h"

namespace
{
// Channel number that marks a connection end as MIDI rather than audio.
constexpr int MIDI_CHANNEL = Corvexa::AudioProcessorGraphDefines::MIDI_CHANNEL_INDEX;
// The only node whose channels are named through the effect's name maps instead of plain numbers.
constexpr int EFFECT_NODE_ID = 3;

// The product's six connections as (source node, source channel, destination node, destination channel).
constexpr int DEFAULT_CONNECTIONS[6][4] = { { 1, 0, 3, 0 }, { 1, 1, 3, 1 }, { 1, 2, 3, 2 }, { 1, 3, 3, 3 }, { 3, 0, 4, 0 }, { 3, 1, 4, 1 } };
} // namespace

QXVAudioGraphManager::QXVAudioGraphManager (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}

QXVAudioGraphManager::~QXVAudioGraphManager()
{
    mProcessorGroupBanks.clear (true);
    mProcessorGroups.clear (true);
}

//==============================================================================
Corvexa::AudioProcessorGraph::Node* QXVAudioGraphManager::_getNode (int nodeID) const noexcept
{
    // Example: with 5 nodes, id 5 maps to index 4, while ids 0, 6 or negative give nullptr.
    return juce::isPositiveAndBelow (nodeID - 1, nodes.size()) ? nodes.getUnchecked (nodeID - 1) : nullptr;
}

QXVProcessorNodeBase* QXVAudioGraphManager::getNodeProcessor (int nodeID)
{
    auto* node = _getNode (nodeID);
    // Also nullptr when the node's processor is not a QXVProcessorNodeBase.
    return node != nullptr ? dynamic_cast<QXVProcessorNodeBase*> (node->getProcessor()) : nullptr;
}

juce::ValueTree* QXVAudioGraphManager::findNodeState (int nodeID)
{
    auto* node = getNodeProcessor (nodeID);
    return node != nullptr ? &node->getNodeState() : nullptr;
}

const std::vector<QXVParameter*>* QXVAudioGraphManager::findNodeParameters (int nodeID)
{
    auto* node = getNodeProcessor (nodeID);
    return node != nullptr ? &node->getParameterHandler().mParameters : nullptr;
}

float QXVAudioGraphManager::getNodeModulationOffset (int nodeID, int slot)
{
    auto* node = getNodeProcessor (nodeID);
    if (node == nullptr)
        return 0.0f;
    auto& handler = node->getParameterHandler();
    // An unknown node or an out-of-range slot reads as 0. The relaxed load orders nothing beyond
    // the value itself.
    return juce::isPositiveAndBelow (slot, handler.getNumSlots()) ? handler.mModulationOffsets[(size_t) slot].load (std::memory_order_relaxed) : 0.0f;
}

juce::Array<QXVProcessorNodeBase*> QXVAudioGraphManager::getNodeProcessors()
{
    juce::Array<QXVProcessorNodeBase*> result;
    // Follows the order of nodes, that is by id, and skips processors that are not
    // QXVProcessorNodeBase.
    for (auto* node : nodes)
        if (auto* base = dynamic_cast<QXVProcessorNodeBase*> (node->getProcessor()))
            result.add (base);
    return result;
}

//==============================================================================
void QXVAudioGraphManager::_addConnectionAndUpdateDestinationNode (const Connection& c)
{
    auto* source = _getNode ((int) c.source.nodeID);
    auto* dest = _getNode ((int) c.destination.nodeID);

    const auto isRefused = [&] {
        // The checks run in order, and the first failing one refuses. Unknown ids and a node wired
        // to itself come first.
        if (source == nullptr || dest == nullptr || source == dest)
            return true;
        // MIDI connects only to MIDI. Example: a source on MIDI_CHANNEL with destination channel 0
        // is refused.
        if ((c.source.channel == MIDI_CHANNEL) != (c.destination.channel == MIDI_CHANNEL))
            return true;
        if (c.source.channel < 0 || c.destination.channel < 0)
            return true;

        auto* sourceProcessor = source->getProcessor();
        auto* destProcessor = dest->getProcessor();
        // An audio channel must exist on the processor. Example: with 2 output channels, source
        // channels 0 and 1 pass and 2 is refused.
        if (c.source.channel == MIDI_CHANNEL ? ! sourceProcessor->producesMidi()
                                             : c.source.channel >= sourceProcessor->getTotalNumOutputChannels())
            return true;
        if (c.destination.channel == MIDI_CHANNEL ? ! destProcessor->acceptsMidi()
                                                  : c.destination.channel >= destProcessor->getTotalNumInputChannels())
            return true;

        // An identical route already in the source's outputs is refused, so no route is ever
        // stored twice.
        for (const auto& output : source->outputs)
            if (output.otherNode == dest && output.thisChannel == c.source.channel && output.otherChannel == c.destination.channel)
                return true;
        return false;
    };

    if (! isRefused())
    {
        // Both nodes' lists and the connections array change together, followed by one topology
        // notification.
        source->outputs.add ({ dest, c.destination.channel, c.source.channel });
        dest->inputs.add ({ source, c.source.channel, c.destination.channel });
        connections.add (c);
        _topologyChanged();
    }

    // The records also keep refused connections: a modulator has no node, yet its destination
    // must know it is connected.
    _updateNodeRecords (c, QXVAdd);
}

void QXVAudioGraphManager::_removeConnectionAndUpdateDestinationNode (const Connection& c)
{
    auto* source = _getNode ((int) c.source.nodeID);
    auto* dest = _getNode ((int) c.destination.nodeID);

    if (source != nullptr && dest != nullptr)
    {
        const auto leadsToDest = [&] (const Node::Connection& output) {
            return output.otherNode == dest && output.otherChannel == c.destination.channel && output.thisChannel == c.source.channel;
        };
        // Only an existing route is removed. Since duplicates are refused on add, each removeIf
        // removes at most one entry.
        if (std::any_of (source->outputs.begin(), source->outputs.end(), leadsToDest))
        {
            source->outputs.removeIf (leadsToDest);
            dest->inputs.removeIf ([&] (const Node::Connection& input) {
                return input.otherNode == source && input.otherChannel == c.source.channel && input.thisChannel == c.destination.channel;
            });
            connections.removeFirstMatchingValue (c);
            _topologyChanged();
        }
    }

    // Runs whether or not a route existed, mirroring the add path, so records of connections
    // without a node are cleared too.
    _updateNodeRecords (c, QXVRemove);
}

void QXVAudioGraphManager::_updateNodeRecords (const Connection& c, QXVAddOrRemove action)
{
    // MIDI connections have no channel record.
    if (c.destination.channel == MIDI_CHANNEL)
        return;

    const int sourceID = (int) c.source.nodeID;
    const int destID = (int) c.destination.nodeID;
    // The source gets an output record naming the destination, and the destination an input record
    // naming the source. Either side is skipped when its processor is not a QXVProcessorNodeBase.
    if (auto* base = getNodeProcessor (sourceID))
        base->connectionChanged (QXVOutput, action, c.source.channel, { destID, c.destination.channel });
    if (auto* base = getNodeProcessor (destID))
        base->connectionChanged (QXVInput, action, c.destination.channel, { sourceID, c.source.channel });
}

void QXVAudioGraphManager::createAndAddConnection (int sourceNode, int sourceChannel, int destNode, int destChannel, bool stereo)
{
    _addConnectionAndUpdateDestinationNode ({ { (juce::uint32) sourceNode, sourceChannel }, { (juce::uint32) destNode, destChannel } });
    // Stereo adds the same route on channel + 1 at both ends. Example: (1, 0, 3, 0, true) adds
    // 1:0→3:0 and 1:1→3:1, and each half is checked on its own.
    if (stereo)
        _addConnectionAndUpdateDestinationNode (
            { { (juce::uint32) sourceNode, sourceChannel + 1 }, { (juce::uint32) destNode, destChannel + 1 } });
}

void QXVAudioGraphManager::findAndRemoveConnection (int sourceNode, int sourceChannel, int destNode, int destChannel, bool stereo)
{
    const auto removeMatching = [this] (int srcNode, int srcChannel, int dstNode, int dstChannel) {
        const Connection wanted { { (juce::uint32) srcNode, srcChannel }, { (juce::uint32) dstNode, dstChannel } };
        for (const auto& connection : getConnections())
            if (connection == wanted)
                _removeConnectionAndUpdateDestinationNode (connection);
    };

    removeMatching (sourceNode, sourceChannel, destNode, destChannel);
    if (stereo)
        removeMatching (sourceNode, sourceChannel + 1, destNode, destChannel + 1);
}

bool QXVAudioGraphManager::connectionExists (int sourceNode, int sourceChannel, int destNode, int destChannel)
{
    // Sees only accepted connections; a refused one held only in node records is not found here.
    return connections.contains ({ { (juce::uint32) sourceNode, sourceChannel }, { (juce::uint32) destNode, destChannel } });
}

bool QXVAudioGraphManager::sourceHasConnectionToDestination (int sourceNode, int destNode)
{
    auto* source = _getNode (sourceNode);
    auto* dest = _getNode (destNode);
    if (source == nullptr || dest == nullptr)
        return false;
    // True for a route on any channel pair.
    return std::any_of (source->outputs.begin(), source->outputs.end(), [dest] (const Node::Connection& c) { return c.otherNode == dest; });
}

bool QXVAudioGraphManager::destinationContainsAnyConnections (int nodeID, int channel)
{
    auto* base = getNodeProcessor (nodeID);
    // Reads the destination's input record, which also counts connections the graph refused.
    return base != nullptr && base->getChannelDetails (QXVInput, channel).connected;
}

void QXVAudioGraphManager::removeAllConnectionsToDestination (int nodeID, int channel)
{
    for (const auto& connection : getConnections())
        if ((int) connection.destination.nodeID == nodeID && connection.destination.channel == channel)
            _removeConnectionAndUpdateDestinationNode (connection);
}

int QXVAudioGraphManager::getSourceNodeToDestination (int nodeID, int channel)
{
    // The first matching connection wins; -1 when the channel has none.
    for (const auto& connection : getConnections())
        if ((int) connection.destination.nodeID == nodeID && connection.destination.channel == channel)
            return (int) connection.source.nodeID;
    return -1;
}

//==============================================================================
void QXVAudioGraphManager::setNodeSuspended (int nodeID, bool shouldBeSuspended)
{
    auto* node = _getNode (nodeID);
    // An unknown id is ignored.
    if (node == nullptr)
        return;

    // The render op reads the flag under the same lock, before it calls the node.
    const juce::ScopedLock lock (node->processorLock);
    node->suspended.store (shouldBeSuspended, std::memory_order_relaxed);
}

void QXVAudioGraphManager::setNodeBypassed (int nodeID, bool shouldBypass)
{
    auto* node = _getNode (nodeID);
    auto* base = getNodeProcessor (nodeID);
    if (node == nullptr || base == nullptr)
        return;

    // The state is written first, so a saved state and getNodeBypassed reflect the request even
    // when no change is applied.
    base->getNodeState().setProperty (QXVNodeBasePropertyIdentifiers[0], shouldBypass, nullptr);
    _applyNodeBypass (nodeID, shouldBypass);
}

void QXVAudioGraphManager::_applyNodeBypass (int nodeID, bool shouldBypass)
{
    auto* node = _getNode (nodeID);
    auto* base = getNodeProcessor (nodeID);
    if (node == nullptr || base == nullptr)
        return;

    auto* bypassParameter = node->getProcessor()->getBypassParameter();
    // Nothing to do when the node's effective bypass already matches.
    if (node->isEffectivelyBypassed() == shouldBypass)
        return;

    // Preparing allocates and releasing frees: neither happens under the callback lock, which the
    // audio thread needs for every block. An un-bypassed node is prepared before the audio thread
    // can render it; a bypassed one is released after the audio thread stopped rendering it.
    if (! shouldBypass && mIsGraphPrepared && ! base->mIsNodePrepared)
        prepareNode (nodeID);

    {
        // All flags change under the callback lock, so a block never sees some of them set and
        // others not.
        const juce::ScopedLock lock (getCallbackLock());
        if (bypassParameter != nullptr)
            bypassParameter->setValue (shouldBypass ? 1.0f : 0.0f);
        base->mIsBypassed = shouldBypass;
        base->mUnbypassPending = ! shouldBypass;
        node->bypassed = shouldBypass;
    }

    // Listeners are told outside the lock.
    if (bypassParameter != nullptr)
        bypassParameter->sendValueChangedMessageToListeners (shouldBypass ? 1.0f : 0.0f);

    if (shouldBypass && mIsGraphPrepared && base->mIsNodePrepared)
        releaseNode (nodeID);
}

bool QXVAudioGraphManager::getNodeBypassed (int nodeID)
{
    auto* base = getNodeProcessor (nodeID);
    return base != nullptr && (bool) base->getNodeState().getProperty (QXVNodeBasePropertyIdentifiers[0], false);
}

QXVProcessorGroup* QXVAudioGraphManager::getProcessorGroup (int index) { return mProcessorGroups[index]; }
QXVProcessorGroupBank* QXVAudioGraphManager::getProcessorGroupBank (int index) { return mProcessorGroupBanks[index]; }

//==============================================================================
void QXVAudioGraphManager::prepareNode (int nodeID)
{
    auto* node = _getNode (nodeID);
    if (node == nullptr)
        return;

    // The node's lock keeps its render op from running mid-prepare; isPrepared makes a repeat call
    // do nothing.
    const juce::ScopedLock lock (node->processorLock);
    if (node->isPrepared)
        return;

    node->setParentGraph (this);
    auto* processor = node->getProcessor();
    // Single precision, matching the float render sequence; rate and block size are the graph's.
    processor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    processor->setRateAndBufferSizeDetails (getSampleRate(), getBlockSize());
    processor->prepareToPlay (getSampleRate(), getBlockSize());
    node->isPrepared = true;
}

void QXVAudioGraphManager::releaseNode (int nodeID)
{
    auto* node = _getNode (nodeID);
    if (node == nullptr)
        return;

    const juce::ScopedLock lock (node->processorLock);
    if (! node->isPrepared)
        return;

    // The node is marked unprepared before its resources go, under the same lock its render op
    // takes.
    node->isPrepared = false;
    node->getProcessor()->releaseResources();
}

void QXVAudioGraphManager::setRebuildGraphOnChange (bool rebuildOnChange)
{
    // Calls nest: any count other than 0 suspends, so every false must be balanced by one true.
    rebuildSuspendCount += rebuildOnChange ? 1 : -1;
    _topologyChanged();
}

void QXVAudioGraphManager::rebuildGraph() { _topologyChanged(); }

void QXVAudioGraphManager::resetGraph() { reset(); }

// Only sets the flag; nothing shown here resets it.
void QXVAudioGraphManager::notifyLatencyChangeInGraphNode() { nodeLatencyChanged.exchange (true); }

bool QXVAudioGraphManager::didAnyNodeLatencyChanged() const { return nodeLatencyChanged.load(); }

void QXVAudioGraphManager::prepareToPlay (double sampleRate, int estimatedSamplesPerBlock)
{
    Corvexa::AudioProcessorGraph::prepareToPlay (sampleRate, estimatedSamplesPerBlock);
    // Set after the base graph is prepared; _applyNodeBypass checks it before preparing or
    // releasing single nodes.
    mIsGraphPrepared = true;
}

//==============================================================================
void QXVAudioGraphManager::addGraphListener (GraphListener* listener) { mGraphListeners.add (listener); }
void QXVAudioGraphManager::removeGraphListener (GraphListener* listener) { mGraphListeners.remove (listener); }

void QXVAudioGraphManager::renderingSequenceRebuilt()
{
    mGraphListeners.callExcludingOnMessageThread (nullptr, [] (GraphListener& listener) { listener.graphRebuilt(); }, true);
}

//==============================================================================
juce::String QXVAudioGraphManager::_channelToText (int nodeID, int channel, QXVInputOutput side)
{
    if (nodeID == EFFECT_NODE_ID)
    {
        // Unknown channels on the effect node read as "ERROR", and so does any id outside 1 to 5.
        const auto& names = side == QXVOutput ? QXVOrbitoneNodeInfo::OutputIDToNameMap : QXVOrbitoneNodeInfo::InputIDToNameMap;
        const auto found = names.find (channel);
        return found != names.end() ? found->second : juce::String ("ERROR");
    }
    if (nodeID >= 1 && nodeID <= 5)
        return juce::String (channel);
    return "ERROR";
}

int QXVAudioGraphManager::_textToChannel (int nodeID, const juce::String& text, QXVInputOutput side)
{
    if (nodeID == EFFECT_NODE_ID)
    {
        const auto& ids = side == QXVOutput ? QXVOrbitoneNodeInfo::OutputNameToIDMap : QXVOrbitoneNodeInfo::InputNameToIDMap;
        const auto found = ids.find (text);
        // An unknown name gives -1, which _applyConnectionEntries skips.
        return found != ids.end() ? found->second : -1;
    }
    // The leading decimal integer; a text without one reads as 0.
    return text.getIntValue();
}

juce::ValueTree QXVAudioGraphManager::getConnectionsValueTree (juce::String typeName)
{
    // One child per connection in getConnections order, with nodes and channels stored as names.
    juce::ValueTree tree { juce::Identifier (typeName) };
    for (const auto& connection : getConnections())
    {
        const int sourceID = (int) connection.source.nodeID;
        const int destID = (int) connection.destination.nodeID;

        juce::ValueTree child (CONNECTION_IDENTIFIER);
        child.setProperty (SOURCE_NODE_IDENTIFIER, QXVNodeBaseDefines::getNodeName (sourceID), nullptr);
        child.setProperty (SOURCE_CHANNEL_IDENTIFIER, _channelToText (sourceID, connection.source.channel, QXVOutput), nullptr);
        child.setProperty (DESTINATION_NODE_IDENTIFIER, QXVNodeBaseDefines::getNodeName (destID), nullptr);
        child.setProperty (DESTINATION_CHANNEL_IDENTIFIER, _channelToText (destID, connection.destination.channel, QXVInput), nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void QXVAudioGraphManager::_removeAllConnections()
{
    // Each removal also updates the node records.
    for (const auto& connection : getConnections())
        _removeConnectionAndUpdateDestinationNode (connection);
}

void QXVAudioGraphManager::_applyConnectionEntries (const juce::ValueTree& tree)
{
    // Restoring replaces all connections rather than merging with them.
    _removeAllConnections();

    for (const auto& child : tree)
    {
        if (! child.hasType (CONNECTION_IDENTIFIER))
            continue;

        const auto sourceName = child.getProperty (SOURCE_NODE_IDENTIFIER).toString();
        const auto destName = child.getProperty (DESTINATION_NODE_IDENTIFIER).toString();
        const int destID = QXVNodeDefines::getNodeID (destName);
        const int sourceID = QXVNodeDefines::getNodeID (sourceName);
        // Entries whose node names have no id are skipped.
        if (destID == -1 || sourceID == -1)
            continue;

        const int sourceChannel = _textToChannel (sourceID, child.getProperty (SOURCE_CHANNEL_IDENTIFIER).toString(), QXVOutput);
        const int destChannel = _textToChannel (destID, child.getProperty (DESTINATION_CHANNEL_IDENTIFIER).toString(), QXVInput);
        if (sourceChannel == -1 || destChannel == -1)
            continue;

        // Mono, since the tree holds one child per channel.
        createAndAddConnection (sourceID, sourceChannel, destID, destChannel, false);
    }
}

void QXVAudioGraphManager::setConnectionsValueTree (juce::ValueTree tree)
{
    // Holds rebuilds while many connections change; the matching true comes at the end.
    setRebuildGraphOnChange (false);
    _applyConnectionEntries (tree);

    // The product's topology is fixed. A state without connections, or with others, would leave the
    // plug-in silent or mis-wired, and the host would save it that way: bring the defaults back.
    if (! hasDefaultConnections())
    {
        QXVLogger::writeToLogStatic ("The restored connections (" + juce::String (tree.getNumChildren())
                                         + " entries) differ from the product's fixed graph; the default connections are restored.",
                                     QXVLogLevel::WARN_LEVEL);
        _removeAllConnections();
        connectDefaultGraph();
    }

    // The graph follows each node's stored bypass. A state without the property is left without it,
    // so restoring a state and saving it again gives the same state.
    for (auto* base : getNodeProcessors())
        _applyNodeBypass (base->getNodeID(), getNodeBypassed (base->getNodeID()));

    setRebuildGraphOnChange (true);
}

void QXVAudioGraphManager::connectDefaultGraph()
{
    // Inside setConnectionsValueTree this pair nests within the outer one, so no rebuild happens
    // before that outer true.
    setRebuildGraphOnChange (false);
    // The three stereo calls add the six DEFAULT_CONNECTIONS in table order: 1:0→3:0, 1:1→3:1,
    // 1:2→3:2, 1:3→3:3, 3:0→4:0 and 3:1→4:1.
    createAndAddConnection (1, 0, 3, 0, true);
    createAndAddConnection (1, 2, 3, 2, true);
    createAndAddConnection (3, 0, 4, 0, true);
    setRebuildGraphOnChange (true);
}

bool QXVAudioGraphManager::hasDefaultConnections() const
{
    const auto current = getConnections();
    // Compares position by position, so the same six connections in another order do not count as
    // the default.
    if (current.size() != std::size (DEFAULT_CONNECTIONS))
        return false;

    for (size_t i = 0; i < current.size(); ++i)
    {
        const auto& expected = DEFAULT_CONNECTIONS[i];
        const Connection wanted { { (juce::uint32) expected[0], expected[1] }, { (juce::uint32) expected[2], expected[3] } };
        if (current[i] != wanted)
            return false;
    }
    return true;
}
