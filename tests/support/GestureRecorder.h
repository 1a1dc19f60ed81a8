#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Records what a host hears of parameter changes, in order, as the VST2 wrapper forwards them:
// "begin <index>", "value <index> <value>", "end <index>".
class GestureRecorder : public juce::AudioProcessorListener
{
public:
    explicit GestureRecorder (juce::AudioProcessor& processor) : mProcessor (processor) { mProcessor.addListener (this); }
    ~GestureRecorder() override { mProcessor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.add ("value " + juce::String (index) + " " + juce::String (value, 3));
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.add ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.add ("end " + juce::String (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::StringArray events;

private:
    juce::AudioProcessor& mProcessor;
};
