#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The processor's fixed answers to the host: name, no tail, no MIDI, an editor, one unnamed
// program, the accepted bus layouts and the reported parameter identifiers.
class QXVProcessorOverrides : public juce::AudioProcessor,
                              private juce::VST3ClientExtensions
{
public:
    using juce::AudioProcessor::AudioProcessor;

    const juce::String getName() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    // JUCE 7 finds the extensions by a cast; the accessor is kept for callers.
    juce::VST3ClientExtensions* getVST3ClientExtensions();
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    juce::String getParameterID (int index) override;

private:
    bool getPluginHasMainInput() const override;
};
