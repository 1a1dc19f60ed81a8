#include "QXVMonoTPTFilter.h"

#include "QXVLanes.h"
#include "QXVSampleRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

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

void QXVMonoTPTFilter::_updateCoefficients() noexcept
{
    const float cutoff = mRamps[CutoffRamp].advance();
    const float q = mRamps[QRamp].advance();
    mCoefficients.mode = mMode;

    float g;
    QXVSampleRules::sectionGainOfCutoff (cutoff, kMinCutoff, kMaxCutoffOfRate * mSampleRate, mSampleRate, g);
    // Q rarely moves while the cutoff ramps: its reciprocal is kept.
    const float r2 = q == mUpdatedQ ? mCoefficients.R2 : 1.0f / q;
    mCoefficients.g = g;
    mCoefficients.R2 = r2;
    QXVSampleRules::sectionNormaliser (g, r2, mCoefficients.h);
    mUpdatedCutoff = cutoff;
    mUpdatedQ = q;
    mNeedsUpdate = mRamps[CutoffRamp].isRamping() || mRamps[QRamp].isRamping();
}

namespace
{
// The eight filters' ramps and coefficients, a lane each, as coefficientsForRun steps them.
struct RunLanes
{
    float cutoff[8], cutoffTarget[8], cutoffStep[8];
    float q[8], qTarget[8], qStep[8];
    int cutoffCountdown[8], qCountdown[8], cutoffMultiplicative[8], qMultiplicative[8];
    float g[8], h[8], r2[8], updatedCutoff[8], updatedQ[8], ceiling[8], rate[8];
    int due[8], updatedOnce[8], first[8], end[8];
};

typedef QXVLanes::Float8 RunVector;
typedef QXVLanes::Int8 RunMask;
using QXVLanes::load;
using QXVLanes::select;
using QXVLanes::store;

// The eight filters' updates over numSteps steps of a skewed cascade, one vector of eight lanes:
// lane k works on its sample t - skew at step t (steps first[k] to end[k] - 1) and holds its
// ramps and coefficients still at the other steps, so every step stores a whole row. Where the
// processor has wider vectors (integer ones too, for the ramps' countdowns) a copy built for them is
// chosen at load time; neither copy fuses a multiply with an add, so both round as
// _updateCoefficients does.
ORBITONE_AVX2_CLONES
void stepRunLanes (RunLanes& lanes, int numSteps, std::array<float, 8>* gRows, std::array<float, 8>* hRows,
                   std::array<float, 8>* r2Rows) noexcept
{
    RunVector cutoff, cutoffTarget, cutoffStep, q, qTarget, qStep, gs, hs, r2s, updatedCutoff, updatedQ, ceiling, rate;
    RunMask cutoffCountdown, qCountdown, cutoffMultiplicative, qMultiplicative, due, updatedOnce, first, end;
    load (cutoff, lanes.cutoff);
    load (cutoffTarget, lanes.cutoffTarget);
    load (cutoffStep, lanes.cutoffStep);
    load (q, lanes.q);
    load (qTarget, lanes.qTarget);
    load (qStep, lanes.qStep);
    load (cutoffCountdown, lanes.cutoffCountdown);
    load (qCountdown, lanes.qCountdown);
    load (cutoffMultiplicative, lanes.cutoffMultiplicative);
    load (qMultiplicative, lanes.qMultiplicative);
    load (gs, lanes.g);
    load (hs, lanes.h);
    load (r2s, lanes.r2);
    load (updatedCutoff, lanes.updatedCutoff);
    load (updatedQ, lanes.updatedQ);
    load (ceiling, lanes.ceiling);
    load (rate, lanes.rate);
    load (due, lanes.due);
    load (first, lanes.first);
    load (end, lanes.end);
    updatedOnce = RunMask {};

    const RunVector low = RunVector {} + kMinCutoff;
    // A Q that stays where it was last worked out keeps its reciprocal: no division for it, and no
    // ramp to step. Cutoff ramps are multiplicative as a rule: no sum worked out beside the product.
    bool qSettled = true, cutoffsMultiplicative = true;
    for (int k = 0; k < 8; ++k)
    {
        qSettled = qSettled && lanes.qCountdown[k] <= 0 && lanes.qTarget[k] == lanes.updatedQ[k];
        cutoffsMultiplicative = cutoffsMultiplicative && lanes.cutoffMultiplicative[k] != 0;
    }

    const auto run = [&] (auto settledQ, auto multiplicative) QXV_DSP_INLINE_LAMBDA {
        for (int t = 0; t < numSteps; ++t)
        {
            const RunMask step = RunMask {} + t;
            const RunMask working = (step >= first) & (step < end);
            const RunMask updating = due & working;

            // QXVSmoothedValue::advance on the updating lanes; the others stay as they are.
            const RunMask cutoffMoving = updating & (cutoffCountdown > 0);
            cutoffCountdown -= cutoffMoving & 1;
            const RunMask cutoffArrived = cutoffMoving & (cutoffCountdown == 0);
            RunVector cutoffStepped = cutoff * cutoffStep;
            if constexpr (! decltype (multiplicative)::value)
            {
                const RunVector added = cutoff + cutoffStep;
                select (cutoffStepped, cutoffMultiplicative, cutoffStepped, added);
            }
            RunVector cutoffReached;
            select (cutoffReached, cutoffArrived, cutoffTarget, cutoffStepped);
            select (cutoff, cutoffMoving, cutoffReached, cutoff);
            RunVector cutoffNow;
            select (cutoffNow, cutoffMoving, cutoff, cutoffTarget);

            // _updateCoefficients on every lane; the lanes without an update keep theirs below.
            RunVector gn;
            QXVSampleRules::sectionGainOfCutoff (cutoffNow, low, ceiling, rate, gn);
            RunVector r2n = r2s;
            if constexpr (! decltype (settledQ)::value)
            {
                const RunMask qMoving = updating & (qCountdown > 0);
                qCountdown -= qMoving & 1;
                const RunMask qArrived = qMoving & (qCountdown == 0);
                const RunVector qProduct = q * qStep, qSum = q + qStep;
                RunVector qStepped, qReached, qNow;
                select (qStepped, qMultiplicative, qProduct, qSum);
                select (qReached, qArrived, qTarget, qStepped);
                select (q, qMoving, qReached, q);
                select (qNow, qMoving, q, qTarget);
                const RunVector reciprocal = 1.0f / qNow;
                select (r2n, qNow == updatedQ, r2s, reciprocal);
                select (updatedQ, updating, qNow, updatedQ);
            }
            RunVector hn;
            QXVSampleRules::sectionNormaliser (gn, r2n, hn);

            select (gs, updating, gn, gs);
            select (hs, updating, hn, hs);
            if constexpr (! decltype (settledQ)::value)
                select (r2s, updating, r2n, r2s);
            select (updatedCutoff, updating, cutoffNow, updatedCutoff);
            updatedOnce |= updating;
            if constexpr (decltype (settledQ)::value)
                due &= ~working | (cutoffCountdown > 0);
            else
                due &= ~working | (cutoffCountdown > 0) | (qCountdown > 0);

            store (gRows[t].data(), gs);
            store (hRows[t].data(), hs);
            store (r2Rows[t].data(), r2s);
        }
    };
    if (qSettled && cutoffsMultiplicative)
        run (std::true_type {}, std::true_type {});
    else
        run (std::false_type {}, std::false_type {});

    store (lanes.cutoff, cutoff);
    store (lanes.q, q);
    store (lanes.cutoffCountdown, cutoffCountdown);
    store (lanes.qCountdown, qCountdown);
    store (lanes.g, gs);
    store (lanes.h, hs);
    store (lanes.r2, r2s);
    store (lanes.updatedCutoff, updatedCutoff);
    store (lanes.updatedQ, updatedQ);
    store (lanes.due, due);
    store (lanes.updatedOnce, updatedOnce);
}

// The warped gains of each group's updating samples from their cutoffs (as _updateCoefficients
// works them out), eight samples at a time.
ORBITONE_AVX2_CLONES
void warpGroupGains (const float (&cutoffs)[2][QXVMonoTPTFilter::SharedRunGains::MAX_SAMPLES + 8], const float* ceilings,
                     const float* rates, QXVMonoTPTFilter::SharedRunGains& shared) noexcept
{
    constexpr int pad = QXVMonoTPTFilter::SharedRunGains::MAX_SKEW;
    const RunVector low = RunVector {} + kMinCutoff;
    for (size_t c = 0; c < 2; ++c)
    {
        const RunVector ceiling = RunVector {} + ceilings[c];
        const RunVector rate = RunVector {} + rates[c];
        const int updates = shared.updates[c];
        auto* gains = shared.gains[c].data() + pad;
        for (int j = 0; j < updates; j += 8)
        {
            RunVector cutoffNow;
            load (cutoffNow, cutoffs[c] + j);
            RunVector gn;
            QXVSampleRules::sectionGainOfCutoff (cutoffNow, low, ceiling, rate, gn);
            store (gains + j, gn);
        }
        // Steps where a lane does not update read a gain it does not take: any finite value.
        for (int j = -pad; j < 0; ++j)
            gains[j] = 0.0f;
        for (int j = updates; j < QXVMonoTPTFilter::SharedRunGains::MAX_SAMPLES + 8; ++j)
            gains[j] = 0.0f;
    }
}

// The rows of a run of two sharing groups: each lane's update from the group's gains.
ORBITONE_AVX2_CLONES
void sharedRows (const QXVMonoTPTFilter::SharedRunGains& shared, float* gLanes, float* hLanes, const float* r2Lanes, int numSteps,
                 std::array<float, 8>* gRows, std::array<float, 8>* hRows, std::array<float, 8>* r2Rows) noexcept
{
    RunVector gs, hs, r2s;
    load (gs, gLanes);
    load (hs, hLanes);
    load (r2s, r2Lanes);
    RunMask updateEnd;
    const int ends[8] = { shared.updates[0], shared.updates[0] + 1, shared.updates[0] + 2, shared.updates[0] + 3,
                          shared.updates[1], shared.updates[1] + 1, shared.updates[1] + 2, shared.updates[1] + 3 };
    load (updateEnd, ends);
    const RunMask first = { 0, 1, 2, 3, 0, 1, 2, 3 };
    typedef QXVLanes::Float4 Quarter;
    for (int t = 0; t < numSteps; ++t)
    {
        const RunMask step = RunMask {} + t;
        const RunMask updating = (step >= first) & (step < updateEnd);
        // Lane k of a group takes the group's sample t - k.
        Quarter left, right;
        load (left, shared.gains[0].data() + t);
        load (right, shared.gains[1].data() + t);
        const RunVector gn = __builtin_shufflevector (left, right, 3, 2, 1, 0, 7, 6, 5, 4);
        RunVector hn;
        QXVSampleRules::sectionNormaliser (gn, r2s, hn);
        select (gs, updating, gn, gs);
        select (hs, updating, hn, hs);
        store (gRows[t].data(), gs);
        store (hRows[t].data(), hs);
        store (r2Rows[t].data(), r2s);
    }
    store (gLanes, gs);
    store (hLanes, hs);
}

} // namespace

