// The graph manager on the product's five-node graph: connections and the node-base records,
// bypass, rebuild suspension, listeners and the connections tree.
#include "support/AllocationTrap.h"
#include "support/QueuedMessages.h"
#include "support/TestEnvironment.h"

#include "engine/QXVOrbitoneNode.h"
#include "processor/OrbitoneAudioProcessor.h"
#include "graph/QXVAudioGraphManager.h"
#include "graph/QXVProcessorNodeBase.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
using IO = Corvexa::AudioProcessorGraph::AudioGraphIOProcessor;

// An effect node that notes whether another thread could take the graph's callback lock while
// the node was being prepared.
class LockProbingNode : public QXVOrbitoneNode
{
public:
    LockProbingNode() : QXVOrbitoneNode (3, nullptr) {}

    // The lock is probed from a second thread because a CriticalSection can be re-entered by the
    // thread that holds it. A tryEnter on this thread would succeed even while the lock is held.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override
    {
        if (graphLock != nullptr)
        {
            bool free = false;
            std::thread other ([&] {
                free = graphLock->tryEnter();
                if (free)
                    graphLock->exit();
            });
            // Joining before the push_back makes sure the lambda has written free, which it
            // captures by reference.
            other.join();
            // One entry is pushed for each preparation made while graphLock is set. The bypass
            // test expects exactly one, and it must be true.
            preparedWithLockFree.push_back (free);
        }
        QXVOrbitoneNode::prepareToPlay (sampleRate, maximumBlockSize);
    }

    // Stays null until a test points it at the graph's callback lock, so preparations before that
    // record nothing.
    const juce::CriticalSection* graphLock = nullptr;
    std::vector<bool> preparedWithLockFree;
};

// A manager with the product's nodes and no connections; it exposes the raw tree reader.
class TestManager : public QXVAudioGraphManager
{
public:
    // The five nodes get ids 1 to 5 in this order. probe() and graphBypassed() rely on the effect
    // being the third node added.
    TestManager() : QXVAudioGraphManager (nullptr)
    {
        setPlayConfigDetails (4, 2, 48000.0, 64);
        addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
        addNode (std::make_unique<IO> (IO::midiInputNode), { 2 });
        addNode (std::make_unique<LockProbingNode>(), { 3 });
        addNode (std::make_unique<IO> (IO::audioOutputNode), { 4 });
        addNode (std::make_unique<IO> (IO::midiOutputNode), { 5 });
    }

    using QXVAudioGraphManager::_applyConnectionEntries;
    // Appends straight to the connection list, skipping every check in createAndAddConnection.
    // This builds states the manager would refuse, such as a source node 7.
    void addUncheckedConnection (const Connection& connection) { connections.add (connection); }
    // Reads the bypassed flag on the graph's node at position 2, which is the effect with id 3.
    // This is the graph-side flag, not the node base's own.
    bool graphBypassed() const
    {
        auto* node = getNode (2);
        return node != nullptr && node->bypassed.load();
    }
    // The cast holds because the third node the constructor added is the LockProbingNode.
    LockProbingNode& probe() { return *dynamic_cast<LockProbingNode*> (getNodes().getUnchecked (2)->getProcessor()); }

    // getNodeProcessor takes the node id, 3, not the position used by probe().
    QXVProcessorNodeBase& effect() { return *getNodeProcessor (3); }
    // Gives the effect's record of sources for one input channel as node and channel pairs.
    // Duplicates stay as separate entries.
    std::vector<QXVNodeAndChannel> inputRecord (int channel) { return effect().getChannelDetails (QXVInput, channel).connections; }
    // Reads and clears the rebuilt flag, so the result is 0 or 1 however many rebuilds happened
    // since the last call.
    int rebuilds() { return (int) mRenderingSequenceRebuilt.exchange (false); }
};

struct CountingListener : QXVAudioGraphManagerInterface::GraphListener
{
    void graphRebuilt() override { ++calls; }
    int calls = 0;
};

