/*
 * Fills a four-channel scratch buffer from the host's process buffer. prepare sizes the buffer
 * once for a block size, and gather then maps each mono or stereo input bus to a channel pair
 * before copying or clearing each of the four channels. The bus named as the input takes channels
 * 0 and 1; any other usable input bus takes 2 and 3.
 */
#include "QXVProcessorChannelHandler.h"

QXVProcessorChannelHandler::QXVProcessorChannelHandler (QXVProcessorInterface* processorInterface, juce::String inputBus,
                                                        juce::String sidechainBus, juce::String outputBus)
    : QXVProcessorAccess (processorInterface),
      mInputBusName (std::move (inputBus)),
      mSidechainBusName (std::move (sidechainBus)),
      mOutputBusName (std::move (outputBus))
{
}

void QXVProcessorChannelHandler::prepare (int samplesPerBlock)
{
    // At least one sample even for a zero block size; old content is dropped and the new space
    // cleared.
    mScratchBuffer.setSize (4, juce::jmax (1, samplesPerBlock), false, true, false);
    mScratchBuffer.clear();
}

void QXVProcessorChannelHandler::gather (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& hostBuffer, int numSamples) noexcept
{
    // -1 marks a channel with no source; it stays -1 when no usable bus fills that pair, and the
    // channel is then cleared.
    int sources[4] = { -1, -1, -1, -1 };

    for (int busIndex = 0; busIndex < processor.getBusCount (true); ++busIndex)
    {
        const auto* bus = processor.getBus (true, busIndex);
        const auto layout = bus->getCurrentLayout();
        const bool isStereo = layout == juce::AudioChannelSet::stereo();
        if (! isStereo && layout != juce::AudioChannelSet::mono())
            continue;

        // Any usable bus not named as the input lands on the side-chain pair, so with several such
        // buses the last one wins.
        const int pair = bus->getName() == mInputBusName ? 0 : 2;
        sources[pair] = bus->getChannelIndexInProcessBlockBuffer (0);
        // A mono bus reads its one channel twice, e.g. a mono side-chain at buffer channel 2 gives
        // sources 2 and 3 both the value 2.
        sources[pair + 1] = bus->getChannelIndexInProcessBlockBuffer (isStereo ? 1 : 0);
    }

    const bool hostIsClear = hostBuffer.hasBeenCleared();
    for (int channel = 0; channel < 4; ++channel)
    {
        const int source = sources[channel];
        // A source past the host buffer's channel count, or a host buffer flagged as cleared,
        // gives silence instead of a read.
        if (source < 0 || source >= hostBuffer.getNumChannels() || hostIsClear)
            mScratchBuffer.clear (channel, 0, numSamples);
        else
            mScratchBuffer.copyFrom (channel, 0, hostBuffer, source, 0, numSamples);
    }
}
