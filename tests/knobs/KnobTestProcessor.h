/*
 * Wraps the real audio graph manager so a test can report extra connections without adding them to
 * the graph. The wrapper holds a set of exact four-part connections and a set of connected
 * destinations. connectionExists and destinationContainsAnyConnections answer true when either the
 * test's set or the real manager does, and every other call is passed straight to the real
 * manager. KnobTestProcessor owns one wrapper and returns it from the graph-manager getter, so
 * code asking that processor for its graph sees the test's additions. Tests change the public sets
 * directly; the sets are never cleared by the wrapper.
 */
#pragma once

#include "graph/QXVAudioGraphManagerInterface.h"
#include "toolkit/ToolkitTestProcessor.h"

#include <set>
#include <tuple>

namespace orbitone::test
{
// The real graph manager, except that it also reports the connections a test adds: this product's
// graph never holds a connection from a modulator (node -1), so modulation drawings need this.
class FakeModulationGraph : public QXVAudioGraphManagerInterface
{
public:
    // Holds a reference to the real manager, so that manager must outlive this object. Here it
    // belongs to the base part of the owning processor.
    explicit FakeModulationGraph (QXVAudioGraphManagerInterface& real) : mReal (real) {}

    using Connection = std::tuple<int, int, int, int>;
    std::set<Connection> connections;
    // Destination (node, channel) pairs reported as connected: a modulated modulation depth.
    std::set<std::pair<int, int>> connectedDestinations;

    bool connectionExists (int sourceNode, int sourceChannel, int destNode, int destChannel) override
    {
        // An exact match in the test's set is enough. Otherwise the real graph decides, so
        // connections the real graph holds are still reported.
        return connections.count ({ sourceNode, sourceChannel, destNode, destChannel }) > 0
               || mReal.connectionExists (sourceNode, sourceChannel, destNode, destChannel);
    }
    bool destinationContainsAnyConnections (int nodeID, int channel) override
    {
        // A (node, channel) pair in connectedDestinations counts as connected whatever the real
        // graph holds. Removing the pair makes the answer depend on the real graph alone.
        return connectedDestinations.count ({ nodeID, channel }) > 0 || mReal.destinationContainsAnyConnections (nodeID, channel);
    }

    QXVProcessorNodeBase* getNodeProcessor (int nodeID) override { return mReal.getNodeProcessor (nodeID); }
    juce::Array<QXVProcessorNodeBase*> getNodeProcessors() override { return mReal.getNodeProcessors(); }
    // Connection changes go only to the real graph. Neither test set is touched, so entries a test
    // added keep being reported after a remove.
    void createAndAddConnection (int a, int b, int c, int d, bool stereo) override { mReal.createAndAddConnection (a, b, c, d, stereo); }
    void findAndRemoveConnection (int a, int b, int c, int d, bool stereo) override { mReal.findAndRemoveConnection (a, b, c, d, stereo); }
    bool sourceHasConnectionToDestination (int source, int dest) override { return mReal.sourceHasConnectionToDestination (source, dest); }
    void removeAllConnectionsToDestination (int nodeID, int channel) override { mReal.removeAllConnectionsToDestination (nodeID, channel); }
    int getSourceNodeToDestination (int nodeID, int channel) override { return mReal.getSourceNodeToDestination (nodeID, channel); }
    void setNodeBypassed (int nodeID, bool bypass) override { mReal.setNodeBypassed (nodeID, bypass); }
    void setNodeSuspended (int nodeID, bool suspended) override { mReal.setNodeSuspended (nodeID, suspended); }
    bool getNodeBypassed (int nodeID) override { return mReal.getNodeBypassed (nodeID); }
    QXVProcessorGroup* getProcessorGroup (int index) override { return mReal.getProcessorGroup (index); }
    QXVProcessorGroupBank* getProcessorGroupBank (int index) override { return mReal.getProcessorGroupBank (index); }
    juce::ValueTree getConnectionsValueTree (juce::String typeName) override { return mReal.getConnectionsValueTree (typeName); }
    void setConnectionsValueTree (juce::ValueTree tree) override { mReal.setConnectionsValueTree (tree); }
    void setRebuildGraphOnChange (bool rebuild) override { mReal.setRebuildGraphOnChange (rebuild); }
    void resetGraph() override { mReal.resetGraph(); }
    void prepareNode (int nodeID) override { mReal.prepareNode (nodeID); }
    void releaseNode (int nodeID) override { mReal.releaseNode (nodeID); }
    bool isGraphPrepared() override { return mReal.isGraphPrepared(); }
    void rebuildGraph() override { mReal.rebuildGraph(); }
    void notifyLatencyChangeInGraphNode() override { mReal.notifyLatencyChangeInGraphNode(); }
    bool didAnyNodeLatencyChanged() const override { return mReal.didAnyNodeLatencyChanged(); }
    void addGraphListener (GraphListener* listener) override { mReal.addGraphListener (listener); }
    void removeGraphListener (GraphListener* listener) override { mReal.removeGraphListener (listener); }

private:
    // A reference, not a copy, so changes made through either path act on one graph.
    QXVAudioGraphManagerInterface& mReal;
};

// The real processor seen through the fake modulation graph; the controls under test get this
// interface, the managers keep the real one.
class KnobTestProcessor : public ToolkitTestProcessor
{
public:
    // The qualified call reaches the base's manager. Calling the unqualified getter would go
    // through the override below and return this member before it is built.
    KnobTestProcessor() : graph (*ToolkitTestProcessor::getAudioGraphManagerInterface()) {}

    // Overrides the base getter, so callers of this virtual on a KnobTestProcessor receive the
    // wrapper instead of the real manager.
    QXVAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return &graph; }

    FakeModulationGraph graph;
};
} // namespace orbitone::test
