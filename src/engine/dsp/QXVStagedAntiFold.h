#pragma once

#include "QXVAntiFoldRunSolver.h"
#include "QXVDSPBase.h"
#include "QXVDSPInline.h"
#include "QXVFrequencyShifter.h"
#include "QXVLanes.h"
#include "QXVMonoTPTFilter.h"
#include "QXVSampleRules.h"

#include "platform/QXVVectorOps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace QXVStagedRun
{
// Longest run processed stage by stage, and the shortest worth the staging.
constexpr int STAGE_LENGTH = 64;
static_assert (STAGE_LENGTH == QXVAntiFoldRunSolver::RUN_LENGTH, "a full run is solved at once");
constexpr int MIN_STAGE_LENGTH = 8;

// Per-sample values of one staged run.
struct StageBuffers
{
    std::array<float, STAGE_LENGTH> frequencyL, frequencyR;   // shift frequencies after soft sync
    std::array<float, STAGE_LENGTH> phaseL, phaseR;           // FM signal plus phase offset
    std::array<float, STAGE_LENGTH> fmSum;                    // sum of both FM signals (finiteness)
    std::array<float, STAGE_LENGTH> delayedL, delayedR;       // delay line output of each step
    std::array<float, STAGE_LENGTH> feedbackL, feedbackR;     // delayed pair times the gain
    std::array<float, STAGE_LENGTH> feedbackInL, feedbackInR; // the band-pass's input, kept while it is solved
    std::array<float, STAGE_LENGTH> envelope;                 // the feedback saturation's envelope
    std::array<float, STAGE_LENGTH> shiftInL, shiftInR;       // after the anti-fold stage
    std::array<float, STAGE_LENGTH> hilbertAL, hilbertBL, hilbertAR, hilbertBR;
    std::array<float, STAGE_LENGTH> turnL, turnR;             // carrier phase plus FM, not yet wrapped
    std::array<float, STAGE_LENGTH> antiFoldInL, antiFoldInR; // the limited input of the anti-fold stage
    std::array<float, STAGE_LENGTH> highPassL, highPassR;     // its high-passed input
    std::array<float, STAGE_LENGTH> outputInL, outputInR;     // the output filters' input
    // The anti-fold sections' coefficients by step of the skewed cascade, a lane per section.
    std::array<std::array<float, 8>, STAGE_LENGTH + QXVFrequencyShifterDefines::ANTI_FOLD_SECTIONS_PER_CHANNEL - 1> antiFoldG, antiFoldH,
        antiFoldR2;
    QXVMonoTPTFilter::SharedRunGains antiFoldGains; // or the gains each channel's sections share
    bool steadyFrequencies = false;                           // frequencyL/R the same all through the run
    bool steadyPhases = false;                                // phaseL/R the same all through the run
};
} // namespace QXVStagedRun

