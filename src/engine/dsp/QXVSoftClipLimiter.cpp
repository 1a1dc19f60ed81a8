/*
 * Runs the output limiter. setMode sets the dynamics' followers and curve for modes 1 and 2, and
 * must come before processBlock in each block. For each sample, processBlock limits the input,
 * raises it by 0.5 dB, lets the dynamics work on the pair in place, soft-clips each channel and
 * lowers it by the ceiling.
 */
#include "QXVSoftClipLimiter.h"

#include <algorithm>

namespace
{
constexpr float kInputTrim = 1.0592537f; // +0.5 dB
constexpr float kOutputTrim = QXVSoftClipLimiter::CEILING; // -0.5 dB
// So large a ratio makes the curve act as a hard ceiling.
constexpr float kHardRatio = 10000000.0f;
} // namespace

void QXVSoftClipLimiter::prepareToPlay (float sampleRate, float maxBlockSize)
{
    QXVDSPBase<0>::prepareToPlay (sampleRate, maxBlockSize);
    mDynamics.prepare (sampleRate);
}

void QXVSoftClipLimiter::setMode (int mode) noexcept
{
    mMode = mode;

    if (mode == 1)
    {
        mDynamics.setFollowers (QXVPeakFollower::PEAK_ATTACK_RELEASE, 0.1f, 0.025f);
        mDynamics.setCurve (0.0f, kHardRatio, 6.0f, 6.0f);
    }
    else if (mode == 2)
    {
        mDynamics.setFollowers (QXVPeakFollower::PEAK_ATTACK_RELEASE, 0.2f, 0.025f);
        // Mode 2 uses a 4:1 ratio unless the dynamics are set to a hard ceiling.
        mDynamics.setCurve (12.0f, mDynamics.mCurveType == QXVDynamicsLegacy::HardCeiling ? kHardRatio : 4.0f, 12.0f, 6.0f);
    }
}

float QXVSoftClipLimiter::_softClip (int mode, float x) noexcept
{
    float y = x;
    if (mode == 2)
    {
        const float x2 = x * x;
        // Mode 2 boosts before clipping: x = 1 becomes 1 + 0.31755 + 0.2033 = 1.52085.
        y = x * (1.0f + x2 * (0.31755f + 0.2033f * x2));
    }

    // At |y| = 3 the curve reaches 3·36/108 = 1, so beyond that the bound is returned directly.
    if (y > 3.0f)
        return 1.0f;
    if (y < -3.0f)
        return -1.0f;
    const float y2 = y * y;
    // The curve peaks at exactly 1 for |y| = 3; the clamp keeps rounding from stepping past it.
    return std::clamp (y * (27.0f + y2) / (27.0f + 9.0f * y2), -1.0f, 1.0f);
}

void QXVSoftClipLimiter::processBlock (float* left, float* right, int numSamples) noexcept
{
    // Any other mode leaves the block untouched.
    if ((mMode != 1 && mMode != 2) || numSamples <= 0)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        // Bounded, finite input keeps the followers' state finite.
        float l = sanitize (left[i]) * kInputTrim;
        float r = sanitize (right[i]) * kInputTrim;
        mDynamics.processSample (l, r);
        left[i] = _softClip (mMode, l) * kOutputTrim;
        right[i] = _softClip (mMode, r) * kOutputTrim;
    }
}
