#include "OrbitoneAudioProcessor.h"
#include "ui/views/OrbitoneAudioProcessorEditor.h"

OrbitoneAudioProcessor::~OrbitoneAudioProcessor()
{
    // First, while this object is still whole: pool jobs call back through its interface.
    stopBackgroundWork();
}

juce::AudioProcessorEditor* OrbitoneAudioProcessor::createEditor() { return new OrbitoneAudioProcessorEditor (*this, this); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new OrbitoneAudioProcessor(); }
