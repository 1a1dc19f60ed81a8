// The graph end to end: rendering, latency alignment, chunking, rebuild rules, bypass,
// removal, unprepared blocks and the I/O processors.
#include "support/AllocationTrap.h"
#include "GraphTestNodes.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <thread>

using namespace graphtest;

namespace
{
// Channel index the tests pass to connect() and to node constructors' port lists for a MIDI
// connection rather than an audio channel.
constexpr int MIDI = 4096;
// The block size every graph here is prepared with; the chunking tests feed longer blocks and
// pieces of 50 and 64 samples against it.
constexpr int BLOCK = 64;

// Uniform noise in [-1, 1) from a fixed seed, so two graphs given the same seed receive identical
// input and a failure reproduces exactly.
juce::AudioBuffer<float> noise (int channels, int samples, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

// The program's graph with a pass-through effect of the given latency.
void buildProgramGraph (TestGraph& graph, int effectLatency)
{
    // Node ids used below: 1 audio in, 2 MIDI in, 3 the effect, 4 audio out, 5 MIDI out; only the
    // audio path is connected.
    graph.addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
    graph.addNode (std::make_unique<IO> (IO::midiInputNode), { 2 });
    graph.addNode (std::make_unique<TestNode> (4, 2, effectLatency), { 3 });
    graph.addNode (std::make_unique<IO> (IO::audioOutputNode), { 4 });
    graph.addNode (std::make_unique<IO> (IO::midiOutputNode), { 5 });
    // The connections are made with rebuilds suspended, so any rebuild they cause happens once, at
    // resumeRebuilds, instead of after each connect.
    graph.suspendRebuilds();
    for (int ch = 0; ch < 4; ++ch)
        graph.connect (1, ch, 3, ch);
    graph.connect (3, 0, 4, 0);
    graph.connect (3, 1, 4, 1);
    graph.resumeRebuilds();
}

// Audio: in -> gain 0.5 -> delay 37 -> out (two channels). MIDI: in -> delay 37 -> out.
void buildChainGraph (TestGraph& graph)
{
    // Node ids: 1 audio in, 2 gain, 3 delay, 4 audio out, 5 MIDI in, 6 a MIDI-only delay, 7 MIDI
    // out.
    graph.addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
    graph.addNode (std::make_unique<GainNode> (2, 0.5f), { 2 });
    graph.addNode (std::make_unique<FixedDelayNode> (2, 37), { 3 });
    graph.addNode (std::make_unique<IO> (IO::audioOutputNode), { 4 });
    graph.addNode (std::make_unique<IO> (IO::midiInputNode), { 5 });
    // No audio channels and the MIDI flag set: this node only shifts events, by the same 37
    // samples as the audio delay.
    graph.addNode (std::make_unique<FixedDelayNode> (0, 37, true), { 6 });
    graph.addNode (std::make_unique<IO> (IO::midiOutputNode), { 7 });
    for (int ch = 0; ch < 2; ++ch)
    {
        graph.connect (1, ch, 2, ch);
        graph.connect (2, ch, 3, ch);
        graph.connect (3, ch, 4, ch);
    }
    graph.connect (5, MIDI, 6, MIDI);
    graph.connect (6, MIDI, 7, MIDI);
}

// Looks a node up by id and downcasts it to read its call counters; there is no null check, so the
// id must exist and hold a TestNode or a type derived from it, as every node looked up this way
// does.
TestNode& nodeProcessor (TestGraph& graph, juce::uint32 id)
{
    return *dynamic_cast<TestNode*> (graph.getNodeForId ({ id })->getProcessor());
}

// True only if every channel's peak is exactly zero; a buffer without channels counts as silent.
bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        if (buffer.getMagnitude (ch, 0, buffer.getNumSamples()) != 0.0f)
            return false;
    return true;
}
} // namespace

