#pragma once

#include "QXVDSPBase.h"
#include "QXVDSPInline.h"
#include "QXVFMSignalRunSolver.h"
#include "QXVFrequencyShifter.h"
#include "QXVLanes.h"
#include "QXVOptimizedSineOsc.h"
#include "QXVOrbitoneDefines.h"
#include "QXVOutputFilterRunSolver.h"
#include "QXVSampleRules.h"
#include "QXVSimpleDelay.h"
#include "QXVSmoothedValue.h"
#include "QXVStagedAntiFold.h"

#include <algorithm>
#include <array>
#include <cmath>

// The shifter core's staged path: a run of samples processed stage by stage (ramps and FM,
// feedback, anti-fold, Hilbert pair, rotation), so each stage's recursion runs without waiting for
// the others, with what processSample gives sample by sample (settled filters over a run may be
// solved at once, within the solvers' rounding, where the core's solve switch is on). Core is the
// shifter core (QXVOrbitone), whose state the path reads and moves on; the path owns only its run
// buffers and the solvers' tables.
// Audio thread: no allocation, no lock.
template <typename Core>
class QXVOrbitoneStagedPath
{
public:
    using StageBuffers = QXVStagedRun::StageBuffers;
    static constexpr int STAGE_LENGTH = QXVStagedRun::STAGE_LENGTH;
    static constexpr int MIN_STAGE_LENGTH = QXVStagedRun::MIN_STAGE_LENGTH;

    // Writes the run buffers once, so a first block never faults on their pages.
    void clearBuffers() noexcept { mStage = StageBuffers {}; }

    // How many of the next samples can run staged: 0 when they must run sample by sample.
    QXV_DSP_INLINE int runLength (const Core& c, int remaining) const noexcept
    {
        using namespace QXVOrbitoneDefines;
        const int source = c.mSettings.mFMSource;
        if (source == DirtySource || source == OutputSource || c.mDelay.mLength <= 0 || remaining < MIN_STAGE_LENGTH)
            return 0;

        // Without feedback no step reads what another step of the run writes: any delay will do.
        if (c._feedbackGainIsZero())
            return std::min (remaining, STAGE_LENGTH);

        // Step n reads the line at least floor (d) samples back, so the steps of a run shorter than
        // every delay in it read only what earlier runs wrote (one more sample of margin covers the
        // rounding of the read position on long lines). The time ramps are linear: the
        // shortest delay of the run is at one of their ends.
        float shortest = 1.0e30f;
        for (auto index : { QXVSimpleDelay::LeftTimeRamp, QXVSimpleDelay::RightTimeRamp })
        {
            const auto& ramp = c.mDelay.mRamps[index];
            const auto seconds = ramp.isRamping() ? std::min (ramp.getCurrentValue(), ramp.getTargetValue()) : ramp.getTargetValue();
            shortest = std::min (shortest, c.mDelay.delayInSamples (seconds));
        }
        const int run = std::min ({ remaining, STAGE_LENGTH, (int) std::floor (shortest) - 2 });
        return run >= MIN_STAGE_LENGTH ? run : 0;
    }

