#pragma once

#include <juce_data_structures/juce_data_structures.h>

class QXVProcessorNodeBase;
class QXVProcessorGroup;
class QXVProcessorGroupBank;

// Node lookup, connections, bypass, rebuild control and graph listeners. Node ids are 1 to 5;
// channels are 0-based, 4096 standing for a node's MIDI stream.
class QXVAudioGraphManagerInterface
{
public:
    class GraphListener
    {
    public:
        virtual ~GraphListener() = default;
        virtual void graphRebuilt() = 0;
    };

    virtual ~QXVAudioGraphManagerInterface() = default;

    virtual QXVProcessorNodeBase* getNodeProcessor (int nodeID) = 0;
    virtual juce::Array<QXVProcessorNodeBase*> getNodeProcessors() = 0;
    virtual void createAndAddConnection (int sourceNode, int sourceChannel, int destNode, int destChannel, bool stereo) = 0;
    virtual void findAndRemoveConnection (int sourceNode, int sourceChannel, int destNode, int destChannel, bool stereo) = 0;
    virtual bool connectionExists (int sourceNode, int sourceChannel, int destNode, int destChannel) = 0;
    virtual bool sourceHasConnectionToDestination (int sourceNode, int destNode) = 0;
    virtual bool destinationContainsAnyConnections (int nodeID, int channel) = 0;
    virtual void removeAllConnectionsToDestination (int nodeID, int channel) = 0;
    virtual int getSourceNodeToDestination (int nodeID, int channel) = 0;
    virtual void setNodeBypassed (int nodeID, bool shouldBypass) = 0;
    virtual bool getNodeBypassed (int nodeID) = 0;
    // Suspends a node's processing (rendered as silence, never called) from any thread; returns
    // once a block of the node in flight has ended.
    virtual void setNodeSuspended (int nodeID, bool shouldBeSuspended) = 0;
    virtual QXVProcessorGroup* getProcessorGroup (int index) = 0;
    virtual QXVProcessorGroupBank* getProcessorGroupBank (int index) = 0;
    virtual juce::ValueTree getConnectionsValueTree (juce::String typeName) = 0;
    virtual void setConnectionsValueTree (juce::ValueTree tree) = 0;
    virtual void setRebuildGraphOnChange (bool rebuildOnChange) = 0;
    virtual void resetGraph() = 0;
    virtual void prepareNode (int nodeID) = 0;
    virtual void releaseNode (int nodeID) = 0;
    virtual bool isGraphPrepared() = 0;
    virtual void rebuildGraph() = 0;
    virtual void notifyLatencyChangeInGraphNode() = 0;
    virtual bool didAnyNodeLatencyChanged() const = 0;
    virtual void addGraphListener (GraphListener* listener) = 0;
    virtual void removeGraphListener (GraphListener* listener) = 0;
};
