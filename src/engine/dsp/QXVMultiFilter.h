#pragma once

#include "QXVDSPBase.h"
#include "QXVFilterMode.h"
#include "QXVIIRCoefficientSnapshot.h"
#include "QXVIIRCoefficients.h"
#include "QXVIIRFilter.h"
#include "QXVLanes.h"
#include "QXVSampleRules.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <complex>
#include <limits>
#include <type_traits>

namespace QXVMultiFilterDefines
{
constexpr float DEFAULT_CUTOFF = 22000.0f;
constexpr float DEFAULT_Q = 0.70710677f;
constexpr float MIN_CUTOFF = 1.0f;
constexpr float MIN_CHANNEL_CUTOFF = 2.5f;
// A resonance of 0 or below divides by zero in every mode; nothing sane asks for less than this.
constexpr float MIN_Q = 1.0e-3f;
constexpr float MAX_CUTOFF_OF_NYQUIST = 0.995f;
} // namespace QXVMultiFilterDefines

// A stereo biquad with ramped cutoff, resonance, gain and a left/right cutoff spread. Coefficients
// are recomputed only while a parameter ramps or after a change.
// Ramps: 0 cutoff in Hz (multiplicative), 1 Q, 2 gain as a linear factor, 3 cutoff spread.
template <int QXVStages, typename QXVFilterType = QXVIIRFilter>
class QXVMultiFilter : public QXVDSPBase<4>
{
public:
    enum Ramp : std::size_t
    {
        CutoffRamp = 0,
        QRamp = 1,
        GainRamp = 2,
        SpreadRamp = 3
    };

    QXVMultiFilter()
    {
        mRamps[CutoffRamp].setMultiplicative (true);
        for (int channel = 0; channel < 2; ++channel)
            mFilters[(size_t) channel].setCoefficients (&mCoefficients[(size_t) channel]);
    }

    QXVMultiFilter (const QXVMultiFilter&) = delete;
    QXVMultiFilter& operator= (const QXVMultiFilter&) = delete;

    void prepareToPlay (float sampleRate, float maxBlockSize) override
    {
        QXVDSPBase<4>::prepareToPlay (sampleRate, maxBlockSize);
        reset();
        mMaxCutoff = QXVMultiFilterDefines::MAX_CUTOFF_OF_NYQUIST * 0.5f * sampleRate;
        mMode = LowPass;
        mRamps[CutoffRamp].jump (QXVMultiFilterDefines::DEFAULT_CUTOFF);
        mRamps[QRamp].jump (QXVMultiFilterDefines::DEFAULT_Q);
        mRamps[GainRamp].jump (1.0f);
        mRamps[SpreadRamp].jump (0.0f);
        mNeedsUpdate = true;
    }

    // Clears both channels' states; coefficients and ramps stay.
    void reset() noexcept
    {
        for (auto& filter : mFilters)
            filter.reset();
    }

    // Gain and spread are fixed at a factor of 1 and 0 in this program.
    void setParameters (QXVFilterMode mode, bool immediate, float cutoff, float q) noexcept
    {
        cutoff = std::clamp (cutoff, QXVMultiFilterDefines::MIN_CUTOFF, std::max (QXVMultiFilterDefines::MIN_CUTOFF, mNyquist));
        q = std::max (q, QXVMultiFilterDefines::MIN_Q);
        const std::array<float, 4> values { cutoff, q, 1.0f, 0.0f };

        bool targetChanged = false;
        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto before = mRamps[i].getTargetValue();
            setRampValue (i, values[i], immediate);
            targetChanged = targetChanged || mRamps[i].getTargetValue() != before;
        }

        // A jump (immediate, smoothing off, or the first target after preparation) changes no ramp
        // state that later marks an update, so the change itself must.
        if (targetChanged)
            mNeedsUpdate = true;

        if (mode != mMode)
        {
            mMode = mode;
            mNeedsUpdate = true;
        }

