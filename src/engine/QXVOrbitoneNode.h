#pragma once

#include "QXVLivePropertyCache.h"
#include "graph/QXVProcessorNodeBase.h"

// Stand-in effect node: main input in, main input out. The side-chain (inputs 2-3) never reaches
// the output. It keeps the node's real property vocabulary and live property cache, pulls its
// parameters every block and follows the node base's block-start protocol.
class QXVOrbitoneNode : public QXVProcessorNodeBase
{
public:
    static constexpr int NUM_PARAMETER_SLOTS = 19;

    QXVOrbitoneNode (int nodeId, QXVProcessorInterface* processorInterface);
    ~QXVOrbitoneNode() override;

    using juce::AudioProcessor::processBlock;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void prepareStateInformation() override {}
    void stateInformationUpdated (bool) override {}
    void playbackStartSync() override {}
    void playbackEnded() override {}
    void flushAndResync (bool) override {}
    void initMappedParameters() override;
    void processMappedParameters (const juce::AudioBuffer<float>& buffer) override;
    void initVoicedParameters (int) override {}
    void processVoicedParameters (int) override {}
    void initUserDefinedProperties() override;
    void assertUserPropertiesNotUsingDefault() override {}

    QXVOrbitoneNodeInfo::LivePropertyCache mLivePropertyCache;
    // The mapped value of every slot after the last parameter pull.
    std::array<float, NUM_PARAMETER_SLOTS> mMappedParameterValues {};
};