    QXV_DSP_INLINE void process (Core& c, float* left, float* right, const float* scL, const float* scR, int n) noexcept
    {
        using namespace QXVOrbitoneDefines;
        auto& b = mStage;
        const int source = c.mSettings.mFMSource;
        const bool fmAtRest = c._fmIsAtRest();
        const bool feedbackOff = c._feedbackGainIsZero();
        // Settled shift frequencies without soft sync: the same two frequencies for the whole run.
        b.steadyFrequencies = ! c.mSettings.mSoftSyncActive && ! c.mRamps[Core::LeftFrequencyRamp].isRamping() && ! c.mRamps[Core::RightFrequencyRamp].isRamping();

        // Ramps, soft sync and the FM signal (from sources that do not follow the output). At a zero
        // FM amount with the FM signal and its filter at rest the signal stays zero: only the
        // sources' own state moves on (oscillator phases, the noise generator).
        const bool settled = b.steadyFrequencies && ! c.mRamps[Core::LeftPhaseOffsetRamp].isRamping() && ! c.mRamps[Core::RightPhaseOffsetRamp].isRamping()
                             && ! c.mRamps[Core::FMRatioRamp].isRamping();
        if (fmAtRest && settled)
        {
            // Nothing changes from sample to sample but the sources' own state, stepped by a fixed
            // increment.
            const auto fL = c.mRamps[Core::LeftFrequencyRamp].getTargetValue();
            const auto fR = c.mRamps[Core::RightFrequencyRamp].getTargetValue();
            const auto ratio = c.mRamps[Core::FMRatioRamp].getTargetValue();
            std::fill (b.frequencyL.begin(), b.frequencyL.begin() + n, fL);
            std::fill (b.frequencyR.begin(), b.frequencyR.begin() + n, fR);
            std::fill (b.phaseL.begin(), b.phaseL.begin() + n, c.mFMSignal[0] + c.mRamps[Core::LeftPhaseOffsetRamp].getTargetValue());
            std::fill (b.phaseR.begin(), b.phaseR.begin() + n, c.mFMSignal[1] + c.mRamps[Core::RightPhaseOffsetRamp].getTargetValue());
            std::fill (b.fmSum.begin(), b.fmSum.begin() + n, c.mFMSignal[0] + c.mFMSignal[1]);
            if (source == SineSource || source == EvenSource)
            {
                c.mFMOscillators[0].mFrequency = ratio * fL;
                c.mFMOscillators[1].mFrequency = ratio * fR;
                // Nothing reads the phases while FM rests: they move on in jumps, to where the
                // steps would have left them.
                for (auto& osc : c.mFMOscillators)
                    osc.mPhase = QXVOptimizedSineOsc::advancedPhase (osc.mPhase, osc.mFrequency / osc.mSampleRate, n);
            }
            else if (source == NoiseSource)
            {
                for (int i = 0; i < n; ++i)
                    c.mNoiseRandom.nextFloat();
            }
        }
        else if (fmAtRest)
        {
            for (int i = 0; i < n; ++i)
            {
                auto fL = c.mRamps[Core::LeftFrequencyRamp].advance();
                auto fR = c.mRamps[Core::RightFrequencyRamp].advance();
                const auto oL = c.mRamps[Core::LeftPhaseOffsetRamp].advance();
                const auto oR = c.mRamps[Core::RightPhaseOffsetRamp].advance();
                if (c.mSettings.mSoftSyncActive)
                {
                    fL = QXVSampleRules::softSynced (fL, source == SidechainSource, left[i], scL != nullptr ? scL[i] : 0.0f);
                    fR = QXVSampleRules::softSynced (fR, source == SidechainSource, right[i], scR != nullptr ? scR[i] : 0.0f);
                }
                c.mRamps[Core::FMAmountRamp].advance();
                const auto ratio = c.mRamps[Core::FMRatioRamp].advance();
                if (source == SineSource || source == EvenSource)
                {
                    c.mFMOscillators[0].mFrequency = ratio * fL;
                    c.mFMOscillators[1].mFrequency = ratio * fR;
                    for (auto& osc : c.mFMOscillators)
                        osc.mPhase = QXVOptimizedSineOsc::wrapPhase (osc.mPhase + osc.mFrequency / osc.mSampleRate);
                }
                else if (source == NoiseSource)
                {
                    c.mNoiseRandom.nextFloat();
                }
                b.frequencyL[(size_t) i] = fL;
                b.frequencyR[(size_t) i] = fR;
                b.phaseL[(size_t) i] = c.mFMSignal[0] + oL;
                b.phaseR[(size_t) i] = c.mFMSignal[1] + oR;
                b.fmSum[(size_t) i] = c.mFMSignal[0] + c.mFMSignal[1];
            }
        }
        if (! fmAtRest)
            _fmSignalStaged (c, left, right, scL, scR, n);

        // What each step of the run reads from the line: only samples written before the run. Without
        // feedback only the last step's pair is kept (read once the run is written).
        const int firstWrite = c.mDelay.mWriteIndex;
        float lastTimeL = 0.0f, lastTimeR = 0.0f;
        const bool settledTimes = ! c.mDelay.mRamps[QXVSimpleDelay::LeftTimeRamp].isRamping() && ! c.mDelay.mRamps[QXVSimpleDelay::RightTimeRamp].isRamping();
        if (settledTimes)
        {
            // Settled ramps stay at their targets: nothing to step, and each step's read position
            // depends on the step alone.
            lastTimeL = c.mDelay.mRamps[QXVSimpleDelay::LeftTimeRamp].getTargetValue();
            lastTimeR = c.mDelay.mRamps[QXVSimpleDelay::RightTimeRamp].getTargetValue();
            if (! feedbackOff)
                c.mDelay.readRunAt (firstWrite, lastTimeL, lastTimeR, b.delayedL.data(), b.delayedR.data(), n);
        }
        for (int i = 0, w = firstWrite; i < n && ! settledTimes; ++i)
        {
            lastTimeL = c.mDelay.mRamps[QXVSimpleDelay::LeftTimeRamp].advance();
            lastTimeR = c.mDelay.mRamps[QXVSimpleDelay::RightTimeRamp].advance();
            if (feedbackOff)
                continue;
            c.mDelay.readPairAt (w, lastTimeL, lastTimeR, b.delayedL[(size_t) i], b.delayedR[(size_t) i]);
            if (++w >= c.mDelay.mLength)
                w = 0;
        }

        // Feedback into the input; each sample takes the previous step's delayed pair. At a zero gain
        // with the band-pass, the envelope and the saturation at rest nothing reaches the input.
        if (! (feedbackOff && c._feedbackHookIsAtRest()))
        {
            if (feedbackOff)
            {
                std::fill (b.feedbackL.begin(), b.feedbackL.begin() + n, 0.0f);
                std::fill (b.feedbackR.begin(), b.feedbackR.begin() + n, 0.0f);
            }
            else
            {
                auto& gainRamp = c.mDelay.mRamps[QXVSimpleDelay::FeedbackGainRamp];
                const auto firstGain = gainRamp.advance();
                b.feedbackL[0] = c.mDelay.mOutput[0] * firstGain;
                b.feedbackR[0] = c.mDelay.mOutput[1] * firstGain;
                if (gainRamp.isRamping())
                    for (int i = 1; i < n; ++i)
                    {
                        const auto gain = gainRamp.advance();
                        b.feedbackL[(size_t) i] = b.delayedL[(size_t) i - 1] * gain;
                        b.feedbackR[(size_t) i] = b.delayedR[(size_t) i - 1] * gain;
                    }
                else
                {
                    // A settled gain: many samples at once.
                    const auto gain = gainRamp.getTargetValue();
                    for (int i = 1; i < n; ++i)
                    {
                        b.feedbackL[(size_t) i] = b.delayedL[(size_t) i - 1] * gain;
                        b.feedbackR[(size_t) i] = b.delayedR[(size_t) i - 1] * gain;
                    }
                }
            }
            if (c.mFeedbackFilterActive)
            {
                auto& band = c.mFeedbackFilter;
                if (band.mLowerFilterActive)
                {
                    if (! (c.mSolveSettledFilters && n % QXVOutputFilterRunSolver::STEP_LENGTH == 0
                           && _filterPairSolved (mFeedbackFilterSolver, band.mUpperFilter, band.mLowerFilter, b.feedbackL.data(), b.feedbackR.data(), n,
                                                 b.feedbackInL.data(), b.feedbackInR.data())))
                        band.mUpperFilter.processRunThen (band.mLowerFilter, b.feedbackL.data(), b.feedbackR.data(), n);
                }
                else
                    band.mUpperFilter.processRun (b.feedbackL.data(), b.feedbackR.data(), n);
            }
            // The envelope is a chain of its own: it runs first, and the saturation and the sums,
            // which only read it, run apart from it (at rest, many samples at once).
            c.mFeedbackFilter.mEnvelopeFollower.processPairRunAbs (b.feedbackL.data(), b.feedbackR.data(), b.envelope.data(), n);
            const auto& driveRamp = c.mRamps[Core::DriveRamp];
            if (driveRamp.isRamping() || ! (driveRamp.getTargetValue() <= 0.0f))
                for (int i = 0; i < n; ++i)
                    c._saturatePair (b.feedbackL[(size_t) i], b.feedbackR[(size_t) i], b.envelope[(size_t) i], c.mRamps[Core::DriveRamp].advance());
            const float* const fb[] = { b.feedbackL.data(), b.feedbackR.data() };
            const auto* toLeft = fb[c.mFeedbackReadChannel[0]];
            const auto* toRight = fb[c.mFeedbackReadChannel[1]];
            for (int i = 0; i < n; ++i)
            {
                left[i] += toLeft[i];
                right[i] += toRight[i];
            }
        }

        bool finite = true;
        int i = 0;
        if (c.mSettings.mShiftStyle != FrequencyShift)
        {
            auto& carriers = c.mAmpModulator.mOscillators;
            for (; i < n; ++i)
            {
                carriers[0].mFrequency = b.frequencyL[(size_t) i];
                carriers[1].mFrequency = b.frequencyR[(size_t) i];
                carriers[0].mPhaseOffset = b.phaseL[(size_t) i];
                carriers[1].mPhaseOffset = b.phaseR[(size_t) i];
                c.mAmpModulator.processStereo (left[i], right[i]);
                if (QXV_UNLIKELY (! (std::isfinite (left[i]) && std::isfinite (right[i]) && std::isfinite (b.fmSum[(size_t) i]))))
                {
                    finite = false;
                    break;
                }
            }
        }
        else
        {
            finite = _shiftStaged (c, left, right, n, i);
        }

        auto* lineL = c.mDelay.mBuffer.getWritePointer (0);
        auto* lineR = c.mDelay.mBuffer.getWritePointer (1);
        if (QXV_UNLIKELY (! finite))
        {
            // Something overflowed: the whole core starts clean and the rest of the run is silent.
            c.reset (true);
            std::fill (left + i, left + n, 0.0f);
            std::fill (right + i, right + n, 0.0f);
            c.mDelay.mWriteIndex = (firstWrite + n) % c.mDelay.mLength;
            c.mDelay.mBufferClear = false;
            return;
        }

        if (n <= c.mDelay.mLength)
        {
            // The run goes into the line in at most two straight pieces, either side of its wrap.
            const int firstPiece = std::min (n, c.mDelay.mLength - firstWrite);
            std::copy (left, left + firstPiece, lineL + firstWrite);
            std::copy (right, right + firstPiece, lineR + firstWrite);
            std::copy (left + firstPiece, left + n, lineL);
            std::copy (right + firstPiece, right + n, lineR);
        }
        else
        {
            for (int k = 0, w = firstWrite; k < n; ++k)
            {
                lineL[w] = left[k];
                lineR[w] = right[k];
                if (++w >= c.mDelay.mLength)
                    w = 0;
            }
        }
        c.mDelay.mBufferClear = false;
        c.mDelay.mWriteIndex = (firstWrite + n) % c.mDelay.mLength;
        if (feedbackOff)
            c.mDelay.readPairAt ((firstWrite + n - 1) % c.mDelay.mLength, lastTimeL, lastTimeR, c.mDelay.mOutput[0], c.mDelay.mOutput[1]);
        else
            c.mDelay.mOutput = { { b.delayedL[(size_t) n - 1], b.delayedR[(size_t) n - 1] } };
        c.mLastOutput = { { left[n - 1], right[n - 1] } };
    }

private:
    // The frequency shifter's step (QXVFrequencyShifter::processStereo) stage by stage over a run.
    // Returns false at the first sample whose result or FM signal is not finite; failedAt is its index.
    QXV_DSP_INLINE bool _shiftStaged (Core& c, float* left, float* right, int n, int& failedAt) noexcept
    {
        using namespace QXVFrequencyShifterDefines;
        auto& b = mStage;
        auto& shifter = c.mShifter;
        using QXVSampleRules::finiteOrZero;

        mAntiFold.process (shifter, b, left, right, n, c.mSolveSettledFilters);

        shifter.mHilbert.processRun (b.shiftInL.data(), b.shiftInR.data(), b.hilbertAL.data(), b.hilbertBL.data(), b.hilbertAR.data(),
                                     b.hilbertBR.data(), n);
        shifter.mHilbertOut = { { { { b.hilbertAL[(size_t) n - 1], b.hilbertBL[(size_t) n - 1] } },
                                  { { b.hilbertAR[(size_t) n - 1], b.hilbertBR[(size_t) n - 1] } } } };

        auto phaseL = shifter.mPhase[0];
        auto phaseR = shifter.mPhase[1];
        const auto rate = shifter.mSampleRate;
        bool finite = true;
        int i = 0;
        if (b.steadyFrequencies)
        {
            // A fixed increment: the phases within a binade are worked out side by side, the same
            // numbers the accumulator steps to.
            static_assert (MAX_PHASE == QXVOscDefines::MAX_PHASE, "the oscillator wraps the same way");
            const auto stepped = [n] (float phase, float increment, float* phases, const float* offsets) {
                QXVOptimizedSineOsc::steppedPhases (QXVOptimizedSineOsc::wrapPhase (phase), increment, phases, n);
                const auto next = phases[n - 1] + increment;
                for (int k = 0; k < n; ++k)
                    phases[k] += offsets[k];
                return next;
            };
            phaseL = stepped (phaseL, finiteOrZero (b.frequencyL[0]) / rate, b.turnL.data(), b.phaseL.data());
            phaseR = stepped (phaseR, finiteOrZero (b.frequencyR[0]) / rate, b.turnR.data(), b.phaseR.data());
        }
        else
        {
            // Only the accumulator is a chain from sample to sample; the turns' sines and the
            // rotation run many samples at once. Both channels' phases share one vector, so the
            // chain is the limit and the addition alone (the wrap is a branch, rarely taken).
            typedef QXVLanes::Float4 Pair;
            typedef QXVLanes::Int4 PairMask;
            const Pair maxPhase { MAX_PHASE, MAX_PHASE, MAX_PHASE, MAX_PHASE };
            const Pair rates { rate, rate, rate, rate };
            Pair phase { phaseL, phaseR, 0.0f, 0.0f };
            for (int k = 0; k < n; ++k)
            {
                auto p = phase;
                const PairMask inUnit = (p >= 0.0f) & (p < 1.0f);
                if (QXV_UNLIKELY ((inUnit[0] & inUnit[1]) == 0))
                    p = Pair { QXVDSPBase<0>::fractionalPart (p[0]), QXVDSPBase<0>::fractionalPart (p[1]), 0.0f, 0.0f };
                const PairMask above = p > maxPhase;
                p = (Pair) (((PairMask) maxPhase & above) | ((PairMask) p & ~above));
                b.turnL[(size_t) k] = b.phaseL[(size_t) k] + p[0];
                b.turnR[(size_t) k] = b.phaseR[(size_t) k] + p[1];
                const Pair frequencies { finiteOrZero (b.frequencyL[(size_t) k]), finiteOrZero (b.frequencyR[(size_t) k]), 0.0f, 0.0f };
                phase = p + frequencies / rates;
            }
            phaseL = phase[0];
            phaseR = phase[1];
        }
        shifter.mPhase = { { phaseL, phaseR } };
        for (i = 0; i < n; ++i)
        {
            float sineL, cosineL, sineR, cosineR;
            QXVFrequencyShifter::sinCosOfTurn (_fractionalPartWithoutBranches (b.turnL[(size_t) i]), sineL, cosineL);
            QXVFrequencyShifter::sinCosOfTurn (_fractionalPartWithoutBranches (b.turnR[(size_t) i]), sineR, cosineR);
            left[i] = cosineL * b.hilbertBL[(size_t) i] - sineL * b.hilbertAL[(size_t) i];
            right[i] = cosineR * b.hilbertBR[(size_t) i] - sineR * b.hilbertAR[(size_t) i];
        }

        if (! (c.mSolveSettledFilters && n == STAGE_LENGTH && _outputFiltersSolved (c, left, right)))
            shifter.mLowpass.processRunThen (shifter.mHighpass, left, right, n);
        // Mostly all finite: one pass that runs many samples at once, and the first failure looked
        // for only when there is one.
        int allFinite = 1;
        for (i = 0; i < n; ++i)
            allFinite &= (int) std::isfinite (left[i] + right[i]) & (int) std::isfinite (b.fmSum[(size_t) i]);
        i = n;
        if (QXV_UNLIKELY (allFinite == 0))
            for (i = 0; i < n; ++i)
                if (! (std::isfinite (left[i] + right[i]) && std::isfinite (b.fmSum[(size_t) i])))
                {
                    finite = false;
                    break;
                }
        const auto last = (size_t) std::min (i, n - 1);
        shifter.mFrequency = { { b.frequencyL[last], b.frequencyR[last] } };
        shifter.mPhaseOffset = { { b.phaseL[last], b.phaseR[last] } };
        failedAt = i;
        return finite;
    }