TEST (AudioProcessorGraph, ProgramGraphPassesMainInputAndReportsTheEffectLatency)
{
    TestGraph graph (4, 2);
    buildProgramGraph (graph, 21);
    graph.prepareToPlay (48000.0, BLOCK);

    EXPECT_TRUE (graph.isGraphPrepared());
    // The graph's latency is that of its one path, which runs through the effect.
    EXPECT_EQ (graph.getLatencySamples(), 21);
    // The preparation compiled the graph, so the rebuilt flag is set here.
    EXPECT_TRUE (graph.takeRebuiltFlag());

    auto buffer = noise (4, BLOCK, 1);
    const auto input = buffer;
    juce::MidiBuffer midi;
    graph.processBlock (buffer, midi);

    // The effect reports 21 samples of latency without delaying anything, and a single path has
    // nothing to align, so the main pair must come out sample for sample unchanged.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < BLOCK; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << " sample " << i;
    // The side-chain channels are not outputs of the graph.
    EXPECT_EQ (buffer.getMagnitude (2, 0, BLOCK), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (3, 0, BLOCK), 0.0f);
}

TEST (AudioProcessorGraph, ParallelPathsOfDifferentLatencyAreAligned)
{
    // Both branches into one input channel of the output, or into the two inputs of a sum.
    const auto intoOneChannel = [] (TestGraph& graph, int delay) {
        // A direct path and a delayed path meet in output channel 0; the graph has to hold back
        // the direct one by the delay so both copies arrive together.
        graph.addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
        graph.addNode (std::make_unique<FixedDelayNode> (1, delay), { 2 });
        graph.addNode (std::make_unique<IO> (IO::audioOutputNode), { 3 });
        graph.connect (1, 0, 2, 0);
        graph.connect (2, 0, 3, 0);
        graph.connect (1, 0, 3, 0);
    };
    // The same two paths, but meeting on the two inputs of a sum node instead of on one channel.
    const auto intoASum = [] (TestGraph& graph, int delay) {
        graph.addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
        graph.addNode (std::make_unique<FixedDelayNode> (1, delay), { 2 });
        graph.addNode (std::make_unique<SumNode>(), { 3 });
        graph.addNode (std::make_unique<IO> (IO::audioOutputNode), { 4 });
        graph.connect (1, 0, 2, 0);
        graph.connect (1, 0, 3, 0);
        graph.connect (2, 0, 3, 1);
        graph.connect (3, 0, 4, 0);
    };

    for (const auto& build : { std::function<void (TestGraph&, int)> (intoOneChannel), std::function<void (TestGraph&, int)> (intoASum) })
    {
        // 10 lands in block 0; 100 lands at sample 36 of block 1, so the alignment delay must
        // carry samples across a block boundary.
        for (const int delay : { 10, 100 }) // within one block and spanning blocks
        {
            SCOPED_TRACE (delay);
            TestGraph graph (1, 1);
            build (graph, delay);
            graph.prepareToPlay (48000.0, BLOCK);
            EXPECT_EQ (graph.getLatencySamples(), delay);

            std::vector<float> output;
            // Four blocks, 256 samples, are enough to see the impulse for both delays and any
            // stray copy after it.
            for (int block = 0; block < 4; ++block)
            {
                juce::AudioBuffer<float> buffer (1, BLOCK);
                buffer.clear();
                if (block == 0)
                    buffer.setSample (0, 0, 1.0f);
                juce::MidiBuffer midi;
                graph.processBlock (buffer, midi);
                output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + BLOCK);
            }

            // The impulse of 1.0 on both paths must add up to 2.0 at exactly sample delay, with
            // zeros everywhere else; an unaligned direct path would show a 1.0 at sample 0
            // instead.
            for (size_t i = 0; i < output.size(); ++i)
                ASSERT_FLOAT_EQ (output[i], i == (size_t) delay ? 2.0f : 0.0f) << "sample " << i;
        }
    }
}

