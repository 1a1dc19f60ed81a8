#include "GraphRenderingOps.h"

namespace Corvexa::GraphRenderingOps
{
namespace
{
    constexpr size_t MIDI_RESERVE_BYTES = 512;
}

template <typename FloatType>
DelayChannelOp<FloatType>::DelayChannelOp (int channel, int delaySize)
    : mChannel (channel),
      mRingSize (delaySize + 1),
      mRing ((size_t) (delaySize + 1), true),
      mReadPos (0),
      mWritePos (delaySize)
{
}

template <typename FloatType>
void DelayChannelOp<FloatType>::perform (const GraphRenderContext<FloatType>& context)
{
    auto* data = context.audioBuffers[mChannel];

    for (int i = 0; i < context.numSamples; ++i)
    {
        mRing[mWritePos] = data[i];
        data[i] = mRing[mReadPos];

        if (++mReadPos == mRingSize)
            mReadPos = 0;
        if (++mWritePos == mRingSize)
            mWritePos = 0;
    }
}

template <typename FloatType>
DelayMidiOp<FloatType>::DelayMidiOp (int midiBufferIndex, int delaySamples)
    : mIndex (midiBufferIndex), mDelay (delaySamples)
{
    mPending.ensureSize (MIDI_RESERVE_BYTES);
    mScratch.ensureSize (MIDI_RESERVE_BYTES);
}

template <typename FloatType>
void DelayMidiOp<FloatType>::perform (const GraphRenderContext<FloatType>& context)
{
    auto& buffer = context.midiBuffers[mIndex];
    const int numSamples = context.numSamples;

    mPending.addEvents (buffer, 0, numSamples, mDelay);
    buffer.clear();
    buffer.addEvents (mPending, 0, numSamples, 0);

    // What is left for later blocks, re-based to the start of the next block.
    mScratch.clear();
    mScratch.addEvents (mPending, numSamples, -1, -numSamples);
    mPending.swapWith (mScratch);
}

template <typename FloatType>
ProcessOp<FloatType>::ProcessOp (const AudioProcessorGraph::Node::Ptr& node,
                                 const juce::Array<int>& audioChannelsUsed,
                                 int totalNumChannels,
                                 int midiBufferIndex)
    : mNode (node),
      mProcessor (*node->getProcessor()),
      mAudioChannelsToUse (audioChannelsUsed),
      mTotalChans (juce::jmax (1, totalNumChannels)),
      mMidiBufferToUse (midiBufferIndex),
      mChannelPointers ((size_t) juce::jmax (1, totalNumChannels))
{
    while (mAudioChannelsToUse.size() < mTotalChans)
        mAudioChannelsToUse.add (0);
}

template <typename FloatType>
void ProcessOp<FloatType>::perform (const GraphRenderContext<FloatType>& context)
{
    mProcessor.setPlayHead (context.playHead);

    // The rendering buffer never moves while a sequence lives, so the pointers stay valid.
    if (! mChannelPointersFilled)
    {
        for (int k = 0; k < mTotalChans; ++k)
            mChannelPointers[k] = context.audioBuffers[mAudioChannelsToUse.getUnchecked (k)];

        mChannelPointersFilled = true;
    }

    // Refers to at most a few channels, so this uses the buffer's own pointer space.
    mBuffer.setDataToReferTo (mChannelPointers.get(), mTotalChans, context.numSamples);

    // A suspension is set under this lock: it waits for a block in flight, and every later block
    // sees it.
    const juce::ScopedLock processorLock (mNode->processorLock);
    if (mNode->suspended.load (std::memory_order_relaxed))
    {
        mBuffer.clear();
        return;
    }

    auto& midi = context.midiBuffers[mMidiBufferToUse];

    if (mNode->isEffectivelyBypassed())
        mProcessor.processBlockBypassed (mBuffer, midi);
    else
        mProcessor.processBlock (mBuffer, midi);
}

template class DelayChannelOp<float>;
template class DelayMidiOp<float>;
template class ProcessOp<float>;

} // namespace Corvexa::GraphRenderingOps