    // The shifter's output filters over a full run solved at once (see _filterPairSolved).
    QXV_DSP_INLINE bool _outputFiltersSolved (Core& c, float* left, float* right) noexcept
    {
        static_assert (STAGE_LENGTH % QXVOutputFilterRunSolver::STEP_LENGTH == 0, "a run is a whole number of steps");
        return _filterPairSolved (mOutputFilterSolver, c.mShifter.mLowpass, c.mShifter.mHighpass, left, right, STAGE_LENGTH, mStage.outputInL.data(),
                                  mStage.outputInR.data());
    }

    // A settled pair of filters (first, then second) over a run of whole solver steps solved at
    // once, where the input is loud enough and bounded, so the filters' guards (states near the
    // denormal range or beyond any a signal builds, a non-finite sample) cannot come into play.
    // False (nothing changed) where the run must be stepped instead; keepL/R hold the input
    // meanwhile.
    static QXV_DSP_INLINE bool _filterPairSolved (QXVOutputFilterRunSolver& solver, QXVOutputFilterRunSolver::Filter& first,
                                                  QXVOutputFilterRunSolver::Filter& second, float* left, float* right, int n, float* keepL,
                                                  float* keepR) noexcept
    {
        constexpr auto limit = QXVDSPDefines::MAX_SIGNAL_MAGNITUDE;
        float loudestL = 0.0f, loudestR = 0.0f;
        int bounded = 1; // NaN fails too
        for (int i = 0; i < n; ++i)
        {
            const auto l = std::abs (left[i]), r = std::abs (right[i]);
            loudestL = std::max (loudestL, l);
            loudestR = std::max (loudestR, r);
            bounded &= (int) (l <= limit) & (int) (r <= limit);
        }
        if (! (bounded != 0 && loudestL >= OUTPUT_SOLVED_MIN_INPUT && loudestR >= OUTPUT_SOLVED_MIN_INPUT))
            return false;
        if (! solver.prepareFor (first, second))
            return false;

        std::copy (left, left + n, keepL);
        std::copy (right, right + n, keepR);
        std::array<double, 8> start;
        for (size_t c = 0; c < 2; ++c)
        {
            start[4 * c] = first.mFilters[c].mS1;
            start[4 * c + 1] = first.mFilters[c].mS2;
            start[4 * c + 2] = second.mFilters[c].mS1;
            start[4 * c + 3] = second.mFilters[c].mS2;
        }
        solver.solve (first, second, left, right, n);

        // States that end outside the guarded range by a wide margin are stepped instead, guard
        // and all.
        bool inRange = true;
        for (auto* filter : { &first, &second })
            for (const auto& channel : filter->mFilters)
            {
                const auto size = std::abs (channel.mS1) + std::abs (channel.mS2);
                inRange = inRange && size >= OUTPUT_SOLVED_MIN_STATE && size <= OUTPUT_SOLVED_MAX_STATE;
            }
        if (QXV_LIKELY (inRange))
            return true;
        for (size_t c = 0; c < 2; ++c)
        {
            first.mFilters[c].mS1 = start[4 * c];
            first.mFilters[c].mS2 = start[4 * c + 1];
            second.mFilters[c].mS1 = start[4 * c + 2];
            second.mFilters[c].mS2 = start[4 * c + 3];
        }
        std::copy (keepL, keepL + n, left);
        std::copy (keepR, keepR + n, right);
        return false;
    }