TEST (AudioProcessorGraph, ChunkedBlocksRenderLikePreparedSizeBlocksAndCarryMidi)
{
    // Every total exceeds the prepared 64 samples, so the whole-buffer graph must split each call
    // into chunks itself.
    for (const int total : { 100, 130, 1000 })
    {
        SCOPED_TRACE (total);
        TestGraph whole (2, 2), pieces (2, 2);
        buildChainGraph (whole);
        buildChainGraph (pieces);
        whole.prepareToPlay (48000.0, BLOCK);
        pieces.prepareToPlay (48000.0, BLOCK);

        const auto input = noise (2, total, total);
        // Event times around the first chunk boundary at 64, including the samples just before and
        // at it.
        const std::vector<int> inputTimes { 0, 5, 63, 64, 99 };

        auto wholeBuffer = input;
        juce::MidiBuffer wholeMidi;
        for (int t : inputTimes)
            if (t < total)
                wholeMidi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), t);
        whole.processBlock (wholeBuffer, wholeMidi);

        // The same signal in blocks of at most the prepared size, at awkward boundaries.
        auto piecesBuffer = input;
        std::vector<int> piecesTimes;
        // Pieces alternate 50 and 64 samples, cut short at the end; for 130 that is 50, 64 and 16,
        // so no boundary matches the graph's own chunks.
        for (int start = 0, step = 0; start < total; ++step)
        {
            const int size = juce::jmin (step % 2 == 0 ? 50 : BLOCK, total - start);
            // A view onto piecesBuffer's own channel memory starting at start, so each call writes
            // its output back into piecesBuffer in place.
            juce::AudioBuffer<float> view (piecesBuffer.getArrayOfWritePointers(), 2, start, size);
            juce::MidiBuffer midi;
            // Events falling in this piece are passed in piece-relative time, and what comes back
            // is shifted by start to the buffer's timeline.
            for (int t : inputTimes)
                if (t >= start && t < start + size)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), t - start);
            pieces.processBlock (view, midi);
            for (int t : eventTimes (midi))
                piecesTimes.push_back (t + start);
            start += size;
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < total; ++i)
            {
                // Expected signal: gain 0.5, delayed 37 samples, with the first 37 samples zero.
                const float expected = i >= 37 ? 0.5f * input.getSample (ch, i - 37) : 0.0f;
                ASSERT_FLOAT_EQ (wholeBuffer.getSample (ch, i), expected) << "channel " << ch << " sample " << i;
                // Chunking must give bit-identical output, not just close.
                ASSERT_EQ (wholeBuffer.getSample (ch, i), piecesBuffer.getSample (ch, i));
            }

        // Each input event reappears 37 samples later if that is still inside the buffer: for 100
        // the times are 37 and 42; for 130 they are 37, 42, 100 and 101.
        std::vector<int> expectedTimes;
        for (int t : inputTimes)
            if (t + 37 < total)
                expectedTimes.push_back (t + 37);
        EXPECT_EQ (eventTimes (wholeMidi), expectedTimes);
        EXPECT_EQ (piecesTimes, expectedTimes);
    }
}

TEST (AudioProcessorGraph, ChunkedMidiOutputIsRebasedAndReplacesTheCallersEvents)
{
    // No audio channels and no MIDI input node: only the emitter's events can reach the MIDI
    // output.
    TestGraph graph (0, 0);
    graph.addNode (std::make_unique<MidiEmitterNode> (10), { 1 });
    graph.addNode (std::make_unique<IO> (IO::midiOutputNode), { 2 });
    graph.connect (1, MIDI, 2, MIDI);
    graph.prepareToPlay (48000.0, BLOCK);

    // 128 samples against a prepared 64: the graph renders two chunks.
    juce::AudioBuffer<float> twoChunks (0, 2 * BLOCK);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 1), 20);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 1), 2 * BLOCK + 5); // outside the block: kept
    graph.processBlock (twoChunks, midi);
    // The emitter's event at 10 in each chunk is rebased by the chunk start, giving 10 and 74; the
    // caller's event at 20 is replaced, while the one past the block's end stays.
    EXPECT_EQ (eventTimes (midi), (std::vector<int> { 10, BLOCK + 10, 2 * BLOCK + 5 }));
    // One process call per chunk.
    EXPECT_EQ (nodeProcessor (graph, 1).processCalls.load(), 2);

    juce::AudioBuffer<float> oneBlock (0, BLOCK);
    midi.clear();
    graph.processBlock (oneBlock, midi);
    // One prepared-size block: a single call, and a single event at 10.
    EXPECT_EQ (eventTimes (midi), (std::vector<int> { 10 }));
    EXPECT_EQ (nodeProcessor (graph, 1).processCalls.load(), 3);
}