        if (_anyRampRunning())
            mNeedsUpdate = true;
    }

    // Advances the ramps one step and recomputes both coefficient sets.
    void filterUpdateTick() noexcept
    {
        const float cutoff = mRamps[CutoffRamp].advance();
        const float q = mRamps[QRamp].advance();
        const float gain = mRamps[GainRamp].advance();
        const float spread = mRamps[SpreadRamp].advance();

        float left = cutoff, right = cutoff;
        if (spread > 0.0f)
        {
            left = cutoff * (1.0f - spread * 0.5f);
            right = cutoff * (1.0f + 2.0f * spread);
        }
        else if (spread < 0.0f)
        {
            left = cutoff * (1.0f - 2.0f * spread);
            right = cutoff * (1.0f + spread * 0.5f);
        }

        const float ceiling = std::max (QXVMultiFilterDefines::MIN_CHANNEL_CUTOFF, mMaxCutoff);
        left = std::clamp (left, QXVMultiFilterDefines::MIN_CHANNEL_CUTOFF, ceiling);
        right = std::clamp (right, QXVMultiFilterDefines::MIN_CHANNEL_CUTOFF, ceiling);

        const std::array<int, 2> oldOrders { mCoefficients[0].order, mCoefficients[1].order };
        mCoefficients[0].setCoefficients (mMode, (double) mSampleRate, (double) left, (double) q, (double) gain);
        if (right != left)
            mCoefficients[1].setCoefficients (mMode, (double) mSampleRate, (double) right, (double) q, (double) gain);
        else
            mCoefficients[1] = mCoefficients[0];

        for (size_t channel = 0; channel < 2; ++channel)
            if (mCoefficients[channel].order != oldOrders[channel])
            {
                mFilters[channel].reset();
                mFilters[channel].mLastOrder = mCoefficients[channel].order;
            }

        mPairs.b0 = Pair { mCoefficients[0].b0, mCoefficients[1].b0 };
        mPairs.b1 = Pair { mCoefficients[0].b1, mCoefficients[1].b1 };
        mPairs.b2 = Pair { mCoefficients[0].b2, mCoefficients[1].b2 };
        mPairs.a1 = Pair { mCoefficients[0].a1, mCoefficients[1].a1 };
        mPairs.a2 = Pair { mCoefficients[0].a2, mCoefficients[1].a2 };

        mNeedsUpdate = _anyRampRunning();
        mPublishedCoefficients.publish (mCoefficients, mSampleRate);
        mCoefficientsUpdated.store (true, std::memory_order_release);
    }

    // Audio thread: filters one stereo sample in place; no allocation, no locks.
    QXV_DSP_INLINE void processSample (float& left, float& right) noexcept
    {
        if (mNeedsUpdate || mUpdateState != 1)
        {
            mUpdateState = 1;
            filterUpdateTick();
        }
        if constexpr (std::is_same_v<QXVFilterType, QXVIIRFilter>)
        {
            // Both channels side by side in the two double lanes of one vector: the same operations
            // in the same order as QXVIIRFilter::processSample, so the results are identical.
            auto& filterL = mFilters[0];
            auto& filterR = mFilters[1];
            if (filterL.mLastOrder == mCoefficients[0].order && filterR.mLastOrder == mCoefficients[1].order)
            {
                const Pair s1 { filterL.mS1, filterR.mS1 };
                const Pair s2 { filterL.mS2, filterR.mS2 };
                Pair y, n1, n2;
                float outL, outR;
                if (QXV_LIKELY (_pairStep (mPairs, left, right, s1, s2, y, n1, n2, outL, outR)))
                {
                    filterL.mS1 = n1[0];
                    filterR.mS1 = n1[1];
                    filterL.mS2 = n2[0];
                    filterR.mS2 = n2[1];
                    left = outL;
                    right = outR;
                    return;
                }
                left = _finishRareLane (filterL, y[0], n1[0], n2[0]);
                right = _finishRareLane (filterR, y[1], n1[1], n2[1]);
                return;
            }
        }
        left = mFilters[0].processSample (sanitize (left));
        right = mFilters[1].processSample (sanitize (right));
    }

    // Audio thread: a run of stereo samples in place, exactly as processSample on each in turn. While
    // no coefficient update is due, both channels' states stay in registers for the whole run.
    QXV_DSP_INLINE void processRun (float* left, float* right, int numSamples) noexcept
    {
        int i = 0;
        if constexpr (std::is_same_v<QXVFilterType, QXVIIRFilter>)
        {
            auto& filterL = mFilters[0];
            auto& filterR = mFilters[1];
            if (runsSettled())
            {
                const auto pairs = mPairs;
                Pair s1 { filterL.mS1, filterR.mS1 };
                Pair s2 { filterL.mS2, filterR.mS2 };
                for (; i < numSamples; ++i)
                {
                    Pair y, n1, n2;
                    float outL, outR;
                    if (QXV_UNLIKELY (! _pairStep (pairs, left[i], right[i], s1, s2, y, n1, n2, outL, outR)))
                    {
                        left[i] = _finishRareLane (filterL, y[0], n1[0], n2[0]);
                        right[i] = _finishRareLane (filterR, y[1], n1[1], n2[1]);
                        s1 = Pair { filterL.mS1, filterR.mS1 };
                        s2 = Pair { filterL.mS2, filterR.mS2 };
                        continue;
                    }
                    s1 = n1;
                    s2 = n2;
                    left[i] = outL;
                    right[i] = outR;
                }
                filterL.mS1 = s1[0];
                filterR.mS1 = s1[1];
                filterL.mS2 = s2[0];
                filterR.mS2 = s2[1];
                return;
            }
        }
        for (; i < numSamples; ++i)
            processSample (left[i], right[i]);
    }

    // Audio thread: a run of stereo samples in place through this filter and then through next,
    // exactly as processRun here and then next.processRun. While neither has a coefficient update
    // due, the two filters' four lanes (left and right of each) step side by side, next three
    // samples behind this one (a lag of one would make each step wait for the last one's output
    // through the conversions), so a sample costs about what one filter's step costs. The first
    // step that leaves the guarded range hands the rest of the run to the two filters in turn.
    QXV_DSP_INLINE void processRunThen (QXVMultiFilter& next, float* left, float* right, int numSamples) noexcept
    {
        constexpr int lag = 3;
        if constexpr (std::is_same_v<QXVFilterType, QXVIIRFilter>)
        {
            if (numSamples > lag && runsSettled() && next.runsSettled())
            {
                // This filter alone on the first samples; next alone on the last ones, at the end.
                processRun (left, right, lag);
                const Quad b0 { mPairs.b0[0], mPairs.b0[1], next.mPairs.b0[0], next.mPairs.b0[1] };
                const Quad b1 { mPairs.b1[0], mPairs.b1[1], next.mPairs.b1[0], next.mPairs.b1[1] };
                const Quad b2 { mPairs.b2[0], mPairs.b2[1], next.mPairs.b2[0], next.mPairs.b2[1] };
                const Quad a1 { mPairs.a1[0], mPairs.a1[1], next.mPairs.a1[0], next.mPairs.a1[1] };
                const Quad a2 { mPairs.a2[0], mPairs.a2[1], next.mPairs.a2[0], next.mPairs.a2[1] };
                Quad s1 { mFilters[0].mS1, mFilters[1].mS1, next.mFilters[0].mS1, next.mFilters[1].mS1 };
                Quad s2 { mFilters[0].mS2, mFilters[1].mS2, next.mFilters[0].mS2, next.mFilters[1].mS2 };
                // (Vectors stay in this function: a 256-bit vector passed to a helper would change
                // its calling convention between the baseline and the AVX build.)
                const Quad64i magnitude { 0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL };
                // This filter's outputs of the last three samples (lanes 0 and 1), oldest in ago3.
                Quad4f ago1 { left[2], right[2], 0.0f, 0.0f };
                Quad4f ago2 { left[1], right[1], 0.0f, 0.0f };
                Quad4f ago3 { left[0], right[0], 0.0f, 0.0f };
                int i = lag;
                for (; i < numSamples; ++i)
                {
                    // This filter takes sample i, next takes sample i - 3 (this filter's output).
                    const Quad4f fresh { left[i], right[i], 0.0f, 0.0f };
                    const Quad4f input = __builtin_shufflevector (fresh, ago3, 0, 1, 4, 5);
                    const auto x = __builtin_convertvector (_sanitizeLanes (input), Quad);
                    Quad y, n1, n2;
                    QXVSampleRules::biquadStep (b0, b1, b2, a1, a2, x, s1, s2, y, n1, n2);
                    const auto out = __builtin_convertvector (y, Quad4f);
                    const Quad size = (Quad) ((Quad64i) n1 & magnitude) + (Quad) ((Quad64i) n2 & magnitude);
                    const auto inRange = (size >= QXVIIRFilter::DENORMAL_GUARD) & (size <= QXVIIRFilter::MAX_STATE);
                    const auto finite = _absLanes (out) <= std::numeric_limits<float>::max();
                    if (QXV_UNLIKELY (! _allLanes (__builtin_convertvector (inRange, Quad4i) & finite)))
                        break;
                    s1 = n1;
                    s2 = n2;
                    left[i - lag] = out[2];
                    right[i - lag] = out[3];
                    ago3 = ago2;
                    ago2 = ago1;
                    ago1 = out;
                }
                mFilters[0].mS1 = s1[0];
                mFilters[1].mS1 = s1[1];
                next.mFilters[0].mS1 = s1[2];
                next.mFilters[1].mS1 = s1[3];
                mFilters[0].mS2 = s2[0];
                mFilters[1].mS2 = s2[1];
                next.mFilters[0].mS2 = s2[2];
                next.mFilters[1].mS2 = s2[3];
                // Samples i - 3 .. i - 1 hold this filter's outputs and have still to go through
                // next; from sample i on nothing has been filtered (normally i is the run's length).
                left[i - 3] = ago3[0];
                right[i - 3] = ago3[1];
                left[i - 2] = ago2[0];
                right[i - 2] = ago2[1];
                left[i - 1] = ago1[0];
                right[i - 1] = ago1[1];
                processRun (left + i, right + i, numSamples - i);
                next.processRun (left + i - lag, right + i - lag, numSamples - i + lag);
                return;
            }
        }
        processRun (left, right, numSamples);
        next.processRun (left, right, numSamples);
    }

    // Settled: no coefficient update due and both states of their order, so a run steps with fixed
    // coefficients (processRun's fast path; the run solvers' condition).
    bool runsSettled() const noexcept
    {
        return ! mNeedsUpdate && mUpdateState == 1 && mFilters[0].mLastOrder == mCoefficients[0].order
               && mFilters[1].mLastOrder == mCoefficients[1].order;
    }

    class SettledStepper;

    // Silent states and no coefficient update pending: zero in gives zero out and changes nothing.
    bool isAtRest() const noexcept
    {
        if (mNeedsUpdate || mUpdateState != 1)
            return false;
        for (const auto& filter : mFilters)
            if (filter.mS1 != 0.0 || filter.mS2 != 0.0)
                return false;
        return true;
    }

    // The current response of each channel at a frequency in Hz, from the last published sets:
    // safe on any thread while the audio thread runs; advances nothing.
    void getComplexResponseForFrequency (float frequency, std::complex<float>& left, std::complex<float>& right) const noexcept
    {
        const auto published = mPublishedCoefficients.read();
        left = getResponse (published.sets[0], published.sampleRate, frequency);
        right = getResponse (published.sets[1], published.sampleRate, frequency);
    }

    // The response of one set at a frequency in Hz and a sample rate; for readers that take one
    // snapshot and evaluate it at many frequencies.
    static std::complex<float> getResponse (const QXVIIRCoefficients& c, float sampleRate, float frequency) noexcept
    {
        const double omega = 2.0 * 3.14159265358979323846 * (double) frequency / (double) sampleRate;
        const std::complex<double> z1 = std::polar (1.0, -omega);
        std::complex<double> numerator = c.b0 + c.b1 * z1;
        std::complex<double> denominator = 1.0 + c.a1 * z1;
        if (c.order >= 2)
        {
            const auto z2 = z1 * z1;
            numerator += c.b2 * z2;
            denominator += c.a2 * z2;
        }
        const auto h = numerator / denominator;
        return { (float) h.real(), (float) h.imag() };
    }

    std::array<QXVIIRCoefficients, 2> mCoefficients;
    std::array<QXVFilterType, 2> mFilters;
    QXVFilterMode mMode = LowPass;
    bool mNeedsUpdate = true;
    int mUpdateState = 2;
    float mMaxCutoff = QXVMultiFilterDefines::MAX_CUTOFF_OF_NYQUIST * 22050.0f;
    // What other threads read of mCoefficients: published with every recomputation.
    QXVIIRCoefficientSnapshot mPublishedCoefficients;
    // Set whenever the coefficients are recomputed (after they are published); the filter display
    // clears it with an exchange after repainting.
    std::atomic<bool> mCoefficientsUpdated { false };

