#pragma once

#include "GraphRenderingOps.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace Corvexa
{
// A compiled graph: a pool of audio and MIDI slots and a flat list of operations on them.
// Built and sized off the audio thread, then run by the graph's processBlock.
template <typename FloatType>
class GraphRenderSequence
{
public:
    using Context = GraphRenderContext<FloatType>;
    using RenderingOp = GraphRenderingOps::RenderingOp<FloatType>;

    // What the builder compiled, kept beside the operations for diagnostics and tests.
    enum class OpType
    {
        clearChannel,
        copyChannel,
        addChannel,
        delayChannel,
        clearMidi,
        copyMidi,
        addMidi,
        delayMidi,
        process
    };

    struct OpRecord
    {
        OpType type;
        int first = 0;  // slot, source slot, or the node id of a process op
        int second = 0; // destination slot, delay in samples, or the MIDI slot of a process op
        juce::Array<int> channels;

        bool operator== (const OpRecord& other) const
        {
            return type == other.type && first == other.first && second == other.second && channels == other.channels;
        }
    };

    GraphRenderSequence();
    ~GraphRenderSequence();

    void addClearChannelOp (int index);
    void addCopyChannelOp (int srcIndex, int dstIndex);
    void addAddChannelOp (int srcIndex, int dstIndex);
    void addClearMidiBufferOp (int index);
    void addCopyMidiBufferOp (int srcIndex, int dstIndex);
    void addAddMidiBufferOp (int srcIndex, int dstIndex);
    void addDelayChannelOp (int channel, int delaySize);
    void addDelayMidiBufferOp (int index, int delaySize);
    void addProcessOp (const AudioProcessorGraph::Node::Ptr& node,
                       const juce::Array<int>& audioChannelsUsed,
                       int totalNumChannels,
                       int midiBufferIndex);

    int getNumOps() const noexcept { return renderOps.size(); }
    const std::vector<OpRecord>& getOpRecords() const noexcept { return mOpRecords; }

    // Renders one block in place. Blocks longer than the prepared size run in chunks.
    void perform (juce::AudioBuffer<FloatType>& buffer, juce::MidiBuffer& midiMessages, juce::AudioPlayHead* playHead);

    void prepareBuffers (int blockSize);
    void releaseBuffers();

    int numBuffersNeeded = 0;
    int numMidiBuffersNeeded = 0;

    juce::AudioBuffer<FloatType> renderingBuffer;
    juce::AudioBuffer<FloatType> outputAudio;
    juce::AudioBuffer<FloatType>* callerAudio = nullptr;
    juce::MidiBuffer* callerMidi = nullptr;
    juce::MidiBuffer outputMidi;
    juce::Array<juce::MidiBuffer> midiBuffers;
    juce::MidiBuffer midiChunk;

private:
    void _performChunked (juce::AudioBuffer<FloatType>& buffer, juce::MidiBuffer& midiMessages, juce::AudioPlayHead* playHead);

    void _addOp (std::unique_ptr<RenderingOp> op, OpRecord record);

    juce::OwnedArray<RenderingOp> renderOps;
    std::vector<OpRecord> mOpRecords;
    juce::MidiBuffer mChunkedMidiOutput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphRenderSequence)
};

} // namespace Corvexa
