#include "OrbitoneAudioProcessor.h"
#include "platform/QXVDisplayConnection.h"
#include "ui/views/OrbitoneAudioProcessorEditor.h"

OrbitoneAudioProcessor::~OrbitoneAudioProcessor()
{
    // First, while this object is still whole: pool jobs call back through its interface.
    stopBackgroundWork();
}

juce::AudioProcessorEditor* OrbitoneAudioProcessor::createEditor()
{
    // Without a display there is no window to build on: the host's request is refused (the VST2
    // wrapper then answers 0 and clears the editor flag) rather than building on a missing one.
    if (! QXVDisplayConnection::canShowWindows())
        return nullptr;
    return new OrbitoneAudioProcessorEditor (*this, this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new OrbitoneAudioProcessor(); }