TEST (AudioProcessorGraph, RebuildsFollowPreparationAndSuspension)
{
    TestGraph graph (1, 1);
    graph.addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
    graph.addNode (std::make_unique<GainNode> (1, 2.0f), { 2 });
    graph.addNode (std::make_unique<IO> (IO::audioOutputNode), { 3 });
    graph.connect (1, 0, 2, 0);
    graph.connect (2, 0, 3, 0);

    // Nothing compiles before the first preparation.
    EXPECT_FALSE (graph.takeRebuiltFlag());
    // The rebuild hook is counted by the test graph, and none has run before the first
    // preparation.
    EXPECT_EQ (graph.rebuildHookCalls, 0);
    EXPECT_EQ (nodeProcessor (graph, 2).prepareCalls.load(), 0);

    // The latency flag is set by hand here so the check below shows the rebuild clearing it.
    graph.markNodeLatencyChanged();
    graph.prepareToPlay (48000.0, BLOCK);
    EXPECT_TRUE (graph.takeRebuiltFlag());
    EXPECT_FALSE (graph.nodeLatencyFlag());
    // Exactly one rebuild and one preparation of the gain node came out of that prepareToPlay.
    EXPECT_EQ (graph.rebuildHookCalls, 1);
    EXPECT_EQ (nodeProcessor (graph, 2).prepareCalls.load(), 1);

    // Same configuration: nodes stay prepared, the sequence is rebuilt anyway.
    graph.prepareToPlay (48000.0, BLOCK);
    // The same rate and block size rebuild the sequence but neither release nor re-prepare the
    // nodes.
    EXPECT_TRUE (graph.takeRebuiltFlag());
    EXPECT_EQ (nodeProcessor (graph, 2).releaseCalls.load(), 0);
    EXPECT_EQ (nodeProcessor (graph, 2).prepareCalls.load(), 1);

    // A new configuration releases and prepares again.
    graph.prepareToPlay (44100.0, BLOCK);
    // A different sample rate releases the node once and prepares it a second time.
    EXPECT_EQ (nodeProcessor (graph, 2).releaseCalls.load(), 1);
    EXPECT_EQ (nodeProcessor (graph, 2).prepareCalls.load(), 2);
    // Clears the flag so the suspension checks below start from unset.
    graph.takeRebuiltFlag();

    // While suspended, topology changes do not rebuild; the old sequence keeps rendering.
    graph.suspendRebuilds();
    // Node 4 is added and spliced between the gain and the output while suspended.
    graph.addNode (std::make_unique<GainNode> (1, 3.0f), { 4 });
    graph.disconnect (2, 0, 3, 0);
    graph.connect (2, 0, 4, 0);
    graph.connect (4, 0, 3, 0);
    EXPECT_FALSE (graph.takeRebuiltFlag());
    // While suspended the new node is not prepared either.
    EXPECT_EQ (nodeProcessor (graph, 4).prepareCalls.load(), 0);

    juce::AudioBuffer<float> buffer (1, BLOCK);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 3, 1.0f);
    // The old sequence still renders: only the gain of 2 applies, so the impulse at sample 3
    // becomes 2.0.
    graph.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 3), 2.0f);

    // Resuming on a prepared graph rebuilds at once, preparing node 4 and rendering the new chain.
    graph.resumeRebuilds();
    EXPECT_TRUE (graph.takeRebuiltFlag());
    EXPECT_EQ (nodeProcessor (graph, 4).prepareCalls.load(), 1);
    buffer.clear();
    buffer.setSample (0, 3, 1.0f);
    graph.processBlock (buffer, midi);
    // Gains of 2 and 3 in series: 1.0 becomes 6.0.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 3), 6.0f);

    // Releasing unprepares the graph and releases each prepared node, node 4 among them.
    graph.releaseResources();
    EXPECT_FALSE (graph.isGraphPrepared());
    EXPECT_EQ (nodeProcessor (graph, 4).releaseCalls.load(), 1);
}

