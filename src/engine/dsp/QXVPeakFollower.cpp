#include "QXVPeakFollower.h"

#include "QXVDSPBase.h"

#include <cfloat>
#include <cmath>

namespace QXVPeakFollowerDefines
{
constexpr float FLOOR_START = 1.6e-5f;
constexpr float FLOOR_SCALE = 0.9999999f;
} // namespace QXVPeakFollowerDefines

void QXVPeakFollower::prepare (float sampleRate) noexcept
{
    mSampleRate = sampleRate;
    mEnvelope = mResetValue;
    mPeak = mResetValue;
}

void QXVPeakFollower::_setTime (float seconds, float& storedSamples, float& coefficient) noexcept
{
    const auto samples = seconds * mSampleRate;
    if (! std::isfinite (samples) || samples == storedSamples)
        return;

    storedSamples = samples;
    coefficient = samples > 0.0f ? std::exp (mTimeFactor / samples) : 0.0f;
}

float QXVPeakFollower::applyFloor (float v) noexcept
{
    if (v < FLT_MIN)
        return 0.0f;
    if (v <= QXVPeakFollowerDefines::FLOOR_START)
        return v * (v - FLT_MIN) * QXVPeakFollowerDefines::FLOOR_SCALE / QXVPeakFollowerDefines::FLOOR_START;
    return v;
}

float QXVPeakFollower::processSampleAbs (float x) noexcept
{
    const auto a = std::abs (QXVDSPBase<0>::sanitize (x));

    switch (mMode)
    {
        case PEAK_ATTACK_RELEASE:
        case PEAK_ATTACK_RELEASE_ALT:
            mEnvelope = a + (mEnvelope - a) * (a > mEnvelope ? mAttackCoefficient : mReleaseCoefficient);
            break;

        case DECAYING_HOLD:
            mPeak = applyFloor (std::fmax (mPeak * mReleaseCoefficient, a));
            mEnvelope = mAttackCoefficient * mEnvelope + (1.0f - mAttackCoefficient) * mPeak;
            break;

        case ONE_POLE_HOLD:
            mPeak = applyFloor (std::fmax (mReleaseCoefficient * mPeak + (1.0f - mReleaseCoefficient) * a, a));
            mEnvelope = mAttackCoefficient * mEnvelope + (1.0f - mAttackCoefficient) * mPeak;
            break;

        default:
            break;
    }

    mEnvelope = applyFloor (mEnvelope);
    return mEnvelope;
}
