#pragma once

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>

// Stand-in: processing-load measurement, switched off until asked.
class QXVProcessorProfiling
{
public:
    std::atomic<bool> mIsActive { false };
    juce::AudioProcessLoadMeasurer mLoadMeasurer;
};
