/*
 * Turns each channel's peak-follower envelope into dB, maps it through the static curve, and
 * applies the difference in dB as a linear gain to that same sample. setCurve must run after any
 * change of threshold, ratio or knee, because the knee edges and the slope are derived there.
 * mCurveType, mStereoLink and mRangeDb are read directly at every sample. When linked, both
 * channels take the gain for the louder channel's level.
 */
#include "QXVDynamicsLegacy.h"

#include <algorithm>
#include <cmath>

namespace
{
// The limiter's followers reach 1 - 1/e of a step in half the time constant.
constexpr float kFollowerTimeFactor = -2.0f;
constexpr float kFloorDb = -100.0f;
// dB conversions through base 2, which the maths library computes faster than base 10.
constexpr float kTwentyLog10Two = 6.0205999f; // 20 log10 (x) = 6.02 log2 (x)
constexpr float kLog2TenOverTwenty = 0.16609640f; // 10^(d / 20) = 2^(0.166 d)
} // namespace

QXVDynamicsLegacy::QXVDynamicsLegacy()
{
    for (auto& follower : mFollowers)
        follower.setTimeFactor (kFollowerTimeFactor);
}

void QXVDynamicsLegacy::prepare (float sampleRate) noexcept
{
    for (auto& follower : mFollowers)
        follower.prepare (sampleRate);
    // Readouts start at silence and unity gain rather than at the last block's values.
    mLevelDb = { kFloorDb, kFloorDb };
    mGain = { 1.0f, 1.0f };
}

void QXVDynamicsLegacy::setFollowers (int mode, float attackSeconds, float releaseSeconds) noexcept
{
    for (auto& follower : mFollowers)
    {
        follower.setMode (mode);
        follower.setAttackTime (attackSeconds);
        follower.setReleaseTime (releaseSeconds);
    }
}

void QXVDynamicsLegacy::setCurve (float thresholdDb, float ratio, float kneeHalfWidthDb, float rangeDb) noexcept
{
    mThresholdDb = thresholdDb;
    mRatio = ratio;
    mKneeHalfWidthDb = kneeHalfWidthDb;
    mKneeLowDb = thresholdDb - kneeHalfWidthDb;
    mKneeHighDb = thresholdDb + kneeHalfWidthDb;
    mRangeDb = rangeDb;
    mSlope = 1.0f / ratio - 1.0f;
}

float QXVDynamicsLegacy::_levelDb (float envelope) noexcept
{
    if (! (envelope > 0.0f))
        return kFloorDb;
    // NaN also fails the test above and gets the floor. For example, an envelope of 0.5 gives log2
    // = -1, which is -6.02 dB.
    return std::max (kFloorDb, kTwentyLog10Two * std::log2 (envelope));
}

float QXVDynamicsLegacy::calcCurve (float x) const noexcept
{
    const float t = mThresholdDb;
    const float r = mRatio;
    const float k = mKneeHalfWidthDb;
    const float s = mSlope;
    // The knee is used only with a positive half-width, so the divisions by 4k never see 0.
    const bool inKnee = k > 0.0f && x >= mKneeLowDb && x <= mKneeHighDb;

    switch (mCurveType)
    {
        case Compressor:
            if (inKnee)
                return x + s * (x - t + k) * (x - t + k) / (4.0f * k);
            return x > mKneeHighDb ? t + (x - t) / r : x;

        case HardCeiling:
            if (inKnee)
                return x + s * (x - t + k) * (x - t + k) / (4.0f * k);
            return x > mKneeHighDb ? t : x;

        case Expander:
        {
            float y;
            if (inKnee)
                y = x - s * (x - t - k) * (x - t - k) / (4.0f * k);
            else
                y = x < mKneeLowDb ? t + (x - t) / r : x;
            // The result never rises more than mRangeDb above the input.
            return std::min (x + mRangeDb, y);
        }

        case UpwardCompressor:
            if (inKnee)
                return x + s * (x - t - k) * (x - t - k) * r / (4.0f * k);
            return x < t ? t + (x - t) * r : x;

        case UpwardExpander:
        {
            float y;
            if (inKnee)
                y = x - s * (x - t + k) * (x - t + k) * r / (4.0f * k);
            else
                y = x > t ? t + (x - t) * r : x;
            return std::min (x + mRangeDb, y);
        }

        default:
            return 0.0f;
    }
}

float QXVDynamicsLegacy::_gainForLevel (float levelDb) const noexcept
{
    // Most samples sit outside the curve's active range: skip the exponential there.
    const float changeDb = calcCurve (levelDb) - levelDb;
    // Outside the active range calcCurve returns x itself, so the exact zero test holds there. A
    // change of -6.02 dB gives exp2 (-1) = 0.5.
    return changeDb == 0.0f ? 1.0f : std::exp2 (kLog2TenOverTwenty * changeDb);
}

void QXVDynamicsLegacy::processSample (float& left, float& right) noexcept
{
    mLevelDb[0] = _levelDb (mFollowers[0].processSampleAbs (left));
    mLevelDb[1] = _levelDb (mFollowers[1].processSampleAbs (right));

    if (mStereoLink)
    {
        const float gain = _gainForLevel (std::max (mLevelDb[0], mLevelDb[1]));
        mGain = { gain, gain };
    }
    else
    {
        mGain = { _gainForLevel (mLevelDb[0]), _gainForLevel (mLevelDb[1]) };
    }

    left *= mGain[0];
    right *= mGain[1];
}
