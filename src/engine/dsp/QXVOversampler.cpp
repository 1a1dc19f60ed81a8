/*
 * Wraps the half-band oversampling object. prepareToPlay picks the factor exponent and creates or
 * drops the object, and the setters prepare again when the channel counts or the minimum rate
 * change. Each block goes through processSamplesUp, then the core's work on the returned block,
 * then processSamplesDown, which reads the block kept from the up call. Samples are sanitized on
 * both paths before the filters see them.
 */
#include "QXVOversampler.h"

#include <algorithm>
#include <cmath>

namespace
{
void sanitizeChannels (const juce::dsp::AudioBlock<float>& block, size_t numChannels, size_t numSamples) noexcept
{
    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto* data = block.getChannelPointer (channel);
        for (size_t i = 0; i < numSamples; ++i)
            data[i] = QXVDSPBase<0>::sanitize (data[i]);
    }
}
} // namespace

void QXVOversampler::prepareToPlay (float sampleRate, float maxBlockSize)
{
    QXVDSPBase<0>::prepareToPlay (sampleRate, maxBlockSize);

    const int rate = (int) std::lround (sampleRate);
    if (mAutoFactor)
    {
        int k = 0;
        // Smallest k whose rate times 2^k reaches the minimum, capped at MAX_FACTOR_EXPONENT. At
        // 44100 Hz with the default 88200, k = 0 gives 44100 (too low) and k = 1 gives 88200, so k
        // = 1. At 96000 Hz, k stays 0.
        while (k < MAX_FACTOR_EXPONENT && (double) rate * (double) (1 << k) < (double) mMinimumRate)
            ++k;
        mFactorExponent = k;
    }
    // Also clamps an exponent set by hand, so an out-of-range value never reaches the oversampling
    // object.
    mFactorExponent = std::clamp (mFactorExponent, 0, MAX_FACTOR_EXPONENT);

    const int blockSize = std::max (0, (int) std::lround (maxBlockSize));
    // Drops the view of the last up block, which may point into the object replaced or destroyed
    // below.
    mOversampledBlock = {};
    if (mFactorExponent > 0)
    {
        // One object serves both paths, so it is sized for the larger channel count, and at least
        // one.
        const auto channels = (size_t) std::max (1, std::max (mChannelsUp, mChannelsDown));
        mOversampling = std::make_unique<QXVHalfBandOversampling> ((int) channels, mFactorExponent);
        mOversampling->initProcessing (blockSize);
    }
    else
    {
        mOversampling.reset();
    }

    const int factor = getFactor();
    mOversampledRate = factor * rate;
    mOversampledBlockSize = factor * blockSize;
    mChannelPointers.assign ((size_t) std::max (0, mChannelsUp), nullptr);
}

void QXVOversampler::setMinimumRate (float minimumRate)
{
    if (mAutoFactor && mMinimumRate == minimumRate)
        return;

    mAutoFactor = true;
    mMinimumRate = minimumRate;
    if (mIsPrepared)
        prepareToPlay (mSampleRate, mMaxBlockSize);
}

void QXVOversampler::setChannelCounts (int channelsUp, int channelsDown)
{
    if (channelsUp == mChannelsUp && channelsDown == mChannelsDown)
        return;

    mChannelsUp = channelsUp;
    mChannelsDown = channelsDown;
    if (mIsPrepared)
        prepareToPlay (mSampleRate, mMaxBlockSize);
}

int QXVOversampler::getFactor() const noexcept { return mOversampling != nullptr ? (int) mOversampling->getOversamplingFactor() : 1; }

int QXVOversampler::getLatencyInSamples() const noexcept
{
    if (! isOversampling())
        return 0;
    return mOversampling->getLatencyInSamples();
}

juce::dsp::AudioBlock<float> QXVOversampler::processSamplesUp (float* const* channels, int numChannels, int numSamples) noexcept
{
    const int count = std::max (0, std::min (numChannels, mChannelsUp));
    const int n = std::max (0, numSamples);
    juce::dsp::AudioBlock<float> input (channels, (size_t) count, (size_t) n);
    sanitizeChannels (input, (size_t) count, (size_t) n);

    // Without oversampling the core works on the caller's channels in place, and
    // processSamplesDown then returns without touching them.
    if (! isOversampling() || count == 0)
    {
        mOversampledBlock = input;
        return input;
    }

    mOversampledBlock = mOversampling->processSamplesUp (juce::dsp::AudioBlock<const float> (input));
    return mOversampledBlock;
}

void QXVOversampler::processSamplesDown (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! isOversampling() || mOversampledBlock.getNumChannels() == 0)
        return;

    const int count = std::max (0, std::min ({ numChannels, mChannelsDown, (int) mOversampledBlock.getNumChannels() }));
    const int n = std::max (0, numSamples);
    // Only the samples the downsampler reads are sanitized: numSamples times the factor, at most
    // the kept block's length.
    sanitizeChannels (mOversampledBlock, (size_t) count, std::min (mOversampledBlock.getNumSamples(), (size_t) (n * getFactor())));

    juce::dsp::AudioBlock<float> output (channels, (size_t) count, (size_t) n);
    mOversampling->processSamplesDown (output);
}

void QXVOversampler::reset() noexcept
{
    if (mOversampling != nullptr)
        mOversampling->reset();
}

void QXVOversampler::resetChannels (int firstChannel, int numChannels) noexcept
{
    if (mOversampling != nullptr)
        mOversampling->resetChannels (firstChannel, numChannels);
}
