/*
 * Loads a whole file into float channels when a reader opens, frees them when the reader is
 * released, and can convert the held data to another sample rate in place. After each change to
 * the buffer made here, _updateChannelPointers refreshes mLeft and mRight so that they point into
 * the current storage.
 */
#include "QXVInMemorySample.h"

#include "platform/QXVResampler.h"

#include <cmath>

namespace
{
// Only the first two channels are ever played.
constexpr int kMaxHeldChannels = 2;
} // namespace

QXVInMemorySample::QXVInMemorySample (QXVGlobalFormatManager* formatManager) : QXVSampleBase (formatManager) {}

void QXVInMemorySample::readerInitialized()
{
    const int heldChannels = juce::jmin (kMaxHeldChannels, mNumChannels);
    // Allocates cleared storage for the file's full length and at most two channels, so a read
    // that fails still leaves a buffer of the right size.
    mBuffer.setSize (heldChannels, mNumSamples, false, true, false);
    if (mNumSamples > 0 && ! mReader->read (mBuffer.getArrayOfWritePointers(), heldChannels, 0, mNumSamples))
        mBuffer.clear(); // a short or damaged file still gives its length, played as silence
    _updateChannelPointers();
}

void QXVInMemorySample::readerReleased()
{
    mBuffer.setSize (0, 0);
    _updateChannelPointers();
}

void QXVInMemorySample::_updateChannelPointers() noexcept
{
    if (mBuffer.getNumChannels() == 0)
    {
        mLeft = mRight = nullptr;
        return;
    }
    mLeft = mBuffer.getReadPointer (0);
    mRight = mBuffer.getNumChannels() > 1 ? mBuffer.getReadPointer (1) : mLeft;
}

bool QXVInMemorySample::resampleInternal (float targetRate)
{
    // A NaN or infinite target is turned away here, before the length computation sees it; an
    // exact match with the current rate needs no work.
    if (mIsLoaded == 0 || mNumSamples <= 0 || targetRate == mSampleRate || ! std::isfinite (targetRate) || targetRate <= 0.0f)
        return false;

    const int newLength = QXVResampler::getResampledLength (mNumSamples, (double) mSampleRate, (double) targetRate);
    if (newLength < 0)
        return false;

    // Each channel is converted into a separate buffer, and that buffer is swapped in only after
    // every channel succeeds, so a failure partway through leaves the data, rate and length as
    // they were.
    juce::AudioBuffer<float> converted (mBuffer.getNumChannels(), newLength);
    for (int channel = 0; channel < mBuffer.getNumChannels(); ++channel)
        if (! QXVResampler::resample (mBuffer.getReadPointer (channel), mNumSamples, (double) mSampleRate, (double) targetRate,
                                      converted.getWritePointer (channel), newLength))
            return false;

    std::swap (mBuffer, converted);
    mSampleRate = targetRate;
    mNumSamples = newLength;
    _updateChannelPointers();
    return true;
}
