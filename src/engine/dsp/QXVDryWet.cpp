/*
 * Keeps a stereo dry copy of each block and mixes the processed block back against it in place,
 * weighting each side by a linear or power curve of the mix ramp. The owner calls copyDry before
 * its own processing and processBlock after it. Both clip to the buffer's length, so samples past
 * the prepared block size are neither stored nor mixed. A settled ramp gives one weight pair for
 * the whole block; a moving one recomputes the pair at every sample.
 */
#include "QXVDryWet.h"

#include <algorithm>

void QXVDryWet::prepareToPlay (float sampleRate, float maxBlockSize)
{
    QXVDSPBase<1>::prepareToPlay (sampleRate, maxBlockSize);

    // Negative sizes clamp to 0, giving an empty buffer; copyDry and processBlock then return at
    // once.
    const int length = std::max (0, (int) maxBlockSize);
    if (mDryBuffer.getNumChannels() != 2 || mDryBuffer.getNumSamples() != length)
        mDryBuffer.setSize (2, length);
    // The dry copy starts silent, so a mix before the first copyDry blends in zeros.
    if (! mDryBuffer.hasBeenCleared())
        mDryBuffer.clear();
}

void QXVDryWet::copyDry (const float* left, const float* right, int numSamples) noexcept
{
    const int n = std::min (numSamples, mDryBuffer.getNumSamples());
    if (n <= 0)
        return;
    mDryBuffer.copyFrom (0, 0, left, n);
    mDryBuffer.copyFrom (1, 0, right, n);
}

void QXVDryWet::_weights (int curve, float mix, float& dryWeight, float& wetWeight) noexcept
{
    // An unknown curve number counts as fully wet, the same as a mix of 1.
    if (curve != LinearCurve && curve != PowerCurve)
    {
        dryWeight = 0.0f;
        wetWeight = 1.0f;
        return;
    }
    if (mix <= 0.0f)
    {
        dryWeight = 1.0f;
        wetWeight = 0.0f;
        return;
    }
    if (mix >= 1.0f)
    {
        dryWeight = 0.0f;
        wetWeight = 1.0f;
        return;
    }
    if (curve == LinearCurve)
    {
        dryWeight = 1.0f - mix;
        wetWeight = mix;
    }
    else
    {
        // At mix 0.5 this gives dry 1 - 0.25 = 0.75 and wet 1.5 * 0.5 = 0.75. At mix 0 and 1 it
        // meets the clamps above.
        dryWeight = 1.0f - mix * mix;
        wetWeight = (2.0f - mix) * mix;
    }
}

void QXVDryWet::processBlock (float* left, float* right, int numSamples) noexcept
{
    const int n = std::min (numSamples, mDryBuffer.getNumSamples());
    if (n <= 0)
        return;

    const float* dryLeft = mDryBuffer.getReadPointer (0);
    const float* dryRight = mDryBuffer.getReadPointer (1);

    // A settled mix: the same weights for the whole block.
    if (! mRamps[0].isRamping())
    {
        const float mix = mRamps[0].getTargetValue();
        mCurrentMix = mix;
        float dryWeight, wetWeight;
        _weights (mCurve, mix, dryWeight, wetWeight);
        const auto mixRun = [&] (float* wet, const float* dry) {
            // The products rounded apart and the dropped side an added +0, as the ramping path
            // gives.
            for (int i = 0; i < n; ++i)
            {
                const float d = dryWeight != 0.0f ? dry[i] * dryWeight : 0.0f;
                const float w = wetWeight != 0.0f ? wet[i] * wetWeight : 0.0f;
                wet[i] = d + w;
            }
            sanitizeRun (wet, n);
        };
        mixRun (left, dryLeft);
        mixRun (right, dryRight);
        return;
    }

    // The ramp advances exactly n times, once per mixed sample.
    for (int i = 0; i < n; ++i)
    {
        const float mix = mRamps[0].advance();
        mCurrentMix = mix;
        float dryWeight, wetWeight;
        _weights (mCurve, mix, dryWeight, wetWeight);

        // A weight of 0 drops its side completely, so a non-finite sample there cannot leak in.
        const float l = (dryWeight != 0.0f ? dryLeft[i] * dryWeight : 0.0f) + (wetWeight != 0.0f ? left[i] * wetWeight : 0.0f);
        const float r = (dryWeight != 0.0f ? dryRight[i] * dryWeight : 0.0f) + (wetWeight != 0.0f ? right[i] * wetWeight : 0.0f);
        left[i] = sanitize (l);
        right[i] = sanitize (r);
    }
}
