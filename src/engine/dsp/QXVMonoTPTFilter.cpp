#include "QXVMonoTPTFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

void QXVMonoTPTFilter::coefficientsForRun (QXVMonoTPTFilter* filters, const int* rowOffsets, int numSamples, std::array<float, 8>* g,
                                           std::array<float, 8>* h, std::array<float, 8>* r2) noexcept
{
    // Built here, with the plain instruction set: the single-filter update is built the same way,
    // and a fused multiply-add would round differently. Four filters at a time, a lane each; their
    // ramps step in the lanes too (as QXVSmoothedValue::advance), so no lane waits for another.
    typedef float Lanes __attribute__ ((vector_size (16)));
    typedef int LaneMask __attribute__ ((vector_size (16)));
    constexpr int lanes = 4;

    struct RampLanes
    {
        Lanes current {}, target {}, step {};
        LaneMask countdown {}, multiplicative {};
    };
    // (Lanes are filled through memory: gcc takes a lane assignment for a read of the whole
    // vector and warns that it is uninitialised.)
    const auto loadRamp = [] (RampLanes& ramp, QXVSmoothedValue& value, int k) {
        const auto& r = value.getActiveRamp();
        const int multiplicative = value.isMultiplicative() ? -1 : 0;
        std::memcpy (reinterpret_cast<float*> (&ramp.current) + k, &r.current, sizeof (float));
        std::memcpy (reinterpret_cast<float*> (&ramp.target) + k, &r.target, sizeof (float));
        std::memcpy (reinterpret_cast<float*> (&ramp.step) + k, &r.step, sizeof (float));
        std::memcpy (reinterpret_cast<int*> (&ramp.countdown) + k, &r.countdown, sizeof (int));
        std::memcpy (reinterpret_cast<int*> (&ramp.multiplicative) + k, &multiplicative, sizeof (int));
    };
    const auto storeRamp = [] (const RampLanes& ramp, QXVSmoothedValue& value, int k) {
        auto& r = value.getActiveRamp();
        r.current = ramp.current[k];
        r.countdown = ramp.countdown[k];
    };
    // advance() on the lanes in `due`; the others stay as they are.
    const auto advance = [] (RampLanes& ramp, const LaneMask& due) {
        const LaneMask moving = due & (ramp.countdown > 0);
        ramp.countdown -= moving & 1;
        const LaneMask arrived = moving & (ramp.countdown == 0);
        const Lanes product = ramp.current * ramp.step;
        const Lanes sum = ramp.current + ramp.step;
        const Lanes stepped = (Lanes) (((LaneMask) product & ramp.multiplicative) | ((LaneMask) sum & ~ramp.multiplicative));
        const Lanes next = (Lanes) (((LaneMask) ramp.target & arrived) | ((LaneMask) stepped & ~arrived));
        ramp.current = (Lanes) (((LaneMask) next & moving) | ((LaneMask) ramp.current & ~moving));
        return (Lanes) (((LaneMask) ramp.current & moving) | ((LaneMask) ramp.target & ~moving));
    };

    for (int first = 0; first < 2 * lanes; first += lanes)
    {
        auto* group = filters + first;
        RampLanes cutoffRamp, qRamp;
        Lanes gs {}, hs {}, r2s {}, updatedCutoff {}, updatedQ {}, ceiling {}, rate {};
        LaneMask due {}, updatedOnce {};
        for (int k = 0; k < lanes; ++k)
        {
            auto& f = group[k];
            loadRamp (cutoffRamp, f.mRamps[CutoffRamp], k);
            loadRamp (qRamp, f.mRamps[QRamp], k);
            gs[k] = f.mCoefficients.g;
            hs[k] = f.mCoefficients.h;
            r2s[k] = f.mCoefficients.R2;
            updatedCutoff[k] = f.mUpdatedCutoff;
            updatedQ[k] = f.mUpdatedQ;
            ceiling[k] = kMaxCutoffOfRate * f.mSampleRate;
            rate[k] = f.mSampleRate;
            due[k] = f.mNeedsUpdate ? -1 : 0;
        }
        const Lanes low = Lanes {} + kMinCutoff;
        // A Q that stays where it was last worked out keeps its reciprocal: no division for it.
        bool qSettled = true;
        for (int k = 0; k < lanes; ++k)
            qSettled = qSettled && qRamp.countdown[k] <= 0 && qRamp.target[k] == updatedQ[k];

        for (int j = 0; j < numSamples; ++j)
        {
            const Lanes cutoff = advance (cutoffRamp, due);
            const Lanes q = advance (qRamp, due);

            // _updateCoefficients on every lane; the lanes without an update keep theirs below.
            const LaneMask belowLow = cutoff < low;
            const LaneMask aboveCeiling = ceiling < cutoff;
            const Lanes upper = (Lanes) (((LaneMask) ceiling & aboveCeiling) | ((LaneMask) cutoff & ~aboveCeiling));
            const Lanes clamped = (Lanes) (((LaneMask) low & belowLow) | ((LaneMask) upper & ~belowLow));
            const Lanes wd = 2.0f * clamped / rate;
            const Lanes u = 1.0f - wd * wd;
            const Lanes gn = wd * (1.2736578f / u + 0.31583527f - 0.0187108f * u);
            Lanes r2n = r2s;
            if (! qSettled)
            {
                const LaneMask sameQ = q == updatedQ;
                r2n = (Lanes) (((LaneMask) r2s & sameQ) | ((LaneMask) (1.0f / q) & ~sameQ));
            }
            const Lanes hn = 1.0f / (gn * gn + gn * r2n + 1.0f);

            gs = (Lanes) (((LaneMask) gn & due) | ((LaneMask) gs & ~due));
            hs = (Lanes) (((LaneMask) hn & due) | ((LaneMask) hs & ~due));
            r2s = (Lanes) (((LaneMask) r2n & due) | ((LaneMask) r2s & ~due));
            updatedCutoff = (Lanes) (((LaneMask) cutoff & due) | ((LaneMask) updatedCutoff & ~due));
            updatedQ = (Lanes) (((LaneMask) q & due) | ((LaneMask) updatedQ & ~due));
            updatedOnce |= due;
            due &= (cutoffRamp.countdown > 0) | (qRamp.countdown > 0);

            for (int k = 0; k < lanes; ++k)
            {
                const auto row = (size_t) (j + rowOffsets[first + k]);
                const auto lane = (size_t) (first + k);
                g[row][lane] = gs[k];
                h[row][lane] = hs[k];
                r2[row][lane] = r2s[k];
            }
        }

        for (int k = 0; k < lanes; ++k)
        {
            auto& f = group[k];
            storeRamp (cutoffRamp, f.mRamps[CutoffRamp], k);
            storeRamp (qRamp, f.mRamps[QRamp], k);
            if (updatedOnce[k] != 0)
                f.mCoefficients.mode = f.mMode;
            f.mCoefficients.g = gs[k];
            f.mCoefficients.h = hs[k];
            f.mCoefficients.R2 = r2s[k];
            f.mUpdatedCutoff = updatedCutoff[k];
            f.mUpdatedQ = updatedQ[k];
            f.mNeedsUpdate = due[k] != 0;
        }
    }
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
