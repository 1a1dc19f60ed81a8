#include "QXVGain.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

void QXVGain::prepareToPlay (float sampleRate, float maxBlockSize)
{
    QXVDSPBase<1>::prepareToPlay (sampleRate, maxBlockSize);
    mIsRamping = false;
}

float QXVGain::_gainForDb (float gainDb) const noexcept
{
    if (gainDb <= mMinGainDb)
        return 0.0f;

    // A host's normalised value carries the float rounding of the whole dB range (around 1e-5 dB):
    // that close to 0 dB the gain is exactly unity, so a 0 dB path stays bit-transparent.
    if (std::abs (gainDb) < UNITY_TOLERANCE_DB)
        return 1.0f;

    float gain = std::pow (10.0f, 0.05f * gainDb);
    if (gainDb < mFadeStartDb)
        gain *= (gainDb - mMinGainDb) / (mFadeStartDb - mMinGainDb);
    return gain;
}

void QXVGain::_updateGain() noexcept
{
    const float gainDb = mRamps[0].advance();
    if (gainDb != mLastGainDb)
    {
        mLastGainDb = gainDb;
        mLinearGain = _gainForDb (gainDb);
    }
    mIsRamping = mRamps[0].isRamping();
}

void QXVGain::setGainDb (float gainDb, bool immediate) noexcept
{
    setRampValue (0, gainDb, immediate);

    // A jump (smoothing off, immediate, or the first target after preparation) starts no ramp,
    // so the factor must follow it here or it would keep the old value.
    if (mRamps[0].isRamping())
        mIsRamping = true;
    else if (! mIsRamping)
        _updateGain();
}

void QXVGain::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (mIsRamping)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            _updateGain();
            left[i] = sanitize (left[i] * mLinearGain);
            right[i] = sanitize (right[i] * mLinearGain);
        }
        return;
    }

    // Unity (0 dB) changes no sample: only the guard runs.
    if (mLinearGain != 1.0f)
    {
        juce::FloatVectorOperations::multiply (left, mLinearGain, numSamples);
        juce::FloatVectorOperations::multiply (right, mLinearGain, numSamples);
    }
    sanitizeRun (left, numSamples);
    sanitizeRun (right, numSamples);
}
