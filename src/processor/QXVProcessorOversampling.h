#pragma once

#include "frame/QXVProcessorAccess.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <vector>

// Processor-level oversampling around the graph. Order 0 (factor 1) only copies.
class QXVProcessorOversampling : public QXVProcessorAccess
{
public:
    QXVProcessorOversampling (QXVProcessorInterface* processorInterface, int numInputChannels, int numOutputChannels, int factor);

    // Builds a new oversampler of the given order for blocks of up to samplesPerBlock host samples.
    void prepare (double sampleRate, int samplesPerBlock, int order);

    // Total latency in host samples, as JUCE reports it (fractional).
    double getTotalLatency() const noexcept;

    // Latency of the up- and down-sampling halves in host samples, rounded half away from zero.
    static int computeUpsamplingLatency (int order);
    static int computeDownsamplingLatency (int order);

    int mNumInputChannels = 2;
    int mNumOutputChannels = 2;
    std::unique_ptr<juce::dsp::Oversampling<float>> mOversampler;
    std::vector<float*> mChannelPointers;
    int mFactor = 1;
    double mOversampledSampleRate = 0.0;
    int mOversampledBlockSize = 0;
    juce::MidiBuffer mGraphMidi, mPendingUpMidi, mPendingDownMidi;
    int mUpsamplingLatency = 0;
    int mDownsamplingLatency = 0;
};
