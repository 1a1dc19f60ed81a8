#pragma once

#include "AudioProcessorGraph.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>

namespace Corvexa
{
// What every operation of a render sequence sees while one block renders: the sequence's
// audio slots (slot k is channel k of its rendering buffer), its MIDI slots, the play head
// and the number of samples of this call.
template <typename FloatType>
struct GraphRenderContext
{
    FloatType* const* audioBuffers = nullptr;
    juce::MidiBuffer* midiBuffers = nullptr;
    juce::AudioPlayHead* playHead = nullptr;
    int numSamples = 0;
};

namespace GraphRenderingOps
{
    // Every operation runs on the audio thread inside the graph's callback lock and must
    // neither allocate nor block beyond the locks it names.
    template <typename FloatType>
    class RenderingOp
    {
    public:
        RenderingOp() = default;
        virtual ~RenderingOp() = default;
        virtual void perform (const GraphRenderContext<FloatType>& context) = 0;

        JUCE_DECLARE_NON_COPYABLE (RenderingOp)
    };

    template <typename FloatType, typename Function>
    class LambdaOp final : public RenderingOp<FloatType>
    {
    public:
        explicit LambdaOp (Function&& fn) : mFunction (std::move (fn)) {}
        void perform (const GraphRenderContext<FloatType>& context) override { mFunction (context); }

    private:
        Function mFunction;
    };

    template <typename FloatType, typename Function>
    std::unique_ptr<RenderingOp<FloatType>> createOp (Function fn)
    {
        return std::make_unique<LambdaOp<FloatType, Function>> (std::move (fn));
    }

    // Delays one audio slot by a fixed number of samples, continuously across blocks.
    template <typename FloatType>
    class DelayChannelOp final : public RenderingOp<FloatType>
    {
    public:
        DelayChannelOp (int channel, int delaySize);
        void perform (const GraphRenderContext<FloatType>& context) override;

    private:
        const int mChannel;
        const int mRingSize;
        juce::HeapBlock<FloatType> mRing;
        int mReadPos = 0;
        int mWritePos = 0;
    };

    // Delays the events of one MIDI slot by a fixed number of samples; events that fall
    // beyond the block wait for later blocks.
    template <typename FloatType>
    class DelayMidiOp final : public RenderingOp<FloatType>
    {
    public:
        DelayMidiOp (int midiBufferIndex, int delaySamples);
        void perform (const GraphRenderContext<FloatType>& context) override;

    private:
        const int mIndex;
        const int mDelay;
        juce::MidiBuffer mPending;
        juce::MidiBuffer mScratch;
    };

    // Runs one node's processor on its slots.
    template <typename FloatType>
    class ProcessOp final : public RenderingOp<FloatType>
    {
    public:
        ProcessOp (const AudioProcessorGraph::Node::Ptr& node,
                   const juce::Array<int>& audioChannelsUsed,
                   int totalNumChannels,
                   int midiBufferIndex);
        void perform (const GraphRenderContext<FloatType>& context) override;

    private:
        const AudioProcessorGraph::Node::Ptr mNode;
        juce::AudioProcessor& mProcessor;
        juce::Array<int> mAudioChannelsToUse;
        const int mTotalChans;
        const int mMidiBufferToUse;
        juce::HeapBlock<FloatType*> mChannelPointers;
        juce::AudioBuffer<FloatType> mBuffer;
        bool mChannelPointersFilled = false;
    };
} // namespace GraphRenderingOps
} // namespace Corvexa
