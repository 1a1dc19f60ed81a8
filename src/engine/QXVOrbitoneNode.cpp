#include "QXVOrbitoneNode.h"

#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVNodeHandler_Parameters.h"
#include "parameters/QXVParameter.h"

QXVOrbitoneNode::QXVOrbitoneNode (int nodeId, QXVProcessorInterface* processorInterface)
    : QXVProcessorNodeBase (processorInterface,
                            BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                            nodeId, "QXVOrbitoneNode_Main", NUM_PARAMETER_SLOTS)
{
    if (auto* globalInfo = processorInterface != nullptr ? processorInterface->getGlobalInfo() : nullptr)
    {
        globalInfo->setDefaultSetting (QXVNodeBaseDefines::NODE_START_RESET, QXVNodeBaseDefines::NODE_START_RESET_DEFAULT);
        globalInfo->setDefaultSetting (QXVNodeBaseDefines::NODE_STOP_RESET, QXVNodeBaseDefines::NODE_STOP_RESET_DEFAULT);
    }
    initUserDefinedProperties();
}

QXVOrbitoneNode::~QXVOrbitoneNode() = default;

void QXVOrbitoneNode::initUserDefinedProperties()
{
    mLivePropertyCache.initUserDefinedProperties (mNodeState);
    assertUserPropertiesNotUsingDefault();
}

void QXVOrbitoneNode::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    QXVProcessorNodeBase::prepareToPlay (sampleRate, maximumBlockSize);
    mIsNodePrepared = true;
}

void QXVOrbitoneNode::initMappedParameters()
{
    for (int slot = 0; slot < NUM_PARAMETER_SLOTS; ++slot)
        if (auto* parameter = mParameterHandler->getParameterPointer (slot))
            mMappedParameterValues[(size_t) slot] = parameter->getNextSmoothMappedValue (0);
}

void QXVOrbitoneNode::processMappedParameters (const juce::AudioBuffer<float>& buffer)
{
    auto& handler = *mParameterHandler;
    for (int slot = 0; slot < NUM_PARAMETER_SLOTS; ++slot)
    {
        auto* parameter = handler.getParameterPointer (slot);
        if (parameter == nullptr)
            continue;

        if (parameter->consumeValueChanged())
        {
            handler.mModulationOffsets[(size_t) slot].store (0.0f, std::memory_order_relaxed);
            handler.mNormalisedValues[(size_t) slot].store (parameter->getValue(), std::memory_order_relaxed);
        }
        mMappedParameterValues[(size_t) slot] = parameter->getNextSmoothMappedValue (buffer.getNumSamples());
    }
}

void QXVOrbitoneNode::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Audio thread, under the node's callback lock for the whole block.
    const juce::ScopedLock lock (getCallbackLock());

    if (! mIsNodePrepared)
        if (auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr)
            graph->prepareNode (mNodeID);

    runBlockStart (buffer);

    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}
