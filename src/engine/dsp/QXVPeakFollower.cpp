/*
 * Resets the follower for a rate and turns times into per-sample coefficients.
 */
#include "QXVPeakFollower.h"

void QXVPeakFollower::prepare (float sampleRate) noexcept
{
    mSampleRate = sampleRate;
    mEnvelope = mResetValue;
    mPeak = mResetValue;
}

void QXVPeakFollower::_setTime (float seconds, float& storedSamples, float& coefficient) noexcept
{
    const auto samples = seconds * mSampleRate;
    // An unchanged length skips the exp. A zero or negative length gives coefficient 0, an instant
    // jump.
    if (! std::isfinite (samples) || samples == storedSamples)
        return;

    storedSamples = samples;
    coefficient = samples > 0.0f ? std::exp (mTimeFactor / samples) : 0.0f;
}

