#include "OrbitoneAudioProcessor.h"
#include "QXVGlobalInfoInterface.h"

OrbitoneAudioProcessor::~OrbitoneAudioProcessor()
{
    // First, while this object is still whole: pool jobs call back through its interface.
    stopBackgroundWork();
}

juce::AudioProcessorEditor* OrbitoneAudioProcessor::createEditor()
{
    if (auto* globalInfo = getGlobalInfo())
        globalInfo->loadFromDisk();
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new OrbitoneAudioProcessor(); }
