#pragma once

#include "frame/QXVProcessorAccess.h"
#include <juce_audio_processors/juce_audio_processors.h>

// Gathers the host's main and side-chain channels into a four-channel scratch buffer:
// 0 main left, 1 main right, 2 side-chain left, 3 side-chain right. A mono bus feeds both sides
// of its pair; a missing or unusable bus gives silence.
class QXVProcessorChannelHandler : public QXVProcessorAccess
{
public:
    QXVProcessorChannelHandler (QXVProcessorInterface* processorInterface, juce::String inputBus, juce::String sidechainBus, juce::String outputBus);

    void prepare (int samplesPerBlock);
    int getPreparedBlockSize() const noexcept { return mScratchBuffer.getNumSamples(); }

    // Audio thread: no allocation. numSamples must not exceed the prepared size.
    void gather (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& hostBuffer, int numSamples) noexcept;

    juce::String mInputBusName, mSidechainBusName, mOutputBusName;
    juce::AudioBuffer<float> mScratchBuffer;
};