TEST (AudioProcessorGraph, BypassedNodesAreReleasedAndRenderedBypassed)
{
    TestGraph graph (1, 1);
    graph.addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
    auto gainNode = graph.addNode (std::make_unique<GainNode> (1, 2.0f), { 2 });
    graph.addNode (std::make_unique<IO> (IO::audioOutputNode), { 3 });
    graph.connect (1, 0, 2, 0);
    graph.connect (2, 0, 3, 0);
    auto& gain = nodeProcessor (graph, 2);

    // Bypassed when the graph compiles: not prepared.
    gainNode->bypassed = true;
    // The gain node is bypassed when the graph compiles, so it is left unprepared.
    graph.prepareToPlay (48000.0, BLOCK);
    EXPECT_EQ (gain.prepareCalls.load(), 0);

    juce::AudioBuffer<float> buffer (1, BLOCK);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    graph.processBlock (buffer, midi);
    // The bypassed node is rendered through its bypassed call, never through its normal process
    // call.
    EXPECT_EQ (gain.bypassedCalls.load(), 1);
    EXPECT_EQ (gain.processCalls.load(), 0);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 1.0f); // the test node's bypass leaves the audio

    // Un-bypassed: the next rebuild prepares it and it renders.
    gainNode->bypassed = false;
    // Called directly, the update runs the pending rebuild now, without a message loop, so its
    // effects can be checked on the next line.
    graph.handleAsyncUpdate();
    EXPECT_EQ (gain.prepareCalls.load(), 1);
    buffer.setSample (0, 0, 1.0f);
    graph.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 2.0f);

    // Bypassed again: the next rebuild releases it.
    gainNode->bypassed = true;
    // Bypassing a prepared node and rebuilding releases it.
    graph.handleAsyncUpdate();
    EXPECT_EQ (gain.releaseCalls.load(), 1);

    // A suspended node renders silence and is not called.
    gainNode->bypassed = false;
    // Un-bypassed and rebuilt, so the node is prepared again before it is suspended.
    graph.handleAsyncUpdate();
    // Suspension is set after the rebuild, with no rebuild following, so it takes effect at render
    // time.
    gainNode->suspended = true;
    const int callsBefore = gain.processCalls.load() + gain.bypassedCalls.load();
    buffer.setSample (0, 0, 1.0f);
    graph.processBlock (buffer, midi);
    // A suspended node's output is silence, and neither its process nor its bypassed call runs.
    EXPECT_TRUE (isSilent (buffer));
    EXPECT_EQ (gain.processCalls.load() + gain.bypassedCalls.load(), callsBefore);
}

TEST (AudioProcessorGraph, ABypassParameterOverridesTheNodeFlag)
{
    struct WithBypassParameter : GainNode
    {
        // addParameter takes ownership of the parameter; bypass is only a pointer to it.
        WithBypassParameter() : GainNode (1, 2.0f) { addParameter (bypass = new juce::AudioParameterBool ({ "bypass", 1 }, "Bypass", false)); }
        juce::AudioProcessorParameter* getBypassParameter() const override { return bypass; }
        juce::AudioParameterBool* bypass;
    };

    auto processor = std::make_unique<WithBypassParameter>();
    auto* parameter = processor->bypass;
    // The node now owns the processor, which owns the parameter, so the pointer taken above stays
    // valid for the test.
    Graph::Node node ({ 1 }, std::move (processor));

    // With a bypass parameter present, the node flag is ignored: the parameter is off, so the node
    // is not bypassed.
    node.bypassed = true;
    EXPECT_FALSE (node.isEffectivelyBypassed());
    parameter->setValueNotifyingHost (1.0f);
    node.bypassed = false;
    // The parameter is on, so the node is bypassed even with its flag cleared.
    EXPECT_TRUE (node.isEffectivelyBypassed());
}

