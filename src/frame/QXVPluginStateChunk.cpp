#include "QXVPluginStateChunk.h"
#include "QXVVersion.h"
#include <juce_audio_processors/juce_audio_processors.h>

void QXVPluginStateChunk::write (QXVProcessorInterface&, juce::MemoryBlock& destination)
{
    juce::XmlElement root ("Orbitone");
    root.createNewChildElement ("Meta")->setAttribute ("VERSION", QXVVersion::VERSION);
    juce::AudioProcessor::copyXmlToBinary (root, destination);
}

void QXVPluginStateChunk::read (QXVProcessorInterface&, const void*, int) {}
