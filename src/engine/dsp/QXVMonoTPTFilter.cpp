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
constexpr float kDenormalGuard = 1.0e-15f;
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
    const float r2 = 1.0f / q;
    mCoefficients.g = g;
    mCoefficients.R2 = r2;
    mCoefficients.h = 1.0f / (g * g + g * r2 + 1.0f);
    mNeedsUpdate = mRamps[CutoffRamp].isRamping() || mRamps[QRamp].isRamping();
}

float QXVMonoTPTFilter::processSample (float input) noexcept
{
    const float x = sanitize (input);
    if (mNeedsUpdate)
        _updateCoefficients();

    const float g = mCoefficients.g;
    const float r2 = mCoefficients.R2;
    const float hp = (x - (g + r2) * mS1 - mS2) * mCoefficients.h;
    const float v1 = g * hp;
    const float bp = mS1 + v1;
    mS1 = v1 + bp;
    const float v2 = g * bp;
    const float lp = mS2 + v2;
    mS2 = v2 + lp;
    // Decaying integrators would reach denormal numbers where the owner has not turned them off;
    // -300 dB is inaudible and well above that range. Both go together, so the guard never
    // disturbs the other integrator's decay.
    if (std::abs (mS1) + std::abs (mS2) < kDenormalGuard)
        reset();

    float out;
    switch (mCoefficients.mode)
    {
        case LowPass: out = lp; break;
        case BandPassPeakQ: out = bp; break;
        case HighPass: out = hp; break;
        case Notch: out = x - r2 * bp; break;
        case AllPass: out = x - 2.0f * r2 * bp; break;
        default: out = 0.0f; break;
    }

    // Non-finite input (or an overflow) must not stay in the integrators for ever.
    if (! std::isfinite (out) || ! std::isfinite (mS1) || ! std::isfinite (mS2))
    {
        reset();
        return 0.0f;
    }
    return out;
}
