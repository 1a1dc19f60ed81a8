// Cost of the processing graph per block: the program's five-node graph with an effect node
// that passes its audio through untouched, so everything measured is graph overhead.
#include "graph/AudioProcessorGraph.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
using Graph = Corvexa::AudioProcessorGraph;
using IO = Graph::AudioGraphIOProcessor;

// Has two stereo inputs and a stereo output, matching the graph's four inputs and two outputs. Its
// processBlock does nothing, so the buffer leaves the node as the graph handed it in.
class PassThroughNode : public juce::AudioProcessor
{
public:
    PassThroughNode()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "PassThrough"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Exposes the connection records the graph manager would make.
class BenchGraph : public Graph
{
public:
    // Records a connection from (node, channel) to (node, channel) directly with
    // _recordConnection.
    void connect (juce::uint32 src, int srcCh, juce::uint32 dst, int dstCh)
    {
        _recordConnection ({ { src, srcCh }, { dst, dstCh } });
    }
};

void fiveNodeGraph (benchmark::State& state)
{
    // Sets up JUCE for the graph and its nodes for the lifetime of this run.
    const juce::ScopedJuceInitialiser_GUI juce;
    const int preparedBlock = (int) state.range (0);
    const int callerBlock = (int) state.range (1);

    BenchGraph graph;
    // Four input channels (main plus side-chain) and two outputs at 48 kHz, sized for the prepared
    // block.
    graph.setPlayConfigDetails (4, 2, 48000.0, preparedBlock);
    // Node IDs 1 to 5, with 3 as the pass-through effect node that the connections below refer to.
    graph.addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
    graph.addNode (std::make_unique<IO> (IO::midiInputNode), { 2 });
    graph.addNode (std::make_unique<PassThroughNode>(), { 3 });
    graph.addNode (std::make_unique<IO> (IO::audioOutputNode), { 4 });
    graph.addNode (std::make_unique<IO> (IO::midiOutputNode), { 5 });
    // Input channels 0–3 go to the pass-through's channels 0–3, so 2 and 3 reach its side-chain
    // bus.
    for (int ch = 0; ch < 4; ++ch)
        graph.connect (1, ch, 3, ch);
    graph.connect (3, 0, 4, 0);
    graph.connect (3, 1, 4, 1);
    graph.prepareToPlay (48000.0, preparedBlock);

    // With the (64, 512) arguments, a graph prepared for 64 samples is handed 512 per call.
    juce::AudioBuffer<float> buffer (4, callerBlock);
    juce::Random random (1);
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < callerBlock; ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    juce::MidiBuffer midi;
    // Reserves MIDI storage before timing starts.
    midi.ensureSize (512);

    for (auto _ : state)
    {
        graph.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // Items processed are samples, so the report gives a per-sample rate as well as the time per
    // block.
    state.SetItemsProcessed (state.iterations() * callerBlock);
    state.SetLabel ("ns per block; prepared " + std::to_string (preparedBlock) + ", caller " + std::to_string (callerBlock));
}
} // namespace

// (prepared block size, caller block size): plain blocks, and a caller block split into chunks.
BENCHMARK (fiveNodeGraph)->Args ({ 64, 64 })->Args ({ 512, 512 })->Args ({ 64, 512 });
