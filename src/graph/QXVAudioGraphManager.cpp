#include "QXVAudioGraphManager.h"
#include "QXVProcessorNodeBase.h"

QXVAudioGraphManager::QXVAudioGraphManager (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}
QXVAudioGraphManager::~QXVAudioGraphManager() = default;

QXVProcessorNodeBase* QXVAudioGraphManager::getNodeProcessor (int nodeId)
{
    const auto& nodes = getNodes();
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
    mRebuildSuspensionCount = juce::jmax (0, mRebuildSuspensionCount + (shouldRebuild ? -1 : 1));
}

void QXVAudioGraphManager::createAndAddConnection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel, bool stereo)
{
    addConnection ({ sourceNode, sourceChannel, destinationNode, destinationChannel });
    if (stereo)
        addConnection ({ sourceNode, sourceChannel + 1, destinationNode, destinationChannel + 1 });
}

juce::ValueTree QXVAudioGraphManager::getConnectionsValueTree (juce::String name)
{
    juce::ValueTree tree (name);
    for (const auto& connection : getConnections())
    {
        juce::ValueTree child ("Connection");
        child.setProperty ("SourceNode", connection.sourceNode, nullptr);
        child.setProperty ("SourceChannel", connection.sourceChannel, nullptr);
        child.setProperty ("DestinationNode", connection.destinationNode, nullptr);
        child.setProperty ("DestinationChannel", connection.destinationChannel, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void QXVAudioGraphManager::rebuildGraph() {}

void QXVAudioGraphManager::addGraphListener (GraphListener* listener) { mGraphListeners.add (listener); }
void QXVAudioGraphManager::removeGraphListener (GraphListener* listener) { mGraphListeners.remove (listener); }

void QXVAudioGraphManager::renderingSequenceBuilt()
{
    mNodeLatencyChanged = false;
    mRenderingSequenceRebuilt = true;
    mGraphListeners.callExcludingOnMessageThread (nullptr, [] (GraphListener& l) { l.renderingSequenceRebuilt(); }, true);
}
