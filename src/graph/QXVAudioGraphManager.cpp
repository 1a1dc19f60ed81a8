#include "QXVAudioGraphManager.h"
#include "QXVProcessorNodeBase.h"

QXVAudioGraphManager::QXVAudioGraphManager (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}
QXVAudioGraphManager::~QXVAudioGraphManager() = default;

QXVProcessorNodeBase* QXVAudioGraphManager::getNodeProcessor (int nodeId)
{
    if (! juce::isPositiveAndBelow (nodeId - 1, nodes.size()))
        return nullptr;
    return dynamic_cast<QXVProcessorNodeBase*> (nodes.getUnchecked (nodeId - 1)->getProcessor());
}

juce::Array<QXVProcessorNodeBase*> QXVAudioGraphManager::getNodeProcessors()
{
    juce::Array<QXVProcessorNodeBase*> result;
    for (auto* node : getNodes())
        if (auto* base = dynamic_cast<QXVProcessorNodeBase*> (node->getProcessor()))
            result.add (base);
    return result;
}

void QXVAudioGraphManager::setRebuildGraphOnChange (bool shouldRebuild)
{
    const int previous = rebuildSuspendCount;
    rebuildSuspendCount = juce::jmax (0, rebuildSuspendCount + (shouldRebuild ? -1 : 1));

    // Rebuilds requested while suspended were dropped: catch up once the last suspension ends.
    if (shouldRebuild && previous > 0 && rebuildSuspendCount == 0)
        rebuildGraph();
}

void QXVAudioGraphManager::createAndAddConnection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel, bool stereo)
{
    const auto connect = [this] (int srcNode, int srcChannel, int dstNode, int dstChannel) {
        _recordConnection ({ { (juce::uint32) srcNode, srcChannel }, { (juce::uint32) dstNode, dstChannel } });
    };

    connect (sourceNode, sourceChannel, destinationNode, destinationChannel);
    if (stereo)
        connect (sourceNode, sourceChannel + 1, destinationNode, destinationChannel + 1);

    _topologyChanged();
}

juce::ValueTree QXVAudioGraphManager::getConnectionsValueTree (juce::String name)
{
    juce::ValueTree tree (name);
    for (const auto& connection : getConnections())
    {
        juce::ValueTree child ("Connection");
        child.setProperty ("SourceNode", (int) connection.source.nodeID, nullptr);
        child.setProperty ("SourceChannel", connection.source.channel, nullptr);
        child.setProperty ("DestinationNode", (int) connection.destination.nodeID, nullptr);
        child.setProperty ("DestinationChannel", connection.destination.channel, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void QXVAudioGraphManager::rebuildGraph() { _topologyChanged(); }

void QXVAudioGraphManager::addGraphListener (GraphListener* listener) { mGraphListeners.add (listener); }
void QXVAudioGraphManager::removeGraphListener (GraphListener* listener) { mGraphListeners.remove (listener); }

void QXVAudioGraphManager::renderingSequenceRebuilt()
{
    mGraphListeners.callExcludingOnMessageThread (nullptr, [] (GraphListener& l) { l.renderingSequenceRebuilt(); }, true);
}
