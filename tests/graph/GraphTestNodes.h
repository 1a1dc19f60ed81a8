/*
 * Test helpers for the graph tests. TestGraph opens up the protected connection, rebuild and flag
 * calls of the Corvexa graph so a test can do what the graph manager does. TestNode and its
 * subclasses are small processors with fixed channel counts, latency and MIDI flags, and each one
 * counts the calls the graph makes into it. Subclasses change only the render hook that
 * processBlock calls. The free functions build expected OpRecords and list MIDI event positions,
 * so tests can compare a compiled sequence or a MIDI result in one expression.
 */
#pragma once

#include "graph/AudioProcessorGraph.h"
#include "graph/GraphRenderSequence.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace graphtest
{
using Graph = Corvexa::AudioProcessorGraph;
using IO = Graph::AudioGraphIOProcessor;
using Sequence = Corvexa::GraphRenderSequence<float>;
using OpType = Sequence::OpType;
using OpRecord = Sequence::OpRecord;

// A graph that lets tests do what the graph manager does: connect, disconnect, suspend.
class TestGraph : public Graph
{
public:
    // The play configuration is set at construction, so connection checks see the graph's input
    // and output counts.
    TestGraph (int ins, int outs, double rate = 48000.0, int maxBlock = 64)
    {
        setPlayConfigDetails (ins, outs, rate, maxBlock);
    }

    // Passing rebuild false lets a test record several connections and then rebuild once.
    void connect (juce::uint32 src, int srcCh, juce::uint32 dst, int dstCh, bool rebuild = true)
    {
        _recordConnection ({ { src, srcCh }, { dst, dstCh } });
        if (rebuild)
            _topologyChanged();
    }

    // Disconnecting always rebuilds straight away.
    void disconnect (juce::uint32 src, int srcCh, juce::uint32 dst, int dstCh)
    {
        _eraseConnection ({ { src, srcCh }, { dst, dstCh } });
        _topologyChanged();
    }

    // Appends without going through _recordConnection, so a test can place the same connection
    // twice.
    void recordDuplicate (juce::uint32 src, int srcCh, juce::uint32 dst, int dstCh)
    {
        connections.add ({ { src, srcCh }, { dst, dstCh } });
    }

    void suspendRebuilds() { ++rebuildSuspendCount; }
    // Only the resume that brings the count back to zero rebuilds. A resume with no suspension
    // drives it negative, and then nothing rebuilds.
    void resumeRebuilds()
    {
        if (--rebuildSuspendCount == 0)
            _topologyChanged();
    }

    // Reads and clears the flag in one step.
    bool takeRebuiltFlag() { return sequenceRebuilt.exchange (false); }
    void markNodeLatencyChanged() { nodeLatencyChanged = true; }
    bool nodeLatencyFlag() const { return nodeLatencyChanged.load(); }

    int rebuildHookCalls = 0;

protected:
    // Counts calls to the graph's hook that follows each sequence rebuild.
    void renderingSequenceRebuilt() override { ++rebuildHookCalls; }
};

// Base of the small test processors: fixed channel counts, latency and MIDI flags, and
// counters of what the graph did to it.
class TestNode : public juce::AudioProcessor
{
public:
    TestNode (int ins, int outs, int latency = 0, bool midiIn = false, bool midiOut = false)
        : juce::AudioProcessor (makeBuses (ins, outs)), mAcceptsMidi (midiIn), mProducesMidi (midiOut)
    {
        // The latency is fixed at construction and reported to the graph like any processor
        // latency.
        setLatencySamples (latency);
    }

    // A test can point destroyedFlag at a bool to learn when the graph deletes the node.
    ~TestNode() override
    {
        if (destroyedFlag != nullptr)
            *destroyedFlag = true;
    }

    // A zero count leaves that bus out. Buses that are present are enabled by default.
    static BusesProperties makeBuses (int ins, int outs)
    {
        BusesProperties buses;
        if (ins > 0)
            buses = buses.withInput ("In", juce::AudioChannelSet::discreteChannels (ins), true);
        if (outs > 0)
            buses = buses.withOutput ("Out", juce::AudioChannelSet::discreteChannels (outs), true);
        return buses;
    }

    const juce::String getName() const override { return "TestNode"; }
    void prepareToPlay (double, int) override { ++prepareCalls; }
    void releaseResources() override { ++releaseCalls; }
    using juce::AudioProcessor::processBlock;
    // Counts the call, then hands the block to the render hook. The bypassed path is counted
    // separately and never renders.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        ++processCalls;
        render (buffer, midi);
    }
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override { ++bypassedCalls; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return mAcceptsMidi; }
    bool producesMidi() const override { return mProducesMidi; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Atomic because the graph may call in from a rendering thread while the test thread reads
    // them.
    std::atomic<int> prepareCalls { 0 };
    std::atomic<int> releaseCalls { 0 };
    std::atomic<int> processCalls { 0 };
    std::atomic<int> bypassedCalls { 0 };
    bool* destroyedFlag = nullptr;

protected:
    virtual void render (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

private:
    bool mAcceptsMidi, mProducesMidi;
};

// Multiplies every channel by a gain (1 makes it a pass-through).
class GainNode : public TestNode
{
public:
    GainNode (int channels, float gainToUse, int latency = 0) : TestNode (channels, channels, latency), gain (gainToUse) {}

protected:
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.applyGain (gain); }

private:
    float gain;
};

// Delays every channel, and its MIDI, by a fixed number of samples, and reports it.
class FixedDelayNode : public TestNode
{
public:
    FixedDelayNode (int channels, int delaySamples, bool withMidi = false)
        : TestNode (channels, channels, delaySamples, withMidi, withMidi), delay (delaySamples)
    {
        // Each line holds delay + 1 samples, and there is at least one line so lines[0] exists
        // even with zero channels. With delay 3 a line of 4 is written at pos + 3 and read at pos,
        // so a sample comes back 3 samples later.
        lines.resize ((size_t) juce::jmax (1, channels), std::vector<float> ((size_t) delaySamples + 1, 0.0f));
        pending.ensureSize (512);
        scratch.ensureSize (512);
    }

protected:
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto& line = lines[(size_t) ch];
            auto* data = buffer.getWritePointer (ch);
            size_t pos = position;
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                line[(pos + (size_t) delay) % line.size()] = data[i];
                data[i] = line[pos % line.size()];
                pos = (pos + 1) % line.size();
            }
        }
        // A single position is shared by all channels and advances once per block.
        position = (position + (size_t) buffer.getNumSamples()) % lines[0].size();

        const int n = buffer.getNumSamples();
        // Pending events are shifted by delay. Those that now fall inside this block go out, and
        // the rest are kept, moved back by n for the next block. With delay 100 and n 64, an event
        // at 10 waits at 46 and goes out in the next block.
        pending.addEvents (midi, 0, n, delay);
        midi.clear();
        midi.addEvents (pending, 0, n, 0);
        scratch.clear();
        scratch.addEvents (pending, n, -1, -n);
        pending.swapWith (scratch);
    }

