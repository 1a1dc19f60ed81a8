#include "OrbitoneAudioProcessor.h"
#include "QXVGlobalInfoInterface.h"

juce::AudioProcessorEditor* OrbitoneAudioProcessor::createEditor()
{
    if (auto* globalInfo = getGlobalInfo())
        globalInfo->loadFromDisk();
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new OrbitoneAudioProcessor(); }
