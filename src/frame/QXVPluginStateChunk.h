#pragma once

#include <juce_core/juce_core.h>

class QXVProcessorInterface;

// Stand-in: the plug-in state chunk the host stores with its project.
class QXVPluginStateChunk
{
public:
    static void write (QXVProcessorInterface& processor, juce::MemoryBlock& destination);
    static void read (QXVProcessorInterface& processor, const void* data, int sizeInBytes);
};
