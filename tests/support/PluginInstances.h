#pragma once

// A plug-in instance made as the host's entry makes it, and its state as a host would save it.

#include "processor/OrbitoneAudioProcessor.h"

#include <memory>

namespace orbitone::test
{
inline std::unique_ptr<OrbitoneAudioProcessor> makeProcessor()
{
    return std::unique_ptr<OrbitoneAudioProcessor> (dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()));
}

inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace orbitone::test
