#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The fixed answers every graph node of the program gives as a juce::AudioProcessor: no name of
// its own, no editor, one program, no state of its own (a node's state lives in its tree), MIDI in
// and out. Derived nodes bring their buses and their processing.
class QXVProcessorNodeDeepBase : public juce::AudioProcessor
{
public:
    explicit QXVProcessorNodeDeepBase (const BusesProperties& buses);

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override = 0;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override = 0;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVProcessorNodeDeepBase)
};