// The frequency shifter's anti-fold stage over a staged run of the shifter core: from the run's
// input and shift frequencies to shiftInL/R of its buffers, exactly as the shifter's own step
// (QXVFrequencyShifter::processStereo) or, where settled sections over a full run are solved at
// once, within the solver's rounding.
// Audio thread: no allocation, no lock.
class QXVStagedAntiFold
{
public:
    QXV_DSP_INLINE void process (QXVFrequencyShifter& shifter, QXVStagedRun::StageBuffers& b, const float* left, const float* right, int n,
                                 bool solveSettled) noexcept
    {
        using namespace QXVFrequencyShifterDefines;
        using QXVStagedRun::STAGE_LENGTH;
        // The eight anti-fold sections run side by side, one lane each (the same operations as
        // processSampleUnchecked): each channel's cascade is skewed, section k working on sample
        // t - k, so every step takes in one new sample per channel and moves each section's output
        // on to the next. Sections that update their coefficients (a moving shift) have them worked
        // out for the whole run first.
        bool steadySections = shifter.mAntiFoldActive, laneSections = shifter.mAntiFoldActive;
        for (const auto& section : shifter.mAntiFoldFilters)
        {
            steadySections = steadySections && ! section.mNeedsUpdate && section.mCoefficients.mode == HighPass;
            laneSections = laneSections && (section.mNeedsUpdate ? section.mMode : section.mCoefficients.mode) == HighPass;
        }
        // Digital silence into settled sections at rest: every step gives +0 and leaves them at +0
        // (the guard clears what a step leaves), and every cross-fade of +0 with +0 is +0.
        if (steadySections && _atRest (shifter) && QXVLanes::allPositiveZeros (left, n) && QXVLanes::allPositiveZeros (right, n))
        {
            std::fill (b.shiftInL.begin(), b.shiftInL.begin() + n, 0.0f);
            std::fill (b.shiftInR.begin(), b.shiftInR.begin() + n, 0.0f);
            return;
        }
        // Settled sections over a full run are solved at once where they can be.
        static_assert (STAGE_LENGTH <= QXVMonoTPTFilter::SharedRunGains::MAX_SAMPLES, "a run's gains fit");
        if (steadySections)
        {
            if (! (solveSettled && n == QXVAntiFoldRunSolver::RUN_LENGTH && _antiFoldSolved (shifter, b, left, right)))
                _antiFoldStaged<AntiFoldCoefficients::Settled> (shifter, b, left, right, n);
        }
        else if (laneSections)
        {
            if (QXVMonoTPTFilter::sharedGainsForRun (shifter.mAntiFoldFilters.data(), n, b.antiFoldGains))
                _antiFoldStaged<AntiFoldCoefficients::SharedGains> (shifter, b, left, right, n);
            else
                _antiFoldStaged<AntiFoldCoefficients::Rows> (shifter, b, left, right, n);
        }
        for (int i = 0; i < n && ! laneSections; ++i)
        {
            const auto xL = QXVDSPBase<0>::sanitize (left[i]);
            const auto xR = QXVDSPBase<0>::sanitize (right[i]);
            auto vL = xL, vR = xR;
            if (shifter.mAntiFoldActive)
            {
                auto hL = xL, hR = xR;
                for (size_t s = 0; s < ANTI_FOLD_SECTIONS_PER_CHANNEL; ++s)
                {
                    hL = shifter.mAntiFoldFilters[s].processSampleUnchecked (hL);
                    hR = shifter.mAntiFoldFilters[ANTI_FOLD_SECTIONS_PER_CHANNEL + s].processSampleUnchecked (hR);
                }
                vL = QXVSampleRules::antiFoldMix (xL, hL, QXVSampleRules::antiFoldFade (b.frequencyL[(size_t) i]));
                vR = QXVSampleRules::antiFoldMix (xR, hR, QXVSampleRules::antiFoldFade (b.frequencyR[(size_t) i]));
            }
            b.shiftInL[(size_t) i] = vL;
            b.shiftInR[(size_t) i] = vR;
        }
    }

private:
    using StageBuffers = QXVStagedRun::StageBuffers;

    // Every section's states +0, bit for bit.
    static QXV_DSP_INLINE bool _atRest (const QXVFrequencyShifter& shifter) noexcept
    {
        for (const auto& section : shifter.mAntiFoldFilters)
            if (! (QXVLanes::isPositiveZero (section.mS1) && QXVLanes::isPositiveZero (section.mS2)))
                return false;
        return true;
    }

    typedef QXVLanes::Float8 Lanes;
    typedef QXVLanes::Int8 LaneMask;
    static_assert (2 * QXVFrequencyShifterDefines::ANTI_FOLD_SECTIONS_PER_CHANNEL == 8, "one lane per anti-fold section");

    // Where the anti-fold sections' coefficients come from over a run: they are settled; they are
    // worked out sample by sample first (as processSampleUnchecked would) and laid out by step; or
    // each channel's sections share their gains (antiFoldGains), and each step works out the rest.
    enum class AntiFoldCoefficients
    {
        Settled,
        Rows,
        SharedGains
    };

