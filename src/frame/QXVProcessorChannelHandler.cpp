/*
 * Moves one chunk at a time between the host buffer and the four-channel scratch buffer. gather
 * fills channels 0-3 from the main and side-chain input buses, reading at the chunk's host offset
 * and writing at scratch offset 0. scatter copies channels 0-1 back to the output bus at that same
 * offset.
 */
#include "QXVProcessorChannelHandler.h"

QXVProcessorChannelHandler::QXVProcessorChannelHandler (QXVProcessorInterface* processorInterface, juce::String inputBus,
                                                        juce::String sideChainBus, juce::String outputBus)
    : QXVProcessorAccess (processorInterface), mInputBusName (inputBus), mSideChainBusName (sideChainBus), mOutputBusName (outputBus)
{
}

void QXVProcessorChannelHandler::prepare (int maximumBlockSize)
{
    // The buffer is reallocated without keeping its old content and then zeroed, so its channels
    // stay silent until gathered.
    mScratch.setSize (4, juce::jmax (1, maximumBlockSize), false, true, false);
    mScratch.clear();
}

namespace
{
void copyPair (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination, int destinationChannel, int startSample, int numSamples)
{
    const int sourceChannels = source.getNumChannels();
    for (int pairChannel = 0; pairChannel < 2; ++pairChannel)
    {
        // A bus with no channels writes silence. With one channel, jmin(pairChannel, 0) maps both
        // channels of the pair to channel 0.
        if (sourceChannels == 0)
            destination.clear (destinationChannel + pairChannel, 0, numSamples);
        else
            destination.copyFrom (destinationChannel + pairChannel, 0, source, juce::jmin (pairChannel, sourceChannels - 1), startSample, numSamples);
    }
}
} // namespace

void QXVProcessorChannelHandler::gather (juce::AudioProcessor& processor, juce::AudioBuffer<float>& hostBuffer, int startSample, int numSamples) noexcept
{
    const auto mainInput = processor.getBusBuffer (hostBuffer, true, 0);
    copyPair (mainInput, mScratch, 0, startSample, numSamples);

    // The side-chain is copied only when a second input bus exists and is enabled; otherwise
    // channels 2-3 are silenced.
    if (processor.getBusCount (true) > 1 && processor.getBus (true, 1)->isEnabled())
        copyPair (processor.getBusBuffer (hostBuffer, true, 1), mScratch, 2, startSample, numSamples);
    else
    {
        mScratch.clear (2, 0, numSamples);
        mScratch.clear (3, 0, numSamples);
    }
}

void QXVProcessorChannelHandler::scatter (juce::AudioProcessor& processor, juce::AudioBuffer<float>& hostBuffer, int startSample, int numSamples) noexcept
{
    auto output = processor.getBusBuffer (hostBuffer, false, 0);
    for (int channel = 0; channel < juce::jmin (2, output.getNumChannels()); ++channel)
        output.copyFrom (channel, startSample, mScratch, channel, 0, numSamples);
}