// Builds a Connections tree with one Connection child per row, every property a string, in the
// shape getConnectionsValueTree writes.
juce::ValueTree connectionsTree (std::initializer_list<std::array<const char*, 4>> rows)
{
    juce::ValueTree tree ("Connections");
    for (const auto& row : rows)
    {
        juce::ValueTree child ("Connection");
        child.setProperty ("SourceNode", row[0], nullptr);
        child.setProperty ("SourceChannel", row[1], nullptr);
        child.setProperty ("DestinationNode", row[2], nullptr);
        child.setProperty ("DestinationChannel", row[3], nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

using Row = std::array<juce::String, 4>;
// Flattens the children into rows of their four properties as strings, in child order, so whole
// trees compare with one EXPECT_EQ.
std::vector<Row> rowsOf (const juce::ValueTree& tree)
{
    std::vector<Row> rows;
    for (const auto& child : tree)
        rows.push_back ({ child["SourceNode"].toString(), child["SourceChannel"].toString(), child["DestinationNode"].toString(),
                          child["DestinationChannel"].toString() });
    return rows;
}

// The six connections connectDefaultGraph makes, as written. Effect channels appear by name, while
// the channels of the input and output nodes appear by number.
const std::vector<Row> defaultRows { { "AudioInputNode", "0", "QXVOrbitoneNode_Main", "AudioIn0" },
                                     { "AudioInputNode", "1", "QXVOrbitoneNode_Main", "AudioIn1" },
                                     { "AudioInputNode", "2", "QXVOrbitoneNode_Main", "SidechainIn0" },
                                     { "AudioInputNode", "3", "QXVOrbitoneNode_Main", "SidechainIn1" },
                                     { "QXVOrbitoneNode_Main", "AudioOut0", "AudioOutputNode", "0" },
                                     { "QXVOrbitoneNode_Main", "AudioOut1", "AudioOutputNode", "1" } };
} // namespace

TEST (GraphManager, ConnectionsKeepTheNodeRecordsInStep)
{
    TestManager graph;

    // With true the pair 1/1 to 3/1 is added as well. That gives two graph connections and one
    // record on each of the effect's first two inputs.
    graph.createAndAddConnection (1, 0, 3, 0, true);
    EXPECT_EQ (graph.getConnections().size(), 2u);
    EXPECT_EQ (graph.inputRecord (0), (std::vector<QXVNodeAndChannel> { { 1, 0 } }));
    EXPECT_EQ (graph.inputRecord (1), (std::vector<QXVNodeAndChannel> { { 1, 1 } }));
    EXPECT_FALSE (graph.effect().getChannelDetails (QXVOutput, 0).connected) << "the input node is no node base";
    EXPECT_TRUE (graph.sourceHasConnectionToDestination (1, 3));
    EXPECT_FALSE (graph.sourceHasConnectionToDestination (3, 1));
    // Node 9 does not exist, so the query is false rather than failing.
    EXPECT_FALSE (graph.sourceHasConnectionToDestination (9, 3));

    // The same connection again: one graph connection, two records; one removal takes one of each.
    graph.createAndAddConnection (1, 0, 3, 0, false);
    EXPECT_EQ (graph.getConnections().size(), 2u);
    EXPECT_EQ (graph.inputRecord (0).size(), 2u);
    graph.findAndRemoveConnection (1, 0, 3, 0, false);
    EXPECT_FALSE (graph.connectionExists (1, 0, 3, 0));
    // The second record of the duplicate remains. destinationContainsAnyConnections reads the
    // records, so it reports true even though the graph connection is gone.
    EXPECT_TRUE (graph.destinationContainsAnyConnections (3, 0));

    // A modulator (node -1) is refused by the graph but recorded at its destination.
    graph.createAndAddConnection (-1, 0, 3, 2, false);
    EXPECT_FALSE (graph.connectionExists (-1, 0, 3, 2));
    EXPECT_EQ (graph.getSourceNodeToDestination (3, 2), -1);
    EXPECT_TRUE (graph.destinationContainsAnyConnections (3, 2));
    graph.findAndRemoveConnection (-1, 0, 3, 2, false);
    EXPECT_TRUE (graph.destinationContainsAnyConnections (3, 2)) << "no graph connection, so nothing is removed";

    // MIDI connections change no record.
    graph.createAndAddConnection (2, 4096, 3, 4096, false);
    EXPECT_TRUE (graph.connectionExists (2, 4096, 3, 4096));
    EXPECT_EQ (graph.effect().getNumChannelDetails (QXVInput), 4);

    graph.createAndAddConnection (3, 0, 4, 0, true);
    // The true flag also connected 3/1 to 4/1, which marks the effect's output 1 as connected.
    EXPECT_TRUE (graph.effect().getChannelDetails (QXVOutput, 1).connected);
    EXPECT_EQ (graph.getSourceNodeToDestination (4, 1), 3);
    // Only the connection into output channel 1 goes, together with the effect's output record for
    // that channel. The channel 0 connection stays.
    graph.removeAllConnectionsToDestination (4, 1);
    EXPECT_FALSE (graph.connectionExists (3, 1, 4, 1));
    EXPECT_FALSE (graph.effect().getChannelDetails (QXVOutput, 1).connected);
    EXPECT_TRUE (graph.connectionExists (3, 0, 4, 0));

    // The manager holds no processor groups here, so index 0 and index -1 both give null.
    EXPECT_EQ (graph.getProcessorGroup (0), nullptr);
    EXPECT_EQ (graph.getProcessorGroupBank (0), nullptr);
    EXPECT_EQ (graph.getProcessorGroup (-1), nullptr);
}

TEST (GraphManager, RefusesConnectionsTheNodesCannotCarry)
{
    struct Case
    {
        const char* name;
        int source, sourceChannel, dest, destChannel;
    };
    // Ids 0 and 6 lie outside the five nodes. The effect has two outputs and four inputs, so
    // source channel 2 and destination channel 4 are out of range.
    const Case cases[] = {
        { "unknown source node", 0, 0, 3, 0 },     { "unknown destination node", 1, 0, 6, 0 },
        { "same node", 3, 0, 3, 1 },               { "MIDI into audio", 2, 4096, 3, 0 },
        { "negative channel", 1, -1, 3, 0 },       { "source channel beyond its outputs", 3, 2, 4, 0 },
        { "destination beyond its inputs", 1, 0, 3, 4 }, { "MIDI out of a node without MIDI", 1, 4096, 3, 4096 },
    };
    // A fresh manager for each case keeps one accepted connection from hiding a refusal in another
    // case.
    for (const auto& c : cases)
    {
        TestManager graph;
        graph.createAndAddConnection (c.source, c.sourceChannel, c.dest, c.destChannel, false);
        EXPECT_FALSE (graph.connectionExists (c.source, c.sourceChannel, c.dest, c.destChannel)) << c.name;
        EXPECT_TRUE (graph.getConnections().empty()) << c.name;
    }
}

TEST (GraphManager, RebuildsWaitForTheLastResumeAndListenersHearLater)
{
    TestManager graph;
    CountingListener listener, removed;
    graph.addGraphListener (&listener);
    // The same listener is added twice and a null is added too. The final count shows the listener
    // is held once and the null is ignored.
    graph.addGraphListener (&listener);
    graph.addGraphListener (nullptr);
    graph.addGraphListener (&removed);
    graph.connectDefaultGraph();
    EXPECT_EQ (graph.rebuilds(), 0) << "nothing rebuilds before the first preparation";

    graph.prepareToPlay (48000.0, 64);
    EXPECT_TRUE (graph.isGraphPrepared());
    // Preparing rebuilds the sequence that connectDefaultGraph only described.
    EXPECT_EQ (graph.rebuilds(), 1);
    graph.releaseResources();
    EXPECT_TRUE (graph.isGraphPrepared()) << "stays true for the manager's life";
    graph.prepareToPlay (48000.0, 64);
    // Discards the flag from the second preparation so the suspension checks start clean.
    graph.rebuilds();

    graph.setRebuildGraphOnChange (false);
    graph.setRebuildGraphOnChange (false);
    graph.createAndAddConnection (1, 0, 4, 0, false);
    graph.setRebuildGraphOnChange (true);
    EXPECT_EQ (graph.rebuilds(), 0);
    graph.setRebuildGraphOnChange (true);
    EXPECT_EQ (graph.rebuilds(), 1) << "the last resume rebuilds at once on the message thread";

    graph.setRebuildGraphOnChange (true);
    graph.rebuildGraph();
    EXPECT_EQ (graph.rebuilds(), 0) << "an unbalanced resume suspends too";
    // This call brings the suspension count back to balance, and that rebuilds at once.
    graph.setRebuildGraphOnChange (false);
    EXPECT_EQ (graph.rebuilds(), 1);

    graph.removeGraphListener (&removed);
    // Four rebuilds are expected: two preparations, the last resume and the rebalancing call. The
    // rebuildGraph made while suspended does not count.
    EXPECT_TRUE (orbitone::test::waitUntil ([&] { return listener.calls == 4; }, 20000));
    // Flushes every queued message, so the count check below cannot pass just because a late
    // notification had not yet arrived.
    ASSERT_TRUE (orbitone::test::deliverEverythingQueued());
    EXPECT_EQ (listener.calls, 4) << "listed once";
    EXPECT_EQ (removed.calls, 0) << "queued notifications skip a removed listener";
    graph.removeGraphListener (&listener);
}

TEST (GraphManager, BypassFollowsTheNodePropertyAndPreparesOutsideTheCallbackLock)
{
    TestManager graph;
    graph.connectDefaultGraph();
    auto& node = graph.effect();

    // Before any preparation only the flags change.
    graph.setNodeBypassed (3, true);
    EXPECT_TRUE (graph.getNodeBypassed (3));
    EXPECT_TRUE (node.mIsBypassed);
    // Un-bypassing before any preparation does not prepare the node. It only leaves
    // mUnbypassPending set.
    graph.setNodeBypassed (3, false);
    EXPECT_FALSE (node.mIsNodePrepared);
    EXPECT_TRUE (node.mUnbypassPending);

    graph.prepareToPlay (48000.0, 64);
    ASSERT_TRUE (node.mIsNodePrepared);
    // Once prepared, a bypass releases the node, clears the pending un-bypass and sets the graph
    // node's flag.
    graph.setNodeBypassed (3, true);
    EXPECT_FALSE (node.mIsNodePrepared) << "a bypassed node gives its resources up";
    EXPECT_FALSE (node.mUnbypassPending);
    EXPECT_TRUE (graph.graphBypassed());

    node.mIsNodePrepared = true; // a second bypass must not release again
    graph.setNodeBypassed (3, true);
    EXPECT_TRUE (node.mIsNodePrepared);
    node.mIsNodePrepared = false;

    // Un-bypassing prepares the node while the audio thread can still take the callback lock.
    graph.probe().graphLock = &graph.getCallbackLock();
    graph.setNodeBypassed (3, false);
    EXPECT_EQ (graph.probe().preparedWithLockFree, std::vector<bool> { true });
    EXPECT_TRUE (node.mIsNodePrepared);
    EXPECT_FALSE (graph.getNodeBypassed (3));
    // mUnbypassPending is set again after the un-bypass, as it was before preparation.
    EXPECT_TRUE (node.mUnbypassPending);
    EXPECT_FALSE (graph.graphBypassed());
}

//==============================================================================
TEST (ConnectionsTree, DefaultGraphIsWrittenAsTheSixNamedConnectionsAndReadBack)
{
    TestManager graph;
    graph.connectDefaultGraph();
    const auto tree = graph.getConnectionsValueTree ("Connections");
    EXPECT_EQ (tree.getType().toString(), "Connections");
    // The root carries only children, no properties of its own.
    EXPECT_EQ (tree.getNumProperties(), 0);
    EXPECT_EQ (rowsOf (tree), defaultRows);
    // Every property is stored as a string, channel numbers included.
    for (const auto& child : tree)
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (child.getProperty (child.getPropertyName (i)).isString());

    // Reading the manager's own output reproduces the same rows and one record per effect input.
    graph.setConnectionsValueTree (tree);
    EXPECT_EQ (rowsOf (graph.getConnectionsValueTree ("Connections")), defaultRows);
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ (graph.inputRecord (channel), (std::vector<QXVNodeAndChannel> { { 1, channel } })) << "records match the graph";
    EXPECT_EQ (graph.effect().getChannelDetails (QXVOutput, 0).connections, (std::vector<QXVNodeAndChannel> { { 4, 0 } }));
}

TEST (ConnectionsTree, ReadsNamesExactlyAndChannelsBySide)
{
    struct Case
    {
        const char* name;
        std::array<const char*, 4> row;
        bool connects;
        int sourceChannel, destChannel;
    };
    // Effect channels count only by name and only on the effect's own side. Input and output node
    // channels read their leading digits ("1abc" gives 1, text without digits gives 0), and -1 is
    // skipped. Node names must match exactly, case included.
    const Case cases[] = {
        { "effect output by name", { "QXVOrbitoneNode_Main", "AudioOut1", "AudioOutputNode", "1" }, true, 1, 1 },
        { "effect channel as a number", { "QXVOrbitoneNode_Main", "0", "AudioOutputNode", "0" }, false, 0, 0 },
        { "output name on the input side", { "AudioInputNode", "0", "QXVOrbitoneNode_Main", "AudioOut0" }, false, 0, 0 },
        { "digits then letters", { "AudioInputNode", "1abc", "QXVOrbitoneNode_Main", "AudioIn1" }, true, 1, 1 },
        { "text without digits reads 0", { "AudioInputNode", "left", "QXVOrbitoneNode_Main", "AudioIn0" }, true, 0, 0 },
        { "empty text reads 0", { "AudioInputNode", "", "QXVOrbitoneNode_Main", "AudioIn0" }, true, 0, 0 },
        { "minus one is skipped", { "AudioInputNode", "-1", "QXVOrbitoneNode_Main", "AudioIn0" }, false, 0, 0 },
        { "wrong case", { "audioinputnode", "0", "QXVOrbitoneNode_Main", "AudioIn0" }, false, 0, 0 },
        { "ERROR entries", { "ERROR", "ERROR", "QXVOrbitoneNode_Main", "AudioIn0" }, false, 0, 0 },
        { "MIDI by name", { "MidiInputNode", "4096", "QXVOrbitoneNode_Main", "MidiChannelIndex" }, true, 4096, 4096 },
    };
    for (const auto& c : cases)
    {
        TestManager graph;
        // The raw reader applies only the given rows, so a refused row leaves no connections.
        // setConnectionsValueTree, tested below, falls back to the defaults instead.
        graph._applyConnectionEntries (connectionsTree ({ c.row }));
        const auto connections = graph.getConnections();
        ASSERT_EQ (connections.size(), c.connects ? 1u : 0u) << c.name;
        if (c.connects)
        {
            EXPECT_EQ (connections[0].source.channel, c.sourceChannel) << c.name;
            EXPECT_EQ (connections[0].destination.channel, c.destChannel) << c.name;
        }
    }

    // A connection from a node outside 1 to 5 is written as "ERROR".
    TestManager graph;
    graph.addUncheckedConnection ({ { 7, 0 }, { 3, 0 } });
    EXPECT_EQ (rowsOf (graph.getConnectionsValueTree ("Connections")), (std::vector<Row> { { "ERROR", "ERROR", "QXVOrbitoneNode_Main", "AudioIn0" } }));
}

TEST (ConnectionsTree, AnyOtherTopologyEndsWithTheSixDefaultsAndTheStoredBypass)
{
    struct Case
    {
        const char* name;
        juce::ValueTree tree;
    };
    // The six defaults plus a direct input-to-output connection, which is also not accepted as
    // stored.
    auto withExtra = connectionsTree ({ { "AudioInputNode", "0", "QXVOrbitoneNode_Main", "AudioIn0" },
                                        { "AudioInputNode", "1", "QXVOrbitoneNode_Main", "AudioIn1" },
                                        { "AudioInputNode", "2", "QXVOrbitoneNode_Main", "SidechainIn0" },
                                        { "AudioInputNode", "3", "QXVOrbitoneNode_Main", "SidechainIn1" },
                                        { "QXVOrbitoneNode_Main", "AudioOut0", "AudioOutputNode", "0" },
                                        { "QXVOrbitoneNode_Main", "AudioOut1", "AudioOutputNode", "1" },
                                        { "AudioInputNode", "0", "AudioOutputNode", "0" } });
    const Case cases[] = {
        { "missing section", juce::ValueTree() },
        { "empty", juce::ValueTree ("Connections") },
        { "unknown node names", connectionsTree ({ { "Nowhere", "0", "Elsewhere", "0" } }) },
        { "wrong case", connectionsTree ({ { "audioInputNode", "0", "qxvOrbitoneNode_main", "audioIn0" } }) },
        { "ERROR entries", connectionsTree ({ { "ERROR", "ERROR", "ERROR", "ERROR" } }) },
        { "half the graph", connectionsTree ({ { "AudioInputNode", "0", "QXVOrbitoneNode_Main", "AudioIn0" } }) },
        { "an extra input-to-output connection", withExtra },
    };
    for (const auto& c : cases)
    {
        TestManager graph;
        // The manager is prepared first so that applying the stored bypass acts on a prepared
        // graph.
        graph.prepareToPlay (48000.0, 64);
        // The bypass is stored on the node state before the tree is read, and the check below
        // expects the reader to apply it to the graph.
        graph.effect().getNodeState().setProperty ("Bypassed", true, nullptr);
        graph.setConnectionsValueTree (c.tree);
        EXPECT_EQ (rowsOf (graph.getConnectionsValueTree ("Connections")), defaultRows) << c.name;
        EXPECT_TRUE (graph.graphBypassed()) << c.name << ": the stored bypass is applied to the graph";
        // Exactly one record per input shows that the defaults replace earlier records instead of
        // adding to them.
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ (graph.inputRecord (channel).size(), 1u) << c.name;
    }

    // Suspended by the caller: the reader does not rebuild, the caller's resume does.
    TestManager graph;
    graph.prepareToPlay (48000.0, 64);
    // Discards the flag from preparation so only the resume's rebuild is counted.
    graph.rebuilds();
    graph.setRebuildGraphOnChange (false);
    graph.setConnectionsValueTree (juce::ValueTree ("Connections"));
    EXPECT_EQ (graph.rebuilds(), 0);
    graph.setRebuildGraphOnChange (true);
    EXPECT_EQ (graph.rebuilds(), 1);
}

//==============================================================================
TEST (GraphManager, BypassWhileAudioRunsAllocatesNothingOnTheAudioThreadAndKeepsTheLatency)
{
    // createPluginFilter builds the full product processor, and node id 3 on its graph is the
    // effect.
    auto processor = std::unique_ptr<OrbitoneAudioProcessor> (dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()));
    auto* graph = processor->getAudioGraphManager();
    auto* node = graph->getNodeProcessor (3);
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> block (4, 256);
    juce::MidiBuffer midi;
    const auto fill = [&] {
        for (int channel = 0; channel < 4; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.25f, 256);
    };

    // A node latency the graph compensates: the bypassed node keeps its place in the sequence.
    // The message thread applies the latency change while processing is suspended.
    node->setLatencySamples (48);
    graph->notifyLatencyChangeInGraphNode();
    // Applies the pending latency change on this thread before any block is processed.
    processor->applyPendingChanges();
    for (int i = 0; i < 4; ++i)
    {
        fill();
        processor->processBlock (block, midi);
    }
    const int graphLatency = graph->getLatencySamples();
    const int reportedLatency = processor->getLatencySamples();
    ASSERT_EQ (graphLatency, 48);

    std::atomic<bool> stop { false };
    // Starts at -1 so a count the audio thread never wrote can be told apart from zero
    // allocations.
    std::atomic<int> allocations { -1 };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        // Counts allocations made on this thread while count is in scope, so only the audio loop
        // is measured.
        const ScopedAllocationCount count;
        while (! stop)
        {
            for (int channel = 0; channel < 4; ++channel)
                juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.25f, 256);
            processor->processBlock (block, midi);
            ++blocks;
        }
        allocations = count.count();
    });

    // Forty toggles set bypass on even steps and clear it on odd ones. The last step, 39, leaves
    // the node un-bypassed, as the checks after the loop expect.
    for (int i = 0; i < 40; ++i)
    {
        const int seen = blocks.load();
        graph->setNodeBypassed (3, i % 2 == 0);
        // Waits for at least two more blocks after each toggle, so the audio thread renders in
        // every state.
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }
    stop = true;
    audio.join();

    // The allocation check runs only where allocation counting is available.
    if (ScopedAllocationCount::isAvailable())
    {
        EXPECT_EQ (allocations.load(), 0);
    }
    EXPECT_FALSE (graph->getNodeBypassed (3));
    EXPECT_TRUE (node->mIsNodePrepared);
    EXPECT_EQ (graph->getLatencySamples(), graphLatency) << "bypass does not change the compiled latency";
    EXPECT_EQ (processor->getLatencySamples(), reportedLatency);
}
