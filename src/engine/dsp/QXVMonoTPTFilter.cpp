#include "QXVMonoTPTFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDefaultCutoff = 1000.0f;
constexpr float kDefaultQ = 0.70710677f;
constexpr float kMinCutoff = 5.0f;
constexpr float kMaxCutoffOfRate = 0.4999f;
constexpr float kMinQ = 1.0e-3f;
} // namespace

QXVMonoTPTFilter::QXVMonoTPTFilter() { mRamps[CutoffRamp].setMultiplicative (true); }

void QXVMonoTPTFilter::prepareToPlay (float sampleRate, float maxBlockSize)
{
    QXVDSPBase<2>::prepareToPlay (sampleRate, maxBlockSize);
    mRamps[CutoffRamp].jump (kDefaultCutoff);
    mRamps[QRamp].jump (kDefaultQ);
    reset();
    mNeedsUpdate = true;
}

void QXVMonoTPTFilter::setParameters (int mode, float cutoff, float q, bool immediate) noexcept
{
    mMode = mode;
    setRampValue (CutoffRamp, std::max (cutoff, kMinCutoff), immediate);
    setRampValue (QRamp, std::max (q, kMinQ), immediate);
    // Owners set their values every block; the coefficients are worked out again only when they
    // would come out different, so a settled filter runs without a per-sample update check.
    const auto& cutoffRamp = mRamps[CutoffRamp];
    const auto& qRamp = mRamps[QRamp];
    if (mode != mCoefficients.mode || cutoffRamp.isRamping() || qRamp.isRamping() || cutoffRamp.getTargetValue() != mUpdatedCutoff
        || qRamp.getTargetValue() != mUpdatedQ)
        mNeedsUpdate = true;
}

float QXVMonoTPTFilter::_warpedGain (float wd) noexcept
{
    const float u = 1.0f - wd * wd;
    return wd * (1.2736578f / u + 0.31583527f - 0.0187108f * u);
}

void QXVMonoTPTFilter::_updateCoefficients() noexcept
{
    const float cutoff = mRamps[CutoffRamp].advance();
    const float q = mRamps[QRamp].advance();
    mCoefficients.mode = mMode;

    const float wd = 2.0f * std::clamp (cutoff, kMinCutoff, kMaxCutoffOfRate * mSampleRate) / mSampleRate;
    const float g = _warpedGain (wd);
    // Q rarely moves while the cutoff ramps: its reciprocal is kept.
    const float r2 = q == mUpdatedQ ? mCoefficients.R2 : 1.0f / q;
    mCoefficients.g = g;
    mCoefficients.R2 = r2;
    mCoefficients.h = 1.0f / (g * g + g * r2 + 1.0f);
    mUpdatedCutoff = cutoff;
    mUpdatedQ = q;
    mNeedsUpdate = mRamps[CutoffRamp].isRamping() || mRamps[QRamp].isRamping();
}

float QXVMonoTPTFilter::processSample (float input) noexcept
{
    const float out = processSampleUnchecked (sanitize (input));

    // Non-finite input (or an overflow) must not stay in the integrators for ever.
    if (! std::isfinite (out) || ! std::isfinite (mS1) || ! std::isfinite (mS2))
    {
        reset();
        return 0.0f;
    }
    return out;
}