TEST (AudioProcessorGraph, RemovedConnectionsAndNodesStopRendering)
{
    TestGraph graph (1, 1);
    graph.addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
    graph.addNode (std::make_unique<GainNode> (1, 2.0f), { 2 });
    graph.addNode (std::make_unique<IO> (IO::audioOutputNode), { 3 });
    graph.connect (1, 0, 2, 0);
    graph.connect (2, 0, 3, 0);
    graph.prepareToPlay (48000.0, BLOCK);
    bool gainDestroyed = false;
    // The node sets this bool when it is destroyed, which the check after clear() reads.
    nodeProcessor (graph, 2).destroyedFlag = &gainDestroyed;

    juce::MidiBuffer midi;
    auto buffer = noise (1, BLOCK, 3);
    graph.processBlock (buffer, midi);
    EXPECT_FALSE (isSilent (buffer));

    // The graph is prepared and not suspended, so removing the connection rebuilds at once and the
    // next block no longer reaches the output.
    graph.disconnect (2, 0, 3, 0);
    // Only the input-to-gain connection is left.
    EXPECT_TRUE (graph.getConnections().size() == 1);
    buffer = noise (1, BLOCK, 4);
    graph.processBlock (buffer, midi);
    EXPECT_TRUE (isSilent (buffer));

    // Clears the flag so the one checked after clear() belongs to clear() alone.
    graph.takeRebuiltFlag();
    // clear() removes every node and connection, destroys the processors and rebuilds to an empty
    // sequence that renders silence.
    graph.clear();
    EXPECT_EQ (graph.getNumNodes(), 0);
    EXPECT_TRUE (graph.getConnections().empty());
    EXPECT_TRUE (gainDestroyed);
    EXPECT_TRUE (graph.takeRebuiltFlag());
    buffer = noise (1, BLOCK, 5);
    graph.processBlock (buffer, midi);
    EXPECT_TRUE (isSilent (buffer));

    // Clearing an empty graph does nothing at all.
    graph.clear();
    // An empty graph has nothing to clear, so no rebuild happens.
    EXPECT_FALSE (graph.takeRebuiltFlag());
}

TEST (AudioProcessorGraph, UnpreparedRealtimeBlockOffTheMessageThreadIsSilent)
{
    TestGraph graph (2, 2);
    buildChainGraph (graph);

    auto buffer = noise (2, BLOCK, 6);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    // Run on another thread because on the test's own thread the graph would compile itself, as
    // the last step shows.
    std::thread audio ([&] { graph.processBlock (buffer, midi); });
    audio.join();

    EXPECT_TRUE (isSilent (buffer));
    // An unprepared block also discards the caller's MIDI.
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FALSE (graph.isGraphPrepared());

    // On the message thread the graph compiles itself first.
    buffer = noise (2, BLOCK, 7);
    graph.processBlock (buffer, midi);
    EXPECT_TRUE (graph.isGraphPrepared());
}

TEST (AudioProcessorGraph, NonRealtimeBlockWaitsForARebuildButNotForever)
{
    TestGraph graph (2, 2);
    buildChainGraph (graph);
    // A non-real-time block may wait for a rebuild, here for at most 100 ms.
    graph.setNonRealtime (true);
    graph.setNonRealtimePrepareWaitMs (100);

    // Unsuspended: the block compiles on its own thread and renders.
    {
        // Not suspended: the offline block compiles the graph on its own thread and renders.
        auto buffer = noise (2, BLOCK, 8);
        std::thread offline ([&] {
            juce::MidiBuffer midi;
            graph.processBlock (buffer, midi);
        });
        offline.join();
        EXPECT_TRUE (graph.isGraphPrepared());
        EXPECT_FALSE (isSilent (buffer));
    }

    // Suspended and nobody rebuilds: the block gives up after the limit and is silent.
    graph.releaseResources();
    // Unprepared and suspended, so nothing will compile the graph while the block waits.
    graph.suspendRebuilds();
    {
        auto buffer = noise (2, BLOCK, 9);
        // The timing brackets the whole thread, so the wait is at least the 100 ms limit; the 2000
        // ms bound only allows for a slow machine.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        std::thread offline ([&] {
            juce::MidiBuffer midi;
            graph.processBlock (buffer, midi);
        });
        offline.join();
        const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_GE (waited, 100.0);
        EXPECT_LT (waited, 2000.0);
        EXPECT_TRUE (isSilent (buffer));
    }

    // Suspended, then another thread finishes a rebuild within the limit: the block renders.
    graph.setNonRealtimePrepareWaitMs (5000);
    {
        auto buffer = noise (2, BLOCK, 10);
        // Set when the offline block returns, to tell a block still waiting from one that has
        // already given up.
        std::atomic<bool> done { false };
        std::thread offline ([&] {
            juce::MidiBuffer midi;
            graph.processBlock (buffer, midi);
            done = true;
        });
        // Nothing may end the block meanwhile: a block that gave up at once would be done by now.
        // (Should the machine start it late, it still renders, as an unsuspended block does.)
        juce::Thread::sleep (30);
        // A 5000 ms limit has not run out after 30 ms, so the block must still be waiting.
        EXPECT_FALSE (done.load());
        graph.resumeRebuilds(); // unprepared: nothing compiles here yet
        // This rebuild, run on the test thread, is what the waiting block is released by.
        graph.handleAsyncUpdate();
        offline.join();
        EXPECT_FALSE (isSilent (buffer));
    }
}

