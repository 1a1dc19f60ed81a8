#pragma once

#include "QXVDSPBase.h"

#include <cfloat>
#include <cmath>

namespace QXVPeakFollowerDefines
{
constexpr float FLOOR_START = 1.6e-5f;
constexpr float FLOOR_SCALE = 0.9999999f;
} // namespace QXVPeakFollowerDefines

// Level detector of the limiter and of the feedback saturation: follows |x| sample by sample.
// A plain value object embedded in its users; processSampleAbs runs on the audio thread and uses no
// transcendental function (coefficients are recomputed only when a time changes).
class QXVPeakFollower
{
public:
    enum Mode
    {
        PEAK_ATTACK_RELEASE = 0,
        PEAK_ATTACK_RELEASE_ALT = 1,
        DECAYING_HOLD = 2,
        ONE_POLE_HOLD = 3
    };

    // Stores the rate and puts envelope and hold back to the reset value; coefficients stay.
    void prepare (float sampleRate) noexcept;

    void setAttackTime (float seconds) noexcept { _setTime (seconds, mAttackSamples, mAttackCoefficient); }
    void setReleaseTime (float seconds) noexcept { _setTime (seconds, mReleaseSamples, mReleaseCoefficient); }
    void setMode (int mode) noexcept { mMode = mode; }
    void setTimeFactor (float factor) noexcept { mTimeFactor = factor; }

    // Feeds one sample and returns the new envelope.
    QXV_DSP_INLINE float processSampleAbs (float x) noexcept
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

    float getEnvelope() const noexcept { return mEnvelope; }

    // Eases values at or below 1.6e-5 quadratically to exactly 0, so the state never turns denormal.
    static QXV_DSP_INLINE float applyFloor (float v) noexcept
    {
        if (v < FLT_MIN)
            return 0.0f;
        if (v <= QXVPeakFollowerDefines::FLOOR_START)
            return v * (v - FLT_MIN) * QXVPeakFollowerDefines::FLOOR_SCALE / QXVPeakFollowerDefines::FLOOR_START;
        return v;
    }

    float mTimeFactor = -1.0f;
    float mEnvelope = 0.0f;
    float mResetValue = 0.0f;
    float mPeak = 0.0f;
    int mMode = ONE_POLE_HOLD;
    float mAttackCoefficient = 0.0f;
    float mReleaseCoefficient = 0.0f;
    float mAttackSamples = -1.0f;
    float mReleaseSamples = -1.0f;
    float mSampleRate = 0.0f;

private:
    void _setTime (float seconds, float& storedSamples, float& coefficient) noexcept;
};
