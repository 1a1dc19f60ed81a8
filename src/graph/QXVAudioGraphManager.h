#pragma once

#include "AudioProcessorGraph.h"
#include "QXVAudioGraphManagerInterface.h"
#include "QXVNodeBaseDefines.h"
#include "QXVProcessorGroup.h"
#include "QXVProcessorGroupBank.h"
#include "frame/QXVProcessorAccess.h"
#include "frame/QXVSafeListenerList.h"
#include "parameters/QXVParameterNodeLookup.h"
#include <atomic>

// The program's processing graph with everything the rest of the program asks of it: connections
// kept in step with the node bases' channel records, node bypass, the connections tree, rebuild
// suspension, single-node preparation, the latency-change notice and graph listeners.
//
// Threads: everything here runs on the message thread except prepareNode and releaseNode, which a
// node may also call on the audio thread (they take only that node's processor lock), and the two
// latency flags, which are atomics.
class QXVAudioGraphManager : public Corvexa::AudioProcessorGraph,
                             public QXVAudioGraphManagerInterface,
                             public QXVParameterNodeLookup,
                             public QXVProcessorAccess
{
public:
    explicit QXVAudioGraphManager (QXVProcessorInterface* processorInterface);
    ~QXVAudioGraphManager() override;

    QXVProcessorNodeBase* getNodeProcessor (int nodeID) override;
    juce::Array<QXVProcessorNodeBase*> getNodeProcessors() override;
    void createAndAddConnection (int sourceNode, int sourceChannel, int destNode, int destChannel, bool stereo) override;
    void findAndRemoveConnection (int sourceNode, int sourceChannel, int destNode, int destChannel, bool stereo) override;
    bool connectionExists (int sourceNode, int sourceChannel, int destNode, int destChannel) override;
    bool sourceHasConnectionToDestination (int sourceNode, int destNode) override;
    bool destinationContainsAnyConnections (int nodeID, int channel) override;
    void removeAllConnectionsToDestination (int nodeID, int channel) override;
    int getSourceNodeToDestination (int nodeID, int channel) override;
    void setNodeBypassed (int nodeID, bool shouldBypass) override;
    void setNodeSuspended (int nodeID, bool shouldBeSuspended) override;
    bool getNodeBypassed (int nodeID) override;
    QXVProcessorGroup* getProcessorGroup (int index) override;
    QXVProcessorGroupBank* getProcessorGroupBank (int index) override;
    juce::ValueTree getConnectionsValueTree (juce::String typeName) override;
    void setConnectionsValueTree (juce::ValueTree tree) override;
    void setRebuildGraphOnChange (bool rebuildOnChange) override;
    void resetGraph() override;
    void prepareNode (int nodeID) override;
    void releaseNode (int nodeID) override;
    bool isGraphPrepared() override { return mIsGraphPrepared; }
    void rebuildGraph() override;
    void notifyLatencyChangeInGraphNode() override;
    bool didAnyNodeLatencyChanged() const override;
    void addGraphListener (GraphListener* listener) override;
    void removeGraphListener (GraphListener* listener) override;

    void prepareToPlay (double sampleRate, int estimatedSamplesPerBlock) override;

    // The nodes as the parameter manager reaches them.
    juce::ValueTree* findNodeState (int nodeID) override;
    const std::vector<QXVParameter*>* findNodeParameters (int nodeID) override;
    float getNodeModulationOffset (int nodeID, int slot) override;

    // The product's fixed topology: main input to the effect node's channels 0-1, side-chain to its
    // channels 2-3, the effect node to the output. Applied with rebuilding suspended.
    void connectDefaultGraph();
    // Whether the graph holds exactly the default connections.
    bool hasDefaultConnections() const;

    static inline const juce::Identifier CONNECTION_IDENTIFIER { "Connection" };
    static inline const juce::Identifier SOURCE_NODE_IDENTIFIER { "SourceNode" };
    static inline const juce::Identifier SOURCE_CHANNEL_IDENTIFIER { "SourceChannel" };
    static inline const juce::Identifier DESTINATION_NODE_IDENTIFIER { "DestinationNode" };
    static inline const juce::Identifier DESTINATION_CHANNEL_IDENTIFIER { "DestinationChannel" };

    // The graph's own flags: set by every rebuild and by node latency changes, read and cleared by
    // the block callback.
    std::atomic<bool>& mRenderingSequenceRebuilt = sequenceRebuilt;
    std::atomic<bool>& mNodeLatencyChanged = nodeLatencyChanged;

    // The host's play state seen in the previous block; the block callback keeps it.
    QXVPlaybackState mLastPlaybackState = QXVPlaybackStopped;

protected:
    void renderingSequenceRebuilt() override;

    void _addConnectionAndUpdateDestinationNode (const Connection& connection);
    void _removeConnectionAndUpdateDestinationNode (const Connection& connection);
    // Replaces the graph's connections by the tree's readable entries, as they stand.
    void _applyConnectionEntries (const juce::ValueTree& tree);

private:
    Node* _getNode (int nodeID) const noexcept;
    // Brings the graph's bypass flag, the node's flags and its preparation in line with shouldBypass.
    void _applyNodeBypass (int nodeID, bool shouldBypass);
    void _removeAllConnections();
    // Tells the node bases at both ends of a connection that it was added or removed.
    void _updateNodeRecords (const Connection& connection, QXVAddOrRemove action);
    static juce::String _channelToText (int nodeID, int channel, QXVInputOutput side);
    static int _textToChannel (int nodeID, const juce::String& text, QXVInputOutput side);

    juce::OwnedArray<QXVProcessorGroup> mProcessorGroups;
    juce::OwnedArray<QXVProcessorGroupBank> mProcessorGroupBanks;
    QXVSafeListenerList<GraphListener> mGraphListeners;
    bool mIsGraphPrepared = false;
};
