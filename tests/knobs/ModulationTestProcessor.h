/*
 * Lets a test add modulation and depth-modulation links to the graph the controls query by filling
 * two sets, without building them in the real graph. ModulationTestProcessor wraps the graph
 * manager its base class returns and hands out the wrapper from its own override, so any code
 * asking the processor for its graph manager sees the wrapper. Queries check the sets first and
 * then fall through to the wrapped manager. Removals erase matching set entries and still forward
 * the call. The wrapped manager is held by reference and never owned.
 */
#pragma once

#include "toolkit/ToolkitTestProcessor.h"

#include "graph/QXVAudioGraphManagerInterface.h"

#include <set>
#include <utility>

// The real plug-in whose graph, as the controls see it, also holds modulation connections from
// the modulator node -1 (channel 0) to chosen input channels of a node, and depth modulations of
// chosen channels. Everything else goes to the real graph manager.
class FakeModulationGraph : public QXVAudioGraphManagerInterface
{
public:
    explicit FakeModulationGraph (QXVAudioGraphManagerInterface& real) : mReal (real) {}

    std::set<std::pair<int, int>> modulated;       // (node, channel) fed from node -1
    std::set<std::pair<int, int>> depthModulated;  // (node, channel) whose depth is modulated

    bool connectionExists (int sourceNode, int sourceChannel, int destNode, int destChannel) override
    {
        // A link from source -1 is answered from the set alone and the real graph is never asked;
        // only source channel 0 can match.
        if (sourceNode == -1)
            return sourceChannel == 0 && modulated.count ({ destNode, destChannel }) > 0;
        return mReal.connectionExists (sourceNode, sourceChannel, destNode, destChannel);
    }
    bool destinationContainsAnyConnections (int nodeID, int channel) override
    {
        // True when either side has an entry, so a fake depth link adds to the real graph's links
        // rather than hiding them.
        return depthModulated.count ({ nodeID, channel }) > 0 || mReal.destinationContainsAnyConnections (nodeID, channel);
    }

    QXVProcessorNodeBase* getNodeProcessor (int nodeID) override { return mReal.getNodeProcessor (nodeID); }
    juce::Array<QXVProcessorNodeBase*> getNodeProcessors() override { return mReal.getNodeProcessors(); }
    void createAndAddConnection (int a, int b, int c, int d, bool s) override { mReal.createAndAddConnection (a, b, c, d, s); }
    void findAndRemoveConnection (int a, int b, int c, int d, bool s) override
    {
        // The entry is erased by destination only, whatever the source channel, before the call is
        // forwarded.
        if (a == -1)
            modulated.erase ({ c, d });
        mReal.findAndRemoveConnection (a, b, c, d, s);
    }
    bool sourceHasConnectionToDestination (int a, int b) override { return mReal.sourceHasConnectionToDestination (a, b); }
    void removeAllConnectionsToDestination (int n, int c) override
    {
        // Clears the fake depth link as well as any real ones, so the destination reads as free
        // afterwards.
        depthModulated.erase ({ n, c });
        mReal.removeAllConnectionsToDestination (n, c);
    }
    int getSourceNodeToDestination (int n, int c) override { return mReal.getSourceNodeToDestination (n, c); }
    void setNodeBypassed (int n, bool b) override { mReal.setNodeBypassed (n, b); }
    bool getNodeBypassed (int n) override { return mReal.getNodeBypassed (n); }
    QXVProcessorGroup* getProcessorGroup (int i) override { return mReal.getProcessorGroup (i); }
    QXVProcessorGroupBank* getProcessorGroupBank (int i) override { return mReal.getProcessorGroupBank (i); }
    juce::ValueTree getConnectionsValueTree (juce::String t) override { return mReal.getConnectionsValueTree (t); }
    void setConnectionsValueTree (juce::ValueTree t) override { mReal.setConnectionsValueTree (t); }
    void setRebuildGraphOnChange (bool r) override { mReal.setRebuildGraphOnChange (r); }
    void resetGraph() override { mReal.resetGraph(); }
    void prepareNode (int n) override { mReal.prepareNode (n); }
    void releaseNode (int n) override { mReal.releaseNode (n); }
    bool isGraphPrepared() override { return mReal.isGraphPrepared(); }
    void rebuildGraph() override { mReal.rebuildGraph(); }
    void notifyLatencyChangeInGraphNode() override { mReal.notifyLatencyChangeInGraphNode(); }
    bool didAnyNodeLatencyChanged() const override { return mReal.didAnyNodeLatencyChanged(); }
    void addGraphListener (GraphListener* l) override { mReal.addGraphListener (l); }
    void removeGraphListener (GraphListener* l) override { mReal.removeGraphListener (l); }

private:
    QXVAudioGraphManagerInterface& mReal;
};

class ModulationTestProcessor : public ToolkitTestProcessor
{
public:
    // The base getter is named explicitly: during construction an unqualified call would already
    // dispatch to the override below and return the not yet constructed graph.
    ModulationTestProcessor() : graph (*ToolkitTestProcessor::getAudioGraphManagerInterface()) {}

    // Every caller that goes through the processor gets the wrapper, never the base manager
    // directly.
    QXVAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return &graph; }

    // Public so tests can fill its sets directly.
    FakeModulationGraph graph;
};