    // Far inside the output filters' guarded range (1e-30 to 1e200).
    static constexpr float OUTPUT_SOLVED_MIN_INPUT = 1.0e-6f;
    static constexpr double OUTPUT_SOLVED_MIN_STATE = 1.0e-20;
    static constexpr double OUTPUT_SOLVED_MAX_STATE = 1.0e100;

    QXVOutputFilterRunSolver mOutputFilterSolver;
    // The feedback band-pass's two filters, solved as the output filters are.
    QXVOutputFilterRunSolver mFeedbackFilterSolver;

    // fractionalPart with the same results, every case worked out and selected, so a loop of it
    // runs many samples at once.
    static QXV_DSP_INLINE float _fractionalPartWithoutBranches (float x) noexcept
    {
        const bool inUnit = x >= 0.0f && x < 1.0f;
        const bool carriesFraction = std::abs (x) < 8388608.0f; // 2^23; NaN fails too
        const auto whole = (float) (int) (carriesFraction ? x : 0.0f);
        const auto f = x - whole;
        const auto wrapped = f < 0.0f ? f + 1.0f : f;
        return inUnit ? x : (carriesFraction ? wrapped : 0.0f);
    }

    // The FM signal over a staged run, stage by stage: the ramps, the sources' inputs, then the
    // signal's own recursion (solved at once where it can be), and last the phases and sums the
    // later stages read. Each loop waits for at most one short chain.
    QXV_DSP_INLINE void _fmSignalStaged (Core& c, const float* left, const float* right, const float* scL, const float* scR, int n) noexcept
    {
        using namespace QXVOrbitoneDefines;
        auto& b = mStage;
        auto& f = mFMStage;
        const int source = c.mSettings.mFMSource;
        _rampRunPair (c, Core::LeftFrequencyRamp, Core::RightFrequencyRamp, b.frequencyL.data(), b.frequencyR.data(), n);
        _rampRunPair (c, Core::LeftPhaseOffsetRamp, Core::RightPhaseOffsetRamp, b.phaseL.data(), b.phaseR.data(), n);
        _rampRunPair (c, Core::FMAmountRamp, Core::FMRatioRamp, f.amount.data(), f.ratio.data(), n);
        if (c.mSettings.mSoftSyncActive)
            for (int i = 0; i < n; ++i)
            {
                b.frequencyL[(size_t) i] = QXVSampleRules::softSynced (b.frequencyL[(size_t) i], source == SidechainSource, left[i], scL != nullptr ? scL[i] : 0.0f);
                b.frequencyR[(size_t) i] = QXVSampleRules::softSynced (b.frequencyR[(size_t) i], source == SidechainSource, right[i], scR != nullptr ? scR[i] : 0.0f);
            }

        if (source == SineSource || source == EvenSource)
        {
            // QXVOptimizedSineOsc::processSample taken apart: the increments (divisions) many samples
            // at once, then the phase accumulators and the waveform's values.
            auto& oscL = c.mFMOscillators[0];
            auto& oscR = c.mFMOscillators[1];
            const float rateL = oscL.mSampleRate, rateR = oscR.mSampleRate;
            for (int i = 0; i < n; ++i)
            {
                f.incrementL[(size_t) i] = (f.ratio[(size_t) i] * b.frequencyL[(size_t) i]) / rateL;
                f.incrementR[(size_t) i] = (f.ratio[(size_t) i] * b.frequencyR[(size_t) i]) / rateR;
            }
            // Within a cycle wrapPhase gives the sum itself (below 1 it is at most MAX_PHASE), so the
            // chain waits for the addition alone.
            const auto advanced = [] (float phase, float increment) QXV_DSP_INLINE_LAMBDA {
                const auto x = phase + increment;
                return QXV_LIKELY (x >= 0.0f && x < 1.0f) ? x : QXVOptimizedSineOsc::wrapPhase (x);
            };
            // The waveform's values wait for no chain: they fill the time the accumulators wait.
            float phaseL = oscL.mPhase, phaseR = oscR.mPhase;
            const float offsetL = oscL.mPhaseOffset, offsetR = oscR.mPhaseOffset;
            const bool wrapped = QXVOptimizedSineOsc::wrapPhase (phaseL) == phaseL && QXVOptimizedSineOsc::wrapPhase (phaseR) == phaseR;
            if (offsetL == 0.0f && offsetR == 0.0f && wrapped)
            {
                // The phases stay wrapped, and adding a zero offset leaves them as they are.
                for (int i = 0; i < n; ++i)
                {
                    f.sourceL[(size_t) i] = oscL.valueAtWrapped (phaseL);
                    f.sourceR[(size_t) i] = oscR.valueAtWrapped (phaseR);
                    phaseL = advanced (phaseL, f.incrementL[(size_t) i]);
                    phaseR = advanced (phaseR, f.incrementR[(size_t) i]);
                }
            }
            else
            {
                for (int i = 0; i < n; ++i)
                {
                    f.sourceL[(size_t) i] = oscL.valueAt (phaseL + offsetL);
                    f.sourceR[(size_t) i] = oscR.valueAt (phaseR + offsetR);
                    phaseL = advanced (phaseL, f.incrementL[(size_t) i]);
                    phaseR = advanced (phaseR, f.incrementR[(size_t) i]);
                }
            }
            oscL.mPhase = phaseL;
            oscR.mPhase = phaseR;
            oscL.mFrequency = f.ratio[(size_t) n - 1] * b.frequencyL[(size_t) n - 1];
            oscR.mFrequency = f.ratio[(size_t) n - 1] * b.frequencyR[(size_t) n - 1];
        }
        else
        {
            for (int i = 0; i < n; ++i)
                c._fmSource (source, f.amount[(size_t) i], f.ratio[(size_t) i], b.frequencyL[(size_t) i], b.frequencyR[(size_t) i], left[i], right[i],
                           scL != nullptr ? scL[i] : 0.0f, scR != nullptr ? scR[i] : 0.0f, f.sourceL[(size_t) i], f.sourceR[(size_t) i]);
        }
        const auto gainL = c.mFMChannelGain[0], gainR = c.mFMChannelGain[1];
        for (int i = 0; i < n; ++i)
        {
            f.inputL[(size_t) i] = f.amount[(size_t) i] * gainL * f.sourceL[(size_t) i];
            f.inputR[(size_t) i] = f.amount[(size_t) i] * gainR * f.sourceR[(size_t) i];
        }

        const int solved = c.mSolveSettledFilters ? _fmSignalSolved (c, n) : 0;
        // The stepped samples take processSample's expression as it is, so they round as it does.
        for (int i = solved; i < n; ++i)
        {
            c.mFMSignal[0] = 0.5f * (c.mFMSignal[0] + f.amount[(size_t) i] * gainL * f.sourceL[(size_t) i]);
            c.mFMSignal[1] = 0.5f * (c.mFMSignal[1] + f.amount[(size_t) i] * gainR * f.sourceR[(size_t) i]);
            c.mFMFilter.processSample (c.mFMSignal[0], c.mFMSignal[1]);
            f.signalL[(size_t) i] = c.mFMSignal[0];
            f.signalR[(size_t) i] = c.mFMSignal[1];
        }

        for (int i = 0; i < n; ++i)
        {
            b.phaseL[(size_t) i] = f.signalL[(size_t) i] + b.phaseL[(size_t) i];
            b.phaseR[(size_t) i] = f.signalR[(size_t) i] + b.phaseR[(size_t) i];
            b.fmSum[(size_t) i] = f.signalL[(size_t) i] + f.signalR[(size_t) i];
        }
    }

