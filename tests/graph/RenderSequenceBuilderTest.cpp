// What the builder compiles: node order, slots, copies, clears, sums and delays.
#include "GraphTestNodes.h"

#include "graph/RenderSequenceBuilder.h"

#include <gtest/gtest.h>

using namespace graphtest;

namespace
{
// The channel number the test graph treats as a node's MIDI port, passed to connect in place of an
// audio channel.
constexpr int MIDI = 4096;

// What one build of a graph yields: the operation records, the node order, the total latency and
// the slot counts.
struct Compiled
{
    std::vector<OpRecord> ops;
    std::vector<juce::uint32> order;
    int latency = 0;
    int numAudioSlots = 0;
    int numMidiSlots = 0;
};

// Building the builder is what fills the sequence. Ops and slot counts are then read from the
// sequence, the order from the builder, and the latency from the graph.
Compiled compile (TestGraph& graph)
{
    Sequence sequence;
    const Corvexa::RenderSequenceBuilder<Sequence> builder (graph, sequence);

    Compiled result;
    result.ops = sequence.getOpRecords();
    for (auto* node : builder.getOrderedNodes())
        result.order.push_back (node->nodeID.uid);
    result.latency = graph.getLatencySamples();
    result.numAudioSlots = sequence.numBuffersNeeded;
    result.numMidiSlots = sequence.numMidiBuffersNeeded;
    return result;
}

// Renders the ops as text for failure messages, for example "copy(1,2) process(3,1 1 2 3 4)". The
// names array is indexed by the OpType value, so it must keep the enum's order.
std::string describe (const std::vector<OpRecord>& ops)
{
    static const char* names[] = { "clear", "copy", "add", "delay", "clearMidi", "copyMidi", "addMidi", "delayMidi", "process" };
    std::string text;
    for (const auto& o : ops)
    {
        text += names[(int) o.type];
        text += "(" + std::to_string (o.first) + "," + std::to_string (o.second);
        for (int c : o.channels)
            text += " " + std::to_string (c);
        text += ") ";
    }
    return text;
}

// The program's own graph: audio in, MIDI in, a 4-in/2-out effect, audio out, MIDI out.
void buildProgramGraph (TestGraph& graph, int effectLatency)
{
    // Node IDs 1 to 5 are given explicitly so the expected operations can name them.
    graph.addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
    graph.addNode (std::make_unique<IO> (IO::midiInputNode), { 2 });
    graph.addNode (std::make_unique<TestNode> (4, 2, effectLatency), { 3 });
    graph.addNode (std::make_unique<IO> (IO::audioOutputNode), { 4 });
    graph.addNode (std::make_unique<IO> (IO::midiOutputNode), { 5 });
    // All four audio input channels feed the effect's four inputs, sidechain included. Only its
    // two outputs reach the audio output.
    for (int ch = 0; ch < 4; ++ch)
        graph.connect (1, ch, 3, ch);
    graph.connect (3, 0, 4, 0);
    graph.connect (3, 1, 4, 1);
}
} // namespace

TEST (RenderSequenceBuilder, ProgramGraphRunsInPlaceWithoutCopiesOrDelays)
{
    TestGraph graph (4, 2);
    buildProgramGraph (graph, 123);

    const auto compiled = compile (graph);

    // The order equals insertion order, since every node's sources were inserted before it.
    EXPECT_EQ (compiled.order, (std::vector<juce::uint32> { 1, 2, 3, 4, 5 }));
    // Every node works in place: the effect reads and writes slots 1 to 4 and the output reads
    // slots 1 and 2. The second number of a process is the MIDI slot, and MIDI slot 1 is cleared
    // before each MIDI endpoint uses it.
    const std::vector<OpRecord> expected {
        process (1, 1, { 1, 2, 3, 4 }),
        op (OpType::clearMidi, 1),
        process (2, 1, {}),
        process (3, 1, { 1, 2, 3, 4 }),
        process (4, 1, { 1, 2 }),
        op (OpType::clearMidi, 1),
        process (5, 1, {}),
    };
    EXPECT_EQ (compiled.ops, expected) << describe (compiled.ops);
    // The graph's latency equals the effect's, because the effect lies on every audio path.
    EXPECT_EQ (compiled.latency, 123);
    // Slots 1 to 4 plus slot 0, which the unconnected-input case shows to be the read-only slot.
    EXPECT_EQ (compiled.numAudioSlots, 5);
    EXPECT_EQ (compiled.numMidiSlots, 2);
}

