#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// A multichannel delay line of a whole number of samples (the latency it realises), with one
// write index shared by its channels. Length is delay + 1.
class QXVLatencyDelay
{
public:
    // Allocates (only when the shape changes), clears and rewinds.
    void prepare (int numChannels, int delaySamples);

    // Zeroes every sample of every channel; delay, write index and length stay. The argument is
    // not used.
    void reset (float unused = 0.0f) noexcept;

    // Audio thread: delays the first min (numChannels, buffer channels, delay channels) channels of
    // a buffer in place. Nothing happens with a delay of 0.
    void process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    int getNumChannels() const noexcept { return mBuffer.getNumChannels(); }

    juce::AudioBuffer<float> mBuffer;
    // Room for a block's first outputs while the line takes in the block (long delays go sample
    // by sample instead).
    std::array<float, 256> mScratch {};
    int mDelay = 0;
    int mWritePosition = 0;
    int mLength = 1;
};
