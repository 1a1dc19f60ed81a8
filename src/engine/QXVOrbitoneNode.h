#pragma once

#include "graph/QXVProcessorNodeBase.h"

// Stand-in effect node: main input in, main input out. The side-chain (inputs 2-3) never reaches
// the output.
class QXVOrbitoneNode : public QXVProcessorNodeBase
{
public:
    QXVOrbitoneNode (int nodeId, QXVProcessorInterface* processorInterface);

    using juce::AudioProcessor::processBlock;
    const juce::String getName() const override { return "QXVOrbitoneNode_Main"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
