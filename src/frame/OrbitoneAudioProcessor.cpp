#include "OrbitoneAudioProcessor.h"
#include "ui/views/OrbitoneAudioProcessorEditor.h"

juce::AudioProcessorEditor* OrbitoneAudioProcessor::createEditor() { return new OrbitoneAudioProcessorEditor (*this, this); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new OrbitoneAudioProcessor(); }