    // Two ramps' next n values (QXVSmoothedValue::advanceRun on each); where both glide additively through the whole
    // run, in one loop, so their chains run side by side.
    QXV_DSP_INLINE static void _rampRunPair (Core& c, size_t first, size_t second, float* outFirst, float* outSecond, int n) noexcept
    {
        auto a = c.mRamps[first].getActiveRamp(), b = c.mRamps[second].getActiveRamp();
        const bool multiplicativeA = c.mRamps[first].isMultiplicative(), multiplicativeB = c.mRamps[second].isMultiplicative();
        if (a.countdown > n && b.countdown > n && ! multiplicativeA && ! multiplicativeB)
        {
            for (int i = 0; i < n; ++i)
            {
                outFirst[i] = a.current += a.step;
                outSecond[i] = b.current += b.step;
            }
            a.countdown -= n;
            b.countdown -= n;
        }
        else
        {
            QXVSmoothedValue::advanceRun (a, multiplicativeA, outFirst, n);
            QXVSmoothedValue::advanceRun (b, multiplicativeB, outSecond, n);
        }
        c.mRamps[first].getActiveRamp() = a;
        c.mRamps[second].getActiveRamp() = b;
    }

    // The FM signal's recursion over the run's whole steps solved at once, where the sources' inputs
    // are loud enough and bounded and the filter settled, so neither the limit on the filter's input
    // nor its guards (states near the denormal range or beyond any a signal builds) can come into
    // play. Returns how many samples were solved: 0 (nothing changed) where they must be stepped.
    QXV_DSP_INLINE int _fmSignalSolved (Core& c, int n) noexcept
    {
        auto& f = mFMStage;
        const int length = n - n % QXVFMSignalRunSolver::STEP_LENGTH;
        float loudestL = 0.0f, loudestR = 0.0f;
        int bounded = (int) (std::abs (c.mFMSignal[0]) <= FM_SOLVED_MAX_SIGNAL) & (int) (std::abs (c.mFMSignal[1]) <= FM_SOLVED_MAX_SIGNAL);
        for (int i = 0; i < length; ++i)
        {
            const auto l = std::abs (f.inputL[(size_t) i]), r = std::abs (f.inputR[(size_t) i]);
            loudestL = std::max (loudestL, l);
            loudestR = std::max (loudestR, r);
            bounded &= (int) (l <= FM_SOLVED_MAX_SIGNAL) & (int) (r <= FM_SOLVED_MAX_SIGNAL); // NaN fails too
        }
        if (! (length > 0 && bounded != 0 && loudestL >= FM_SOLVED_MIN_INPUT && loudestR >= FM_SOLVED_MIN_INPUT))
            return 0;
        if (! mFMSignalSolver.prepareFor (c.mFMFilter))
            return 0;

        auto& filters = c.mFMFilter.mFilters;
        const auto startSignal = c.mFMSignal;
        const std::array<double, 4> startStates { { filters[0].mS1, filters[0].mS2, filters[1].mS1, filters[1].mS2 } };
        mFMSignalSolver.solve (c.mFMFilter, c.mFMSignal, f.inputL.data(), f.inputR.data(), f.signalL.data(), f.signalR.data(), length);

        // Every sample's filter input (half the last signal plus the input) has to stay inside the
        // limit, and the states must end well inside the guarded range; otherwise the run is
        // stepped, guards and all.
        for (int i = 0; i < length; ++i)
            bounded &= (int) (std::abs (f.signalL[(size_t) i]) <= FM_SOLVED_MAX_SIGNAL) & (int) (std::abs (f.signalR[(size_t) i]) <= FM_SOLVED_MAX_SIGNAL);
        bool inRange = bounded != 0;
        for (const auto& channel : filters)
        {
            const auto size = std::abs (channel.mS1) + std::abs (channel.mS2);
            inRange = inRange && size >= FM_SOLVED_MIN_STATE && size <= FM_SOLVED_MAX_STATE;
        }
        if (QXV_LIKELY (inRange))
            return length;
        c.mFMSignal = startSignal;
        filters[0].mS1 = startStates[0];
        filters[0].mS2 = startStates[1];
        filters[1].mS1 = startStates[2];
        filters[1].mS2 = startStates[3];
        return 0;
    }

    // A tenth of the limit on a filter's input (1e6), and far inside the FM filter's guarded range
    // (1e-30 to 1e200).
    static constexpr float FM_SOLVED_MAX_SIGNAL = 1.0e5f;
    static constexpr float FM_SOLVED_MIN_INPUT = 1.0e-6f;
    static constexpr double FM_SOLVED_MIN_STATE = 1.0e-20;
    static constexpr double FM_SOLVED_MAX_STATE = 1.0e100;

    // The FM part of a staged run by sample: its ramps and sources, the inputs of the FM signal's
    // recursion (FM amount and channel gain applied) and the FM signal itself.
    struct FMStageBuffers
    {
        std::array<float, STAGE_LENGTH> amount, ratio;          // the FM amount and ratio ramps
        std::array<float, STAGE_LENGTH> incrementL, incrementR; // the oscillators' phase steps
        std::array<float, STAGE_LENGTH> sourceL, sourceR;       // the source pair
        std::array<float, STAGE_LENGTH> inputL, inputR, signalL, signalR;
    };
    FMStageBuffers mFMStage;
    QXVFMSignalRunSolver mFMSignalSolver;

    StageBuffers mStage;
    QXVStagedAntiFold mAntiFold;
};