TEST (AudioProcessorGraph, PerformDoesNotAllocateOncePrepared)
{
    // isAvailable() is false where the malloc trap is not built in, and the test is skipped there.
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the allocation trap is left out of sanitizer builds";

    struct Case
    {
        const char* name;
        std::function<void (TestGraph&)> build;
        int channels;
        int samples;
    };

    // The three cases cover side-chain inputs, chunking with MIDI delay, and the alignment delay
    // of parallel paths.
    const std::vector<Case> cases {
        { "program graph", [] (TestGraph& g) { buildProgramGraph (g, 5); }, 4, BLOCK },
        { "delays and MIDI, chunked", [] (TestGraph& g) { buildChainGraph (g); }, 2, 3 * BLOCK + 7 },
        { "parallel latency alignment",
          [] (TestGraph& g) {
              g.addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
              g.addNode (std::make_unique<FixedDelayNode> (1, 100), { 2 });
              g.addNode (std::make_unique<IO> (IO::audioOutputNode), { 3 });
              g.connect (1, 0, 2, 0);
              g.connect (2, 0, 3, 0);
              g.connect (1, 0, 3, 0);
          },
          1, BLOCK },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The program graph has four inputs but two outputs; the others have equal counts.
        TestGraph graph (c.channels, c.channels == 4 ? 2 : c.channels);
        c.build (graph);
        graph.prepareToPlay (48000.0, BLOCK);

        auto buffer = noise (c.channels, c.samples, 11);
        juce::MidiBuffer midi;
        // Room for the MIDI buffer is reserved before counting, so growing it is not counted
        // against the graph.
        midi.ensureSize (1024);

        int allocations = 0;
        // The second case has 199 samples per call, rendered as chunks of 64, 64, 64 and 7.
        for (int block = 0; block < 8; ++block)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 2);
            // The count covers only processBlock; clearing and refilling the MIDI buffer happen
            // before the scope starts.
            const ScopedAllocationCount count;
            graph.processBlock (buffer, midi);
            allocations += count.count();
        }
        EXPECT_EQ (allocations, 0);
    }

    // The trap itself works (through a volatile pointer, which the optimiser cannot elide).
    const ScopedAllocationCount count;
    // The check that the trap counts anything at all, without which the zero above would prove
    // nothing.
    void* (*volatile allocate) (std::size_t) = std::malloc;
    std::free (allocate (16));
    EXPECT_GT (count.count(), 0);
}

TEST (AudioProcessorGraph, AddNodeRefusesDuplicatesAndForeignProcessors)
{
    TestGraph graph (1, 1);
    auto first = graph.addNode (std::make_unique<GainNode> (1, 1.0f), { 1 });
    ASSERT_NE (first, nullptr);

    // A null processor is refused.
    EXPECT_EQ (graph.addNode (nullptr, { 2 }), nullptr);
    // An id that is already in use is refused.
    EXPECT_EQ (graph.addNode (std::make_unique<GainNode> (1, 1.0f), { 1 }), nullptr);
    // A processor already held, or the graph itself, is refused without being destroyed.
    EXPECT_EQ (graph.addNode (std::unique_ptr<juce::AudioProcessor> (first->getProcessor()), { 2 }), nullptr);
    EXPECT_EQ (graph.addNode (std::unique_ptr<juce::AudioProcessor> (&graph), { 2 }), nullptr);
    EXPECT_EQ (graph.getNumNodes(), 1);
    // The first node's processor is still alive and named as before, so the refusals destroyed
    // nothing.
    EXPECT_EQ (first->getProcessor()->getName(), "TestNode");

    // Id 0 is accepted like any other free id.
    EXPECT_NE (graph.addNode (std::make_unique<GainNode> (1, 1.0f), { 0 }), nullptr);
    EXPECT_EQ (graph.getNumNodes(), 2);
}

