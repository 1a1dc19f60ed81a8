/*
 * Builds and runs a compiled render sequence. Each add...Op call wraps one slot operation in a
 * RenderingOp and stores a matching OpRecord, so op i and record i describe the same step.
 * prepareBuffers sizes the shared rendering buffer, outputAudio and the MIDI slots before any
 * rendering. perform then runs every op in order over one Context that points into those slots,
 * and writes outputAudio and outputMidi back into the caller's buffers. Blocks longer than the
 * prepared size go through _performChunked, which calls perform once per slice and gathers the
 * MIDI.
 */
#include "GraphRenderSequence.h"

#include "platform/QXVVectorOps.h"

namespace Corvexa
{
namespace
{
    // Bytes reserved in each MidiBuffer so that ordinary event counts fit without growing storage
    // on the audio thread.
    constexpr size_t MIDI_RESERVE_BYTES = 512;
}

template <typename FloatType>
GraphRenderSequence<FloatType>::GraphRenderSequence() = default;

template <typename FloatType>
GraphRenderSequence<FloatType>::~GraphRenderSequence()
{
    // Last to first, so a process op releases its node after everything built on it.
    for (int i = renderOps.size(); --i >= 0;)
        renderOps.remove (i);
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::addClearChannelOp (int index)
{
    // The lambda captures only the slot index and looks the slot up in the Context on each call,
    // so the op keeps no pointer into buffers that prepareBuffers may reallocate.
    _addOp (GraphRenderingOps::createOp<FloatType> ([index] (const Context& c) {
                       QXVVectorOps::clear (c.audioBuffers[index], c.numSamples);
                   }),
           { OpType::clearChannel, index, 0, {} });
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::addCopyChannelOp (int srcIndex, int dstIndex)
{
    _addOp (GraphRenderingOps::createOp<FloatType> ([srcIndex, dstIndex] (const Context& c) {
                       QXVVectorOps::copy (c.audioBuffers[dstIndex], c.audioBuffers[srcIndex], c.numSamples);
                   }),
           { OpType::copyChannel, srcIndex, dstIndex, {} });
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::addAddChannelOp (int srcIndex, int dstIndex)
{
    // Sums into the destination rather than replacing it, so the destination's earlier content
    // stays in the mix.
    _addOp (GraphRenderingOps::createOp<FloatType> ([srcIndex, dstIndex] (const Context& c) {
                       QXVVectorOps::add (c.audioBuffers[dstIndex], c.audioBuffers[srcIndex], c.numSamples);
                   }),
           { OpType::addChannel, srcIndex, dstIndex, {} });
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::addClearMidiBufferOp (int index)
{
    _addOp (GraphRenderingOps::createOp<FloatType> ([index] (const Context& c) {
                       c.midiBuffers[index].clear();
                   }),
           { OpType::clearMidi, index, 0, {} });
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::addCopyMidiBufferOp (int srcIndex, int dstIndex)
{
    // Copy replaces every destination event with all source events; length -1 takes events at any
    // position, while the add op below takes only events in [0, numSamples).
    _addOp (GraphRenderingOps::createOp<FloatType> ([srcIndex, dstIndex] (const Context& c) {
                       auto& dst = c.midiBuffers[dstIndex];
                       dst.clear();
                       dst.addEvents (c.midiBuffers[srcIndex], 0, -1, 0);
                   }),
           { OpType::copyMidi, srcIndex, dstIndex, {} });
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::addAddMidiBufferOp (int srcIndex, int dstIndex)
{
    _addOp (GraphRenderingOps::createOp<FloatType> ([srcIndex, dstIndex] (const Context& c) {
                       c.midiBuffers[dstIndex].addEvents (c.midiBuffers[srcIndex], 0, c.numSamples, 0);
                   }),
           { OpType::addMidi, srcIndex, dstIndex, {} });
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::addDelayChannelOp (int channel, int delaySize)
{
    // Delay ops keep a ring or pending events across blocks, so they are full classes rather than
    // lambdas; the record's second field holds the delay in samples.
    _addOp (std::make_unique<GraphRenderingOps::DelayChannelOp<FloatType>> (channel, delaySize),
           { OpType::delayChannel, channel, delaySize, {} });
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::addDelayMidiBufferOp (int index, int delaySize)
{
    _addOp (std::make_unique<GraphRenderingOps::DelayMidiOp<FloatType>> (index, delaySize),
           { OpType::delayMidi, index, delaySize, {} });
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::addProcessOp (const AudioProcessorGraph::Node::Ptr& node,
                                                   const juce::Array<int>& audioChannelsUsed,
                                                   int totalNumChannels,
                                                   int midiBufferIndex)
{
    // The record keeps the node uid cast to int as first, the MIDI slot as second, and the channel
    // list.
    _addOp (std::make_unique<GraphRenderingOps::ProcessOp<FloatType>> (node, audioChannelsUsed, totalNumChannels, midiBufferIndex),
           { OpType::process, (int) node->nodeID.uid, midiBufferIndex, audioChannelsUsed });
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::_addOp (std::unique_ptr<RenderingOp> op, OpRecord record)
{
    // The OwnedArray takes ownership of the released pointer. The record is pushed right after, so
    // the two lists stay the same length and share their order.
    renderOps.add (op.release());
    mOpRecords.push_back (std::move (record));
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::prepareBuffers (int blockSize)
{
    // A zero block size would leave chunked processing without progress.
    blockSize = juce::jmax (1, blockSize);

    // One channel more than numBuffersNeeded, so the buffer keeps at least one channel even when
    // the builder needed none.
    renderingBuffer.setSize (numBuffersNeeded + 1, blockSize);
    renderingBuffer.clear();
    outputAudio.setSize (numBuffersNeeded + 1, blockSize);
    outputAudio.clear();

    callerAudio = nullptr;
    callerMidi = nullptr;
    outputMidi.clear();

    // clearQuick keeps the array's storage; resize then default-constructs one MidiBuffer per
    // needed MIDI slot.
    midiBuffers.clearQuick();
    midiBuffers.resize (numMidiBuffersNeeded);

    outputMidi.ensureSize (MIDI_RESERVE_BYTES);
    midiChunk.ensureSize (MIDI_RESERVE_BYTES);
    mChunkedMidiOutput.ensureSize (MIDI_RESERVE_BYTES);
    for (auto& m : midiBuffers)
        m.ensureSize (MIDI_RESERVE_BYTES);
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::releaseBuffers()
{
    renderingBuffer.setSize (1, 1);
    outputAudio.setSize (1, 1);
    callerAudio = nullptr;
    callerMidi = nullptr;
    outputMidi.clear();
    midiBuffers.clear();
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::perform (juce::AudioBuffer<FloatType>& buffer,
                                              juce::MidiBuffer& midiMessages,
                                              juce::AudioPlayHead* playHead)
{
    // Audio thread: no allocation once prepared, unless the caller's block grows beyond any
    // seen before or a MIDI buffer outgrows its reservation.
    const int numSamples = buffer.getNumSamples();
    // The prepared block size, at least 1, is the most samples one pass can render.
    const int maxSamples = renderingBuffer.getNumSamples();

    // Example: prepared for 512 and handed 1200 samples, the block runs as chunks of 512, 512 and
    // 176.
    if (numSamples > maxSamples)
    {
        _performChunked (buffer, midiMessages, playHead);
        return;
    }

    callerAudio = &buffer;

    // Grows only, and may allocate. A caller with more channels or samples than any earlier call
    // resizes outputAudio here.
    if (outputAudio.getNumChannels() < buffer.getNumChannels() || outputAudio.getNumSamples() < numSamples)
        outputAudio.setSize (juce::jmax (1, buffer.getNumChannels()), numSamples);

    // AudioBuffer::clear sets the cleared flag, but the per-channel loop does not. That loop
    // zeroes only the samples this block uses when outputAudio is longer than the block.
    if (! outputAudio.hasBeenCleared())
    {
        if (outputAudio.getNumSamples() == numSamples)
        {
            outputAudio.clear();
        }
        else
        {
            for (int ch = 0; ch < outputAudio.getNumChannels(); ++ch)
                QXVVectorOps::clear (outputAudio.getWritePointer (ch), numSamples);
        }
    }

    callerMidi = &midiMessages;
    outputMidi.clear();
    // Ops write through raw channel pointers, which do not update the buffer's cleared flag, so
    // the flag is set to not-cleared up front.
    renderingBuffer.setNotClear();

    // Slot k is channel k of renderingBuffer. numSamples is this block's length, not the prepared
    // size.
    const Context context { renderingBuffer.getArrayOfWritePointers(), midiBuffers.begin(), playHead, numSamples };

    // Ops run in the order they were added, so each one sees everything written by earlier ops.
    for (auto* op : renderOps)
        op->perform (context);

    // A still-cleared outputAudio means silence. The caller's buffer is zeroed only if it is not
    // already flagged as cleared.
    if (outputAudio.hasBeenCleared())
    {
        if (! buffer.hasBeenCleared())
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                QXVVectorOps::clear (buffer.getWritePointer (ch), numSamples);
    }
    else
    {
        // Copies only the caller's channel count; after the resize above, outputAudio has at least
        // that many channels.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            QXVVectorOps::copy (buffer.getWritePointer (ch), outputAudio.getReadPointer (ch), numSamples);
    }

    // The caller's MIDI is replaced by outputMidi's events in [0, numSamples); events outside that
    // range are dropped.
    midiMessages.clear();
    midiMessages.addEvents (outputMidi, 0, numSamples, 0);

    // callerAudio points at the caller's buffer only for the length of this call.
    callerAudio = nullptr;
}

template <typename FloatType>
void GraphRenderSequence<FloatType>::_performChunked (juce::AudioBuffer<FloatType>& buffer,
                                                      juce::MidiBuffer& midiMessages,
                                                      juce::AudioPlayHead* playHead)
{
    const int numSamples = buffer.getNumSamples();
    const int maxSamples = renderingBuffer.getNumSamples();

    // The caller's MIDI stays untouched until the end: removing events from a MidiBuffer
    // may shrink (reallocate) its storage, so the output gathers in a reserved buffer.
    mChunkedMidiOutput.clear();

    // Example: numSamples 1200 and maxSamples 512 give start/size pairs 0/512, 512/512 and
    // 1024/176.
    for (int start = 0; start < numSamples; start += maxSamples)
    {
        const int size = juce::jmin (maxSamples, numSamples - start);

        // Refers to the caller's channels offset by start without copying, so perform renders
        // straight into the caller's samples.
        juce::AudioBuffer<FloatType> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, size);

        midiChunk.clear();
        // Takes this chunk's events and shifts them to start at 0. Example: an event at 700
        // becomes 188 in the chunk that starts at 512.
        midiChunk.addEvents (midiMessages, start, size, -start);

        // The chunk is never longer than maxSamples, so this call does not chunk again.
        perform (chunk, midiChunk, playHead);

        // Shifts the chunk's output events back by start to the caller's timeline.
        mChunkedMidiOutput.addEvents (midiChunk, 0, size, start);
    }

    // Events before 0 or past the block were given to no chunk; they are carried over unchanged.
    for (const auto metadata : midiMessages)
        if (metadata.samplePosition < 0 || metadata.samplePosition >= numSamples)
            mChunkedMidiOutput.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    midiMessages.clear();
    for (const auto metadata : mChunkedMidiOutput)
        midiMessages.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
}

// Only the float specialisation is defined in this file.
template class GraphRenderSequence<float>;

} // namespace Corvexa
