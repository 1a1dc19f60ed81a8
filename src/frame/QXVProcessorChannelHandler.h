#pragma once

#include "QXVProcessorAccess.h"
#include <juce_audio_processors/juce_audio_processors.h>

// Gathers the host's main and side-chain channels into a four-channel scratch buffer
// (0-1 main, 2-3 side-chain; a mono bus feeds both of its pair) and hands the first two back.
class QXVProcessorChannelHandler : public QXVProcessorAccess
{
public:
    QXVProcessorChannelHandler (QXVProcessorInterface* processorInterface, juce::String inputBus, juce::String sideChainBus, juce::String outputBus);

    void prepare (int maximumBlockSize);
    int getPreparedBlockSize() const noexcept { return mScratch.getNumSamples(); }

    // Audio thread: no allocation. numSamples must not exceed the prepared size.
    void gather (juce::AudioProcessor& processor, juce::AudioBuffer<float>& hostBuffer, int startSample, int numSamples) noexcept;
    void scatter (juce::AudioProcessor& processor, juce::AudioBuffer<float>& hostBuffer, int startSample, int numSamples) noexcept;

    juce::AudioBuffer<float>& getScratch() noexcept { return mScratch; }

    const juce::String mInputBusName, mSideChainBusName, mOutputBusName;

private:
    juce::AudioBuffer<float> mScratch;
};
