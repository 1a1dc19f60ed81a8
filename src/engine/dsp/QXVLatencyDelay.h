#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A multichannel delay line of a whole number of samples.
class QXVLatencyDelay
{
public:
    void prepare (int numChannels, int delaySamples);
    void reset (float unused = 0.0f);
    // In place; every channel of the buffer up to the delay's channel count.
    void process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    juce::AudioBuffer<float> mBuffer;
    int mDelay = 0;
    int mWritePosition = 0;
    int mLength = 1;
};
