#include "QXVOrbitoneNode.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSharedDefines.h"

QXVOrbitoneNode::QXVOrbitoneNode (int nodeId, QXVProcessorInterface* processorInterface)
    : QXVProcessorNodeBase (nodeId, processorInterface,
                            BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    if (auto* globalInfo = processorInterface->getGlobalInfo())
    {
        globalInfo->setDefaultSetting ("NODE_START_RESET", false);
        globalInfo->setDefaultSetting ("NODE_STOP_RESET", true);
    }
    getState().setProperty (QXVNodeBasePropertyIdentifiers[1], "DEFAULT", nullptr);
}

void QXVOrbitoneNode::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    mPrepared = true;
}

void QXVOrbitoneNode::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}