TEST (RenderSequenceBuilder, CompilesEachTopologyToTheExpectedOperations)
{
    struct Case
    {
        const char* name;
        std::function<void (TestGraph&)> build;
        std::vector<OpRecord> expected;
        int latency;
    };

    const std::vector<Case> cases {
        { "parallel paths of latency 0 and 50 into one input: the direct path is delayed, then summed",
          [] (TestGraph& g) {
              g.addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
              g.addNode (std::make_unique<FixedDelayNode> (1, 50), { 2 });
              g.addNode (std::make_unique<IO> (IO::audioOutputNode), { 3 });
              g.connect (1, 0, 2, 0);
              g.connect (2, 0, 3, 0);
              // The direct connection skips the 50-sample node. Its copy in slot 1 is therefore
              // delayed by 50 and added into slot 2, so both paths meet aligned.
              g.connect (1, 0, 3, 0);
          },
          { process (1, 1, { 1 }), op (OpType::copyChannel, 1, 2), process (2, 1, { 2 }),
            op (OpType::delayChannel, 1, 50), op (OpType::addChannel, 1, 2), process (3, 1, { 2 }) },
          50 },
        { "a source on two input-only channels and a later node: one shared copy, the source untouched",
          [] (TestGraph& g) {
              g.addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
              g.addNode (std::make_unique<TestNode> (4, 2), { 2 });
              g.addNode (std::make_unique<GainNode> (1, 0.5f), { 3 });
              g.connect (1, 0, 2, 2);
              g.connect (1, 0, 2, 3);
              // Node 2's inputs 2 and 3 both read node 1 and share one copy in slot 4. Its two
              // inputs below the output count get cleared slots, and slot 1 is left untouched for
              // node 3.
              g.connect (1, 0, 3, 0);
          },
          { process (1, 1, { 1 }), op (OpType::clearChannel, 2), op (OpType::clearChannel, 3),
            op (OpType::copyChannel, 1, 4), process (2, 1, { 2, 3, 4, 4 }), process (3, 1, { 1 }) },
          0 },
        { "unconnected inputs: a cleared slot below the output count, the read-only slot above",
          [] (TestGraph& g) { g.addNode (std::make_unique<TestNode> (2, 1), { 1 }); },
          { op (OpType::clearChannel, 1), process (1, 1, { 1, 0 }) },
          0 },
        { "MIDI through a delaying node and directly: the direct path gets a MIDI delay before the sum",
          [] (TestGraph& g) {
              g.addNode (std::make_unique<IO> (IO::midiInputNode), { 1 });
              g.addNode (std::make_unique<FixedDelayNode> (0, 30, true), { 2 });
              g.addNode (std::make_unique<IO> (IO::midiOutputNode), { 3 });
              g.connect (1, MIDI, 2, MIDI);
              g.connect (2, MIDI, 3, MIDI);
              // The MIDI form of the first case: the direct path gets a 30-sample MIDI delay in
              // slot 1 before it is added into the delayed node's slot 2.
              g.connect (1, MIDI, 3, MIDI);
          },
          { op (OpType::clearMidi, 1), process (1, 1, {}), op (OpType::copyMidi, 1, 2), process (2, 2, {}),
            op (OpType::delayMidi, 1, 30), op (OpType::addMidi, 1, 2), process (3, 2, {}) },
          30 },
        { "two MIDI sources both still needed: a fresh mix slot, each source in once, each delayed to 20",
          [] (TestGraph& g) {
              g.addNode (std::make_unique<IO> (IO::midiInputNode), { 1 });
              g.addNode (std::make_unique<FixedDelayNode> (0, 20, true), { 2 });
              g.addNode (std::make_unique<TestNode> (0, 0, 0, true, true), { 3 });
              g.addNode (std::make_unique<IO> (IO::midiOutputNode), { 4 });
              g.connect (1, MIDI, 2, MIDI);
              g.connect (1, MIDI, 3, MIDI);
              g.connect (2, MIDI, 3, MIDI);
              g.connect (1, MIDI, 4, MIDI);
              g.connect (2, MIDI, 4, MIDI);
              // Node 4 reads the direct path, node 2 (20 late) and node 3, so the direct path
              // needs a 20 delay to line up with the other two.
              g.connect (3, MIDI, 4, MIDI);
          },
          { op (OpType::clearMidi, 1), process (1, 1, {}),
            op (OpType::copyMidi, 1, 2), process (2, 2, {}),
            // node 3: both sources are read again by node 4, so they are mixed into slot 3
            op (OpType::copyMidi, 1, 3), op (OpType::delayMidi, 3, 20), op (OpType::addMidi, 2, 3), process (3, 3, {}),
            // node 4: nobody reads the direct path's slot afterwards, so it is delayed in place
            // and the other two are summed into it
            op (OpType::delayMidi, 1, 20), op (OpType::addMidi, 2, 1), op (OpType::addMidi, 3, 1), process (4, 1, {}) },
          20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a fresh graph, so slot numbers start over.
        TestGraph graph (1, 1);
        c.build (graph);
        const auto compiled = compile (graph);
        EXPECT_EQ (compiled.ops, c.expected) << describe (compiled.ops);
        EXPECT_EQ (compiled.latency, c.latency);
    }
}

TEST (RenderSequenceBuilder, NeverOrdersANodeAheadOfItsAncestorsAndKeepsUnrelatedNodesInInsertionOrder)
{
    TestGraph graph (1, 1);
    // Inserted sink first: 1 <- 2 <- 3, and 4 unrelated.
    graph.addNode (std::make_unique<GainNode> (1, 1.0f), { 1 });
    graph.addNode (std::make_unique<GainNode> (1, 1.0f), { 2 });
    graph.addNode (std::make_unique<GainNode> (1, 1.0f), { 3 });
    graph.addNode (std::make_unique<GainNode> (1, 1.0f), { 4 });
    // The edges point from later-inserted nodes to earlier ones, so plain insertion order would
    // run a node before its source.
    graph.connect (2, 0, 1, 0);
    graph.connect (3, 0, 2, 0);

    // 3, then 2, then 1 follows the edges; 4 has no links and keeps its insertion place after
    // them.
    EXPECT_EQ (compile (graph).order, (std::vector<juce::uint32> { 3, 2, 1, 4 }));

    // A feedback loop still compiles every node once.
    graph.connect (1, 0, 3, 0);
    auto order = compile (graph).order;
    std::sort (order.begin(), order.end());
    EXPECT_EQ (order, (std::vector<juce::uint32> { 1, 2, 3, 4 }));
}