private:
    int delay;
    std::vector<std::vector<float>> lines;
    size_t position = 0;
    juce::MidiBuffer pending, scratch;
};

// out0 = in0 + in1.
class SumNode : public TestNode
{
public:
    SumNode() : TestNode (2, 1) {}

protected:
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Adds channel 1 into channel 0. The buffer has two channels for the inputs, and channel 0
        // is the single output.
        buffer.addFrom (0, 0, buffer, 1, 0, buffer.getNumSamples());
    }
};

// Emits one note-on at a fixed sample of every block it renders.
class MidiEmitterNode : public TestNode
{
public:
    // No audio buses: the node only produces MIDI.
    explicit MidiEmitterNode (int sample) : TestNode (0, 0, 0, false, true), at (sample) {}

protected:
    void render (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), at);
    }

private:
    int at;
};

// Builds the expected record of a process op for a node, its MIDI slot and its channel slots.
inline OpRecord process (int nodeId, int midiSlot, juce::Array<int> channels)
{
    return { OpType::process, nodeId, midiSlot, channels };
}
// Builds any other op record with an empty channel list.
inline OpRecord op (OpType type, int first, int second = 0) { return { type, first, second, {} }; }

// Lists event sample positions in buffer order.
inline std::vector<int> eventTimes (const juce::MidiBuffer& midi)
{
    std::vector<int> times;
    for (const auto metadata : midi)
        times.push_back (metadata.samplePosition);
    return times;
}
} // namespace graphtest