private:
    typedef QXVLanes::Double2 Pair;

    // The two channels' coefficient sets lane by lane, refreshed with them.
    struct CoefficientPairs
    {
        Pair b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    };
    CoefficientPairs mPairs;

    static QXV_DSP_INLINE Pair _abs (Pair v) noexcept { return Pair { std::abs (v[0]), std::abs (v[1]) }; }

    // Four lanes: the left and right channel of two filters.
    typedef QXVLanes::Double4 Quad;
    typedef QXVLanes::Float4 Quad4f;
    typedef QXVLanes::Int4 Quad4i;
    typedef QXVLanes::Int64x4 Quad64i;


    // sanitize on four lanes, every case worked out and selected.
    static QXV_DSP_INLINE Quad4f _sanitizeLanes (Quad4f x) noexcept
    {
        constexpr auto limit = QXVDSPDefines::MAX_SIGNAL_MAGNITUDE;
        const Quad4i above = x > limit;
        const Quad4i below = x < -limit;
        const Quad4i number = x == x;
        const Quad4i inside = number & ~above & ~below;
        const Quad4f top { limit, limit, limit, limit };
        return (Quad4f) (((Quad4i) x & inside) | ((Quad4i) top & above) | ((Quad4i) (-top) & below));
    }

    static QXV_DSP_INLINE Quad4f _absLanes (Quad4f v) noexcept
    {
        const Quad4i magnitude { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
        return (Quad4f) ((Quad4i) v & magnitude);
    }

    static QXV_DSP_INLINE bool _allLanes (Quad4i mask) noexcept { return (mask[0] & mask[1] & mask[2] & mask[3]) != 0; }

    // One step of both lanes from the states s1, s2: the output y (and as floats), the next states
    // n1, n2. False when a lane's state left the guarded range or its output is not finite.
    static QXV_DSP_INLINE bool _pairStep (const CoefficientPairs& c, float left, float right, Pair s1, Pair s2, Pair& y, Pair& n1, Pair& n2,
                                          float& outL, float& outR) noexcept
    {
        const auto limited = _sanitizeLanes (Quad4f { left, right, left, right });
        const Pair x { (double) limited[0], (double) limited[1] };
        QXVSampleRules::biquadStep (c.b0, c.b1, c.b2, c.a1, c.a2, x, s1, s2, y, n1, n2);
        const Pair size = _abs (n1) + _abs (n2);
        const auto inRange = (size >= QXVIIRFilter::DENORMAL_GUARD) & (size <= QXVIIRFilter::MAX_STATE);
        // Both outputs rounded to float and tested at once (twice over in the upper lanes).
        const auto rounded = __builtin_convertvector (y, QXVLanes::Float2);
        const Quad4f out = __builtin_shufflevector (rounded, rounded, 0, 1, 0, 1);
        const Quad4i finite = _absLanes (out) < std::numeric_limits<float>::infinity();
        outL = out[0];
        outR = out[1];
        return inRange[0] != 0 && inRange[1] != 0 && _allLanes (finite);
    }

    // A lane whose state left the guarded range or whose output is not finite: exactly what
    // QXVIIRFilter::processSample does after its step.
    static float _finishRareLane (QXVIIRFilter& filter, double y, double s1, double s2) noexcept
    {
        filter.mS1 = s1;
        filter.mS2 = s2;
        const double size = std::abs (s1) + std::abs (s2);
        if (! (size >= QXVIIRFilter::DENORMAL_GUARD && size <= QXVIIRFilter::MAX_STATE))
        {
            const bool finite = std::isfinite (size) && std::isfinite (y);
            filter.reset();
            if (! finite)
                return 0.0f;
        }
        const auto out = (float) y;
        return std::isfinite (out) ? out : 0.0f;
    }

    bool _anyRampRunning() const noexcept
    {
        return std::any_of (mRamps.begin(), mRamps.end(), [] (const QXVSmoothedValue& r) { return r.isRamping(); });
    }

public:
    // A settled filter (runsSettled) stepped sample by sample with its coefficients and states held
    // apart from it, so a loop that steps it among other work keeps them in registers: each
    // processSample gives what the filter's own processSample gives; store() writes the states
    // back. No coefficient update may fall due meanwhile.
    class SettledStepper
    {
    public:
        explicit SettledStepper (QXVMultiFilter& filter) noexcept
            : mFilter (filter), mPairs (filter.mPairs), mS1 { filter.mFilters[0].mS1, filter.mFilters[1].mS1 },
              mS2 { filter.mFilters[0].mS2, filter.mFilters[1].mS2 }
        {
        }

        QXV_DSP_INLINE void processSample (float& left, float& right) noexcept
        {
            Pair y, n1, n2;
            float outL, outR;
            if (QXV_LIKELY (_pairStep (mPairs, left, right, mS1, mS2, y, n1, n2, outL, outR)))
            {
                mS1 = n1;
                mS2 = n2;
                left = outL;
                right = outR;
                return;
            }
            auto& filters = mFilter.mFilters;
            left = _finishRareLane (filters[0], y[0], n1[0], n2[0]);
            right = _finishRareLane (filters[1], y[1], n1[1], n2[1]);
            mS1 = Pair { filters[0].mS1, filters[1].mS1 };
            mS2 = Pair { filters[0].mS2, filters[1].mS2 };
        }

        void store() noexcept
        {
            auto& filters = mFilter.mFilters;
            filters[0].mS1 = mS1[0];
            filters[1].mS1 = mS1[1];
            filters[0].mS2 = mS2[0];
            filters[1].mS2 = mS2[1];
        }

    private:
        QXVMultiFilter& mFilter;
        const CoefficientPairs mPairs;
        Pair mS1, mS2;
    };
};

extern template class QXVMultiFilter<0, QXVIIRFilter>;
