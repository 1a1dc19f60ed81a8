#pragma once

#include "QXVDSPBase.h"

#include <algorithm>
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
                _onePoleHoldStep (a, mAttackCoefficient, mReleaseCoefficient, mPeak, mEnvelope);
                return mEnvelope;

            default:
                break;
        }

        mEnvelope = applyFloor (mEnvelope);
        return mEnvelope;
    }

    // Feeds the larger magnitude of each pair of a run and writes each new envelope: exactly
    // processSampleAbs on each in turn, the ONE_POLE_HOLD states held in registers over the run.
    QXV_DSP_INLINE void processPairRunAbs (const float* left, const float* right, float* envelopes, int numSamples) noexcept
    {
        if (mMode != ONE_POLE_HOLD)
        {
            for (int i = 0; i < numSamples; ++i)
                envelopes[i] = processSampleAbs (std::max (std::abs (left[i]), std::abs (right[i])));
            return;
        }
        const auto release = mReleaseCoefficient, attack = mAttackCoefficient;
        auto peak = mPeak, envelope = mEnvelope;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto a = std::abs (QXVDSPBase<0>::sanitize (std::max (std::abs (left[i]), std::abs (right[i]))));
            _onePoleHoldStep (a, attack, release, peak, envelope);
            envelopes[i] = envelope;
        }
        mPeak = peak;
        mEnvelope = envelope;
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

    // One ONE_POLE_HOLD step for the magnitude a: the hold is a one-pole towards a that never falls
    // below a, and the envelope a one-pole towards the hold, both floored. Only the two recursions
    // are a chain from sample to sample: the input's part is worked out off it, the maximum is a
    // plain comparison (a is never NaN; a NaN sum yields a either way) and the floor, rarely
    // reached, is a branch rather than a select waiting for its own arithmetic.
    static QXV_DSP_INLINE void _onePoleHoldStep (float a, float attack, float release, float& peak, float& envelope) noexcept
    {
        const auto driven = (1.0f - release) * a;
        const auto held = release * peak + driven;
        peak = _floorRarely (held > a ? held : a);
        const auto fed = (1.0f - attack) * peak;
        envelope = _floorRarely (attack * envelope + fed);
    }

    // applyFloor, with the usual case (above the floor's range) as a branch taken almost always.
    static QXV_DSP_INLINE float _floorRarely (float v) noexcept
    {
        return QXV_LIKELY (v > QXVPeakFollowerDefines::FLOOR_START) ? v : applyFloor (v);
    }
};