void QXVMonoTPTFilter::coefficientsForRun (QXVMonoTPTFilter* filters, const int* skews, int numSamples, std::array<float, 8>* g,
                                           std::array<float, 8>* h, std::array<float, 8>* r2) noexcept
{
    bool skewedGroups = true;
    for (int k = 0; k < 8; ++k)
        skewedGroups = skewedGroups && skews[k] == (k & 3);
    SharedRunGains shared;
    if (skewedGroups && sharedGainsForRun (filters, numSamples, shared))
    {
        float gLanes[8], hLanes[8], r2Lanes[8];
        for (int k = 0; k < 8; ++k)
        {
            gLanes[k] = filters[k].mCoefficients.g;
            hLanes[k] = filters[k].mCoefficients.h;
            r2Lanes[k] = filters[k].mCoefficients.R2;
        }
        sharedRows (shared, gLanes, hLanes, r2Lanes, numSamples + 3, g, h, r2);
        for (int k = 0; k < 8; ++k)
        {
            filters[k].mCoefficients.g = gLanes[k];
            filters[k].mCoefficients.h = hLanes[k];
        }
        return;
    }

    RunLanes lanes;
    int numSteps = numSamples;
    for (int k = 0; k < 8; ++k)
    {
        auto& f = filters[k];
        const auto& cutoffRamp = f.mRamps[CutoffRamp].getActiveRamp();
        const auto& qRamp = f.mRamps[QRamp].getActiveRamp();
        lanes.cutoff[k] = cutoffRamp.current;
        lanes.cutoffTarget[k] = cutoffRamp.target;
        lanes.cutoffStep[k] = cutoffRamp.step;
        lanes.cutoffCountdown[k] = cutoffRamp.countdown;
        lanes.cutoffMultiplicative[k] = f.mRamps[CutoffRamp].isMultiplicative() ? -1 : 0;
        lanes.q[k] = qRamp.current;
        lanes.qTarget[k] = qRamp.target;
        lanes.qStep[k] = qRamp.step;
        lanes.qCountdown[k] = qRamp.countdown;
        lanes.qMultiplicative[k] = f.mRamps[QRamp].isMultiplicative() ? -1 : 0;
        lanes.g[k] = f.mCoefficients.g;
        lanes.h[k] = f.mCoefficients.h;
        lanes.r2[k] = f.mCoefficients.R2;
        lanes.updatedCutoff[k] = f.mUpdatedCutoff;
        lanes.updatedQ[k] = f.mUpdatedQ;
        lanes.ceiling[k] = kMaxCutoffOfRate * f.mSampleRate;
        lanes.rate[k] = f.mSampleRate;
        lanes.due[k] = f.mNeedsUpdate ? -1 : 0;
        lanes.first[k] = skews[k];
        lanes.end[k] = skews[k] + numSamples;
        numSteps = std::max (numSteps, lanes.end[k]);
    }

    stepRunLanes (lanes, numSteps, g, h, r2);

    for (int k = 0; k < 8; ++k)
    {
        auto& f = filters[k];
        auto& cutoffRamp = f.mRamps[CutoffRamp].getActiveRamp();
        auto& qRamp = f.mRamps[QRamp].getActiveRamp();
        cutoffRamp.current = lanes.cutoff[k];
        cutoffRamp.countdown = lanes.cutoffCountdown[k];
        qRamp.current = lanes.q[k];
        qRamp.countdown = lanes.qCountdown[k];
        if (lanes.updatedOnce[k] != 0)
            f.mCoefficients.mode = f.mMode;
        f.mCoefficients.g = lanes.g[k];
        f.mCoefficients.h = lanes.h[k];
        f.mCoefficients.R2 = lanes.r2[k];
        f.mUpdatedCutoff = lanes.updatedCutoff[k];
        f.mUpdatedQ = lanes.updatedQ[k];
        f.mNeedsUpdate = lanes.due[k] != 0;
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

bool QXVMonoTPTFilter::sharedGainsForRun (QXVMonoTPTFilter* filters, int numSamples, SharedRunGains& shared) noexcept
{
    if (numSamples <= 0 || numSamples > SharedRunGains::MAX_SAMPLES)
        return false;
    for (int k = 0; k < 8; ++k)
    {
        auto& f = filters[k];
        auto& lead = filters[k & ~3];
        const auto& cutoff = f.mRamps[CutoffRamp].getActiveRamp();
        const auto& leadCutoff = lead.mRamps[CutoffRamp].getActiveRamp();
        const auto& q = f.mRamps[QRamp].getActiveRamp();
        if (! (q.countdown <= 0 && q.target == f.mUpdatedQ && f.mRamps[CutoffRamp].isMultiplicative() && cutoff.current == leadCutoff.current
               && cutoff.target == leadCutoff.target && cutoff.step == leadCutoff.step && cutoff.countdown == leadCutoff.countdown
               && f.mNeedsUpdate == lead.mNeedsUpdate && f.mSampleRate == lead.mSampleRate))
            return false;
    }

    // QXVSmoothedValue::advance at every sample with an update due: all of the run while the ramp
    // lasts, one sample where an update is due without a ramp. The two groups' ramps step side by
    // side (each a chain of multiplies), and the sample where a ramp ends takes its target.
    float cutoffs[2][SharedRunGains::MAX_SAMPLES + 8];
    float ceilings[2], rates[2], products[2], steps[2];
    int updates[2];
    for (size_t c = 0; c < 2; ++c)
    {
        auto& group = filters[4 * c];
        const auto& ramp = group.mRamps[CutoffRamp].getActiveRamp();
        const bool ramping = group.mNeedsUpdate && ramp.countdown > 0;
        updates[c] = ramping ? std::min (numSamples, ramp.countdown) : (group.mNeedsUpdate ? 1 : 0);
        products[c] = ramp.current;
        steps[c] = ramping ? ramp.step : 1.0f;
        ceilings[c] = kMaxCutoffOfRate * group.mSampleRate;
        rates[c] = group.mSampleRate;
    }
    const int longest = std::max (updates[0], updates[1]);
    for (int j = 0; j < longest; ++j)
    {
        products[0] *= steps[0];
        products[1] *= steps[1];
        cutoffs[0][j] = products[0];
        cutoffs[1][j] = products[1];
    }

    for (size_t c = 0; c < 2; ++c)
    {
        auto* group = filters + 4 * c;
        const auto& ramp = group[0].mRamps[CutoffRamp].getActiveRamp();
        float current = ramp.current;
        int countdown = ramp.countdown;
        const int n = updates[c];
        if (group[0].mNeedsUpdate && countdown <= 0)
        {
            cutoffs[c][0] = ramp.target;
        }
        else if (n > 0)
        {
            countdown -= n;
            current = countdown == 0 ? ramp.target : cutoffs[c][n - 1];
            cutoffs[c][n - 1] = current;
        }
        for (int j = n; j < ((n + 7) & ~7); ++j)
            cutoffs[c][j] = kDefaultCutoff;
        shared.updates[c] = n;
        for (int k = 0; k < 4; ++k)
        {
            auto& f = group[k];
            auto& r = f.mRamps[CutoffRamp].getActiveRamp();
            r.current = current;
            r.countdown = countdown;
            f.mNeedsUpdate = f.mNeedsUpdate && countdown > 0;
            if (n > 0)
            {
                f.mCoefficients.mode = f.mMode;
                f.mUpdatedCutoff = cutoffs[c][n - 1];
            }
        }
    }
    warpGroupGains (cutoffs, ceilings, rates, shared);
    return true;
}