    // The anti-fold cascades of both channels over a run, skewed by a sample per section; writes
    // the anti-fold stage's output to shiftInL/R.
    template <AntiFoldCoefficients from>
    QXV_DSP_INLINE void _antiFoldStaged (QXVFrequencyShifter& shifter, QXVStagedRun::StageBuffers& b, const float* left, const float* right, int n) noexcept
    {
        using namespace QXVFrequencyShifterDefines;
        constexpr int sections = ANTI_FOLD_SECTIONS_PER_CHANNEL;
        constexpr bool varying = from == AntiFoldCoefficients::Rows;
        constexpr bool shared = from == AntiFoldCoefficients::SharedGains;
        auto& filters = shifter.mAntiFoldFilters;
        Lanes g, h, r2, s1, s2;
        for (size_t k = 0; k < 8; ++k)
        {
            s1[k] = filters[k].mS1;
            s2[k] = filters[k].mS2;
        }
        if constexpr (varying)
        {
            // Step t of lane k takes the coefficients of the section's sample t - k; the steps where
            // a lane is idle (filling and emptying) take whatever it held, as the masked steps keep
            // its states and its output only reaches idle lanes.
            static constexpr int skews[] = { 0, 1, 2, 3, 0, 1, 2, 3 };
            static_assert (sections == 4, "one skew per section");
            QXVMonoTPTFilter::coefficientsForRun (filters.data(), skews, n, b.antiFoldG.data(), b.antiFoldH.data(), b.antiFoldR2.data());
        }
        else
        {
            for (size_t k = 0; k < 8; ++k)
            {
                g[k] = filters[k].mCoefficients.g;
                h[k] = filters[k].mCoefficients.h;
                r2[k] = filters[k].mCoefficients.R2;
            }
        }
        // Shared gains: lane k of a channel takes its sample t - k while it has an update, and works
        // out h from it as _updateCoefficients does (Q settled), off the step-to-step chain.
        LaneMask updateEnd {};
        if constexpr (shared)
        {
            const auto& updates = b.antiFoldGains.updates;
            const int ends[8] = { updates[0], updates[0] + 1, updates[0] + 2, updates[0] + 3,
                                  updates[1], updates[1] + 1, updates[1] + 2, updates[1] + 3 };
            std::memcpy (&updateEnd, ends, sizeof (LaneMask));
        }
        const auto coefficientsAt = [&] (int t) QXV_DSP_INLINE_LAMBDA {
            if constexpr (varying)
            {
                std::memcpy (&g, b.antiFoldG[(size_t) t].data(), sizeof (Lanes));
                std::memcpy (&h, b.antiFoldH[(size_t) t].data(), sizeof (Lanes));
                std::memcpy (&r2, b.antiFoldR2[(size_t) t].data(), sizeof (Lanes));
            }
            else if constexpr (shared)
            {
                typedef QXVLanes::Float4 Quarter;
                const LaneMask first = { 0, 1, 2, 3, 0, 1, 2, 3 };
                const LaneMask step = LaneMask {} + t;
                const LaneMask updating = (step >= first) & (step < updateEnd);
                Quarter gainsL, gainsR;
                std::memcpy (&gainsL, b.antiFoldGains.gains[0].data() + t, sizeof (Quarter));
                std::memcpy (&gainsR, b.antiFoldGains.gains[1].data() + t, sizeof (Quarter));
                const Lanes gn = __builtin_shufflevector (gainsL, gainsR, 3, 2, 1, 0, 7, 6, 5, 4);
                Lanes hn;
                QXVSampleRules::sectionNormaliser (gn, r2, hn);
                QXVLanes::select (g, updating, gn, g);
                QXVLanes::select (h, updating, hn, h);
            }
        };
        _limitedInput (b, left, right, n);

        const LaneMask magnitude = { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
        const Lanes guard = { QXVMonoTPTFilter::DENORMAL_GUARD, QXVMonoTPTFilter::DENORMAL_GUARD, QXVMonoTPTFilter::DENORMAL_GUARD,
                              QXVMonoTPTFilter::DENORMAL_GUARD, QXVMonoTPTFilter::DENORMAL_GUARD, QXVMonoTPTFilter::DENORMAL_GUARD,
                              QXVMonoTPTFilter::DENORMAL_GUARD, QXVMonoTPTFilter::DENORMAL_GUARD };
        // One step of every section; lanes outside `active` (the cascade filling and emptying at the
        // ends of the run) keep their states. Unguarded, the denormal guard is only watched: a
        // state that would have been cleared is recorded in `quiet` instead, which keeps the guard's
        // compare out of the chain from one step to the next.
        // (Vectors go by reference: the lambdas are inlined, and no vector crosses a call.)
        LaneMask quiet {};
        const auto step = [&] (const Lanes& x, auto masked, const LaneMask& active, Lanes& hp, auto guarded) QXV_DSP_INLINE_LAMBDA {
            Lanes bp, lp, n1, n2;
            QXVSampleRules::sectionStep (g, r2, h, x, s1, s2, hp, bp, lp, n1, n2);
            const Lanes size = (Lanes) ((LaneMask) n1 & magnitude) + (Lanes) ((LaneMask) n2 & magnitude);
            if constexpr (decltype (guarded)::value)
            {
                const LaneMask loud = ~(size < guard);
                n1 = (Lanes) ((LaneMask) n1 & loud);
                n2 = (Lanes) ((LaneMask) n2 & loud);
            }
            else
            {
                quiet |= size < guard;
            }
            if constexpr (decltype (masked)::value)
            {
                n1 = (Lanes) (((LaneMask) n1 & active) | ((LaneMask) s1 & ~active));
                n2 = (Lanes) (((LaneMask) n2 & active) | ((LaneMask) s2 & ~active));
            }
            s1 = n1;
            s2 = n2;
        };
        const auto input = [&] (const Lanes& previous, int t, Lanes& x) QXV_DSP_INLINE_LAMBDA {
            const Lanes fresh = { t < n ? b.antiFoldInL[(size_t) t] : 0.0f, 0.0f, 0.0f, 0.0f, t < n ? b.antiFoldInR[(size_t) t] : 0.0f, 0.0f, 0.0f, 0.0f };
            x = __builtin_shufflevector (previous, fresh, 8, 0, 1, 2, 12, 4, 5, 6);
        };
        const auto activeAt = [n] (int t, LaneMask& active) {
            for (int k = 0; k < 8; ++k)
            {
                const int sample = t - (k % sections);
                active[k] = sample >= 0 && sample < n ? -1 : 0;
            }
        };
        const auto store = [&] (const Lanes& hp, int t) {
            if (t >= sections - 1)
            {
                b.highPassL[(size_t) (t - sections + 1)] = hp[sections - 1];
                b.highPassR[(size_t) (t - sections + 1)] = hp[2 * sections - 1];
            }
        };

        Lanes hp {}, x {};
        LaneMask active {};
        int t = 0;
        for (; t < sections - 1; ++t)
        {
            input (hp, t, x);
            activeAt (t, active);
            coefficientsAt (t);
            step (x, std::true_type {}, active, hp, std::true_type {});
            store (hp, t);
        }
        // The full cascade runs unguarded; only where a state would have been cleared (silence
        // decaying to nothing) is it run again from the same start with the guard. (Two plain loops:
        // a shared lambda called twice is not inlined, and its states would go through memory.)
        const Lanes startS1 = s1, startS2 = s2, startHp = hp, startG = g, startH = h;
        for (t = sections - 1; t < n; ++t)
        {
            input (hp, t, x);
            coefficientsAt (t);
            step (x, std::false_type {}, active, hp, std::false_type {});
            b.highPassL[(size_t) (t - sections + 1)] = hp[sections - 1];
            b.highPassR[(size_t) (t - sections + 1)] = hp[2 * sections - 1];
        }
        bool anyQuiet = false;
        for (int k = 0; k < 8; ++k)
            anyQuiet = anyQuiet || quiet[k] != 0;
        if (QXV_UNLIKELY (anyQuiet))
        {
            s1 = startS1;
            s2 = startS2;
            hp = startHp;
            g = startG;
            h = startH;
            for (t = sections - 1; t < n; ++t)
            {
                input (hp, t, x);
                coefficientsAt (t);
                step (x, std::false_type {}, active, hp, std::true_type {});
                b.highPassL[(size_t) (t - sections + 1)] = hp[sections - 1];
                b.highPassR[(size_t) (t - sections + 1)] = hp[2 * sections - 1];
            }
        }
        for (; t < n + sections - 1; ++t)
        {
            input (hp, t, x);
            activeAt (t, active);
            coefficientsAt (t);
            step (x, std::true_type {}, active, hp, std::true_type {});
            store (hp, t);
        }
        for (size_t k = 0; k < 8; ++k)
        {
            filters[k].mS1 = s1[k];
            filters[k].mS2 = s2[k];
            if constexpr (shared)
            {
                filters[k].mCoefficients.g = g[k];
                filters[k].mCoefficients.h = h[k];
            }
        }

        _mixAntiFold (b, n);
    }

    // The anti-fold stage's output from its input and the high-passed input: shifts between 0 and
    // ANTI_FOLD_FADE_HZ cross-fade from the high-passed to the plain input.
    static QXV_DSP_INLINE void _mixAntiFold (QXVStagedRun::StageBuffers& b, int n) noexcept
    {
        using namespace QXVFrequencyShifterDefines;
        for (int i = 0; i < n; ++i)
        {
            b.shiftInL[(size_t) i] = QXVSampleRules::antiFoldMix (b.antiFoldInL[(size_t) i], b.highPassL[(size_t) i],
                                                                  QXVSampleRules::antiFoldFade (b.frequencyL[(size_t) i]));
            b.shiftInR[(size_t) i] = QXVSampleRules::antiFoldMix (b.antiFoldInR[(size_t) i], b.highPassR[(size_t) i],
                                                                  QXVSampleRules::antiFoldFade (b.frequencyR[(size_t) i]));
        }
    }

    // The anti-fold stage over a whole run of settled sections solved at once, where the input is
    // loud enough that the sections' denormal guard cannot come into play; the last section's
    // output is worked out only where a shift below ANTI_FOLD_FADE_HZ uses it. False (nothing
    // changed) where the run must be stepped instead.
    QXV_DSP_INLINE bool _antiFoldSolved (QXVFrequencyShifter& shifter, QXVStagedRun::StageBuffers& b, const float* left, const float* right) noexcept
    {
        using namespace QXVFrequencyShifterDefines;
        constexpr int n = QXVAntiFoldRunSolver::RUN_LENGTH;
        constexpr int sections = ANTI_FOLD_SECTIONS_PER_CHANNEL;
        static_assert (sections == QXVAntiFoldRunSolver::SECTIONS, "the solver's cascade is the channel's");
        auto* filters = shifter.mAntiFoldFilters.data();

        _limitedInput (b, left, right, n);
        // The limited input is never NaN: its peak is the same in any order.
        const auto loudestL = QXVVectorOps::findMaximumAbs (b.antiFoldInL.data(), n);
        const auto loudestR = QXVVectorOps::findMaximumAbs (b.antiFoldInR.data(), n);
        int hearsL = 0, hearsR = 0;
        for (int i = 0; i < n; ++i)
        {
            // The same test as the cross-fade's: below 1 the high-passed input is used.
            hearsL |= (int) QXVSampleRules::antiFoldHearsHighPass (QXVSampleRules::antiFoldFade (b.frequencyL[(size_t) i]));
            hearsR |= (int) QXVSampleRules::antiFoldHearsHighPass (QXVSampleRules::antiFoldFade (b.frequencyR[(size_t) i]));
        }
        const bool highPassL = hearsL != 0, highPassR = hearsR != 0;
        if (loudestL < ANTI_FOLD_SOLVED_MIN_INPUT || loudestR < ANTI_FOLD_SOLVED_MIN_INPUT)
            return false;
        // Both channels' tables are brought up to date, even where the other's are not.
        const bool readyL = mAntiFoldSolvers[0].prepareFor (filters);
        const bool readyR = mAntiFoldSolvers[1].prepareFor (filters + sections);
        if (! (readyL && readyR))
            return false;

        std::array<float, 2 * 2 * sections> start;
        for (size_t k = 0; k < 2 * (size_t) sections; ++k)
        {
            start[2 * k] = filters[k].mS1;
            start[2 * k + 1] = filters[k].mS2;
        }
        mAntiFoldSolvers[0].solve (filters, b.antiFoldInL.data(), highPassL ? b.highPassL.data() : nullptr);
        mAntiFoldSolvers[1].solve (filters + sections, b.antiFoldInR.data(), highPassR ? b.highPassR.data() : nullptr);
        // States that end near the guard's level (a fading input) are stepped instead, guard and all.
        bool quiet = false;
        for (size_t k = 0; k < 2 * (size_t) sections; ++k)
            quiet = quiet || ! (std::abs (filters[k].mS1) + std::abs (filters[k].mS2) >= ANTI_FOLD_SOLVED_MIN_STATE);
        if (QXV_UNLIKELY (quiet))
        {
            for (size_t k = 0; k < 2 * (size_t) sections; ++k)
            {
                filters[k].mS1 = start[2 * k];
                filters[k].mS2 = start[2 * k + 1];
            }
            return false;
        }
        _mixAntiFold (b, n);
        return true;
    }

    // The anti-fold stage's input, limited (QXVDSPBase::sanitize), many samples at once.
    static QXV_DSP_INLINE void _limitedInput (QXVStagedRun::StageBuffers& b, const float* left, const float* right, int n) noexcept
    {
        std::copy (left, left + n, b.antiFoldInL.begin());
        std::copy (right, right + n, b.antiFoldInR.begin());
        QXVDSPBase<0>::sanitizeRun (b.antiFoldInL.data(), n);
        QXVDSPBase<0>::sanitizeRun (b.antiFoldInR.data(), n);
    }

    // Far above the anti-fold sections' denormal guard (1e-15): a run whose input peaks below
    // -120 dBFS, or whose states end below the second, is stepped with the guard.
    static constexpr float ANTI_FOLD_SOLVED_MIN_INPUT = 1.0e-6f;
    static constexpr float ANTI_FOLD_SOLVED_MIN_STATE = 1.0e-9f;

    std::array<QXVAntiFoldRunSolver, 2> mAntiFoldSolvers;
};
