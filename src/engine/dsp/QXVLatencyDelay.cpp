#include "QXVLatencyDelay.h"

void QXVLatencyDelay::prepare (int numChannels, int delaySamples)
{
    mDelay = juce::jmax (0, delaySamples);
    mLength = mDelay + 1;
    mBuffer.setSize (juce::jmax (0, numChannels), mLength);
    mWritePosition = 0;
    reset();
}

void QXVLatencyDelay::reset (float)
{
    mBuffer.clear();
    mWritePosition = 0;
}

void QXVLatencyDelay::process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    const int channels = juce::jmin (numChannels, buffer.getNumChannels(), mBuffer.getNumChannels());
    if (mDelay == 0 || channels <= 0)
        return;

    int position = mWritePosition;
    for (int channel = 0; channel < channels; ++channel)
    {
        auto* data = buffer.getWritePointer (channel);
        auto* line = mBuffer.getWritePointer (channel);
        position = mWritePosition;
        for (int i = 0; i < numSamples; ++i)
        {
            line[position] = data[i];
            const int readPosition = position + 1 < mLength ? position + 1 : 0;
            data[i] = line[readPosition];
            position = readPosition;
        }
    }
    mWritePosition = position;
}
