#include "QXVLatencyDelay.h"

#include "QXVDSPBase.h"

#include <algorithm>
#include <cstring>

void QXVLatencyDelay::prepare (int numChannels, int delaySamples)
{
    mDelay = juce::jmax (0, delaySamples);
    mLength = mDelay + 1;
    const int channels = juce::jmax (0, numChannels);
    if (mBuffer.getNumChannels() != channels || mBuffer.getNumSamples() != mLength)
        mBuffer.setSize (channels, mLength);
    mBuffer.clear();
    mWritePosition = 0;
}

void QXVLatencyDelay::reset (float) noexcept { mBuffer.clear(); }

void QXVLatencyDelay::process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    process (buffer.getArrayOfWritePointers(), juce::jmin (numChannels, buffer.getNumChannels()), juce::jmin (numSamples, buffer.getNumSamples()));
}

void QXVLatencyDelay::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    const int count = juce::jmin (numChannels, mBuffer.getNumChannels());
    if (mDelay <= 0 || count <= 0 || numSamples <= 0)
        return;

    // Owners may resize the line through its fields; never index outside the buffer.
    mLength = juce::jlimit (1, juce::jmax (1, mBuffer.getNumSamples()), mLength);
    mDelay = juce::jmin (mDelay, mLength - 1);
    if (mWritePosition < 0 || mWritePosition >= mLength)
        mWritePosition = 0;
    if (mDelay <= 0)
        return;

    // A block at least as long as the line, and a delay the scratch holds: the first outputs are
    // what the line held, the rest the block's own input a delay earlier, and the line keeps the
    // block's last samples: what the sample loop below gives, in straight copies.
    if (numSamples >= mLength && mDelay <= (int) mScratch.size())
    {
        const int read = (mWritePosition - mDelay + mLength) % mLength;
        const int firstRead = std::min (mDelay, mLength - read);
        const int keepFrom = numSamples - mLength;
        const int write = (mWritePosition + keepFrom) % mLength;
        const int firstWrite = mLength - write;
        for (int channel = 0; channel < count; ++channel)
        {
            auto* data = channels[channel];
            auto* line = mBuffer.getWritePointer (channel);
            std::copy (line + read, line + read + firstRead, mScratch.begin());
            std::copy (line, line + (mDelay - firstRead), mScratch.begin() + firstRead);
            std::copy (data + keepFrom, data + keepFrom + firstWrite, line + write);
            std::copy (data + keepFrom + firstWrite, data + numSamples, line);
            // A non-finite sample would otherwise come out again a latency later.
            QXVDSPBase<0>::sanitizeRun (line, mLength);
            std::memmove (data + mDelay, data, sizeof (float) * (size_t) (numSamples - mDelay));
            QXVDSPBase<0>::sanitizeRun (data + mDelay, numSamples - mDelay);
            std::copy (mScratch.begin(), mScratch.begin() + mDelay, data);
        }
        mWritePosition = (mWritePosition + numSamples) % mLength;
        return;
    }

    int position = mWritePosition;
    for (int channel = 0; channel < count; ++channel)
    {
        auto* data = channels[channel];
        auto* line = mBuffer.getWritePointer (channel);
        position = mWritePosition;
        for (int i = 0; i < numSamples; ++i)
        {
            // A non-finite sample would otherwise come out again a latency later.
            line[position] = QXVDSPBase<0>::sanitize (data[i]);
            int readPosition = position - mDelay;
            if (readPosition < 0)
                readPosition += mLength;
            data[i] = line[readPosition];
            if (++position == mLength)
                position = 0;
        }
    }
    mWritePosition = position;
}