TEST (AudioProcessorGraph, ConnectionsAreReportedSortedAndOnce)
{
    TestGraph graph (1, 1);
    for (juce::uint32 id = 1; id <= 3; ++id)
        graph.addNode (std::make_unique<GainNode> (2, 1.0f), { id });
    // Connections are added out of order on purpose.
    graph.connect (2, 1, 3, 0);
    graph.connect (1, 1, 3, 1);
    graph.connect (1, 0, 2, 0);
    graph.connect (1, 0, 3, 0);
    // Records the 1:0 to 2:0 connection a second time; getConnections reports it once.
    graph.recordDuplicate (1, 0, 2, 0);

    using C = Graph::Connection;
    // Sorted by source node, then source channel, then destination node and channel.
    const std::vector<C> expected { { { 1, 0 }, { 2, 0 } }, { { 1, 0 }, { 3, 0 } }, { { 1, 1 }, { 3, 1 } }, { { 2, 1 }, { 3, 0 } } };
    EXPECT_EQ (graph.getConnections(), expected);
}

TEST (AudioGraphIOProcessor, TakesItsChannelsFromTheGraphAndDescribesItself)
{
    TestGraph graph (4, 2);
    struct Expected
    {
        IO::IODeviceType type;
        const char* name;
        int ins, outs;
        bool acceptsMidi, producesMidi;
    };
    // The graph's four inputs become the audio input node's outputs and its two outputs the audio
    // output node's inputs; the MIDI ends have no audio channels.
    const Expected table[] {
        { IO::audioInputNode, "Audio Input", 0, 4, false, false },
        { IO::audioOutputNode, "Audio Output", 2, 0, false, false },
        { IO::midiInputNode, "MIDI Input", 0, 0, false, true },
        { IO::midiOutputNode, "MIDI Output", 0, 0, true, false },
    };

    juce::uint32 id = 1;
    for (const auto& e : table)
    {
        SCOPED_TRACE (e.name);
        // Outside a graph an I/O processor has no channels; it takes them from the graph it is
        // added to.
        IO alone (e.type);
        EXPECT_EQ (alone.getTotalNumInputChannels(), 0);
        EXPECT_EQ (alone.getTotalNumOutputChannels(), 0);

        auto node = graph.addNode (std::make_unique<IO> (e.type), { id++ });
        auto& io = *node->getProcessor();
        EXPECT_EQ (io.getName(), e.name);
        EXPECT_EQ (io.getTotalNumInputChannels(), e.ins);
        EXPECT_EQ (io.getTotalNumOutputChannels(), e.outs);
        EXPECT_EQ (io.acceptsMidi(), e.acceptsMidi);
        EXPECT_EQ (io.producesMidi(), e.producesMidi);

        juce::PluginDescription description;
        dynamic_cast<IO&> (io).fillInPluginDescription (description);
        EXPECT_EQ (description.name, e.name);
        EXPECT_EQ (description.category, "I/O devices");
        EXPECT_EQ (description.pluginFormatName, "Internal");
        // uniqueId is the name hashed by h = 31 * h + c over its characters and cast to int; for a
        // name "AB" that would be 31 * 65 + 66 = 2081.
        juce::uint32 hash = 0;
        for (const char* c = e.name; *c != 0; ++c)
            hash = 31u * hash + (juce::uint32) *c;
        EXPECT_EQ (description.uniqueId, (int) hash);
        EXPECT_EQ (description.deprecatedUid, (int) hash);
    }
}

TEST (AudioGraphIOProcessor, MidiEndsPassOnlyEventsInsideTheBlock)
{
    TestGraph graph (0, 0);
    graph.addNode (std::make_unique<IO> (IO::midiInputNode), { 1 });
    graph.addNode (std::make_unique<IO> (IO::midiOutputNode), { 2 });
    graph.connect (1, MIDI, 2, MIDI);
    graph.prepareToPlay (48000.0, BLOCK);

    // A 16-sample block, so valid event times are 0 to 15.
    juce::AudioBuffer<float> buffer (0, 16);
    juce::MidiBuffer midi;
    for (int t : { 0, 15, 16, 40 })
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), t);
    graph.processBlock (buffer, midi);
    // Through a MIDI input node, the events at 16 and 40, at or past the block's end, do not come
    // out.
    EXPECT_EQ (eventTimes (midi), (std::vector<int> { 0, 15 }));
}
