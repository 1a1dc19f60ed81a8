#pragma once

#include "QXVDSPBase.h"
#include "QXVDSPInline.h"
#include "QXVFMSignalRunSolver.h"
#include "QXVFrequencyShifter.h"
#include "QXVLanes.h"
#include "QXVMultiFilter.h"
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
        if (c.mDelay.mLength <= 0 || remaining < MIN_STAGE_LENGTH)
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
        // The Dirty and Output sources read the previous output: their FM signal is stepped sample by
        // sample inside the shift stage, with the output filters; everything else runs staged.
        const bool followsOutput = source == DirtySource || source == OutputSource;
        const bool stepFM = followsOutput && ! fmAtRest;
        // Settled shift frequencies without soft sync: the same two frequencies for the whole run.
        b.steadyFrequencies = ! c.mSettings.mSoftSyncActive && ! c.mRamps[Core::LeftFrequencyRamp].isRamping() && ! c.mRamps[Core::RightFrequencyRamp].isRamping();

        // Ramps, soft sync and the FM signal (from sources that do not follow the output). At a zero
        // FM amount with the FM signal and its filter at rest the signal stays zero: only the
        // sources' own state moves on (oscillator phases, the noise generator).
        const bool settled = b.steadyFrequencies && ! c.mRamps[Core::LeftPhaseOffsetRamp].isRamping() && ! c.mRamps[Core::RightPhaseOffsetRamp].isRamping()
                             && ! c.mRamps[Core::FMRatioRamp].isRamping();
        b.steadyPhases = fmAtRest && settled;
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
            if (source == SineSource || source == EvenSource || source == DirtySource)
            {
                c.mFMOscillators[0].mFrequency = ratio * fL;
                c.mFMOscillators[1].mFrequency = ratio * fR;
                // Nothing reads the phases while FM rests: they move on in jumps, to where the
                // steps would have left them.
                for (auto& osc : c.mFMOscillators)
                    osc.mPhase = QXVOptimizedSineOsc::advancedPhase (osc.mPhase, osc.phaseIncrement(), n);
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
                if (source == SineSource || source == EvenSource || source == DirtySource)
                {
                    c.mFMOscillators[0].mFrequency = ratio * fL;
                    c.mFMOscillators[1].mFrequency = ratio * fR;
                    for (auto& osc : c.mFMOscillators)
                        osc.stepPhase();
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
        if (stepFM)
        {
            _fmRampsStaged (c, left, right, scL, scR, n);
            _followingStepsStaged (c, source, n);
        }
        else if (! fmAtRest)
            _fmSignalStaged (c, left, right, scL, scR, n);
        const auto lastOutput = c.mLastOutput;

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
                           && mFeedbackFilterSolver.solveWhereSafe (band.mUpperFilter, band.mLowerFilter, b.feedbackL.data(), b.feedbackR.data(), n,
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
            auto state = _followingStateOf (c);
            for (; i < n; ++i)
            {
                float pL = b.phaseL[(size_t) i], pR = b.phaseR[(size_t) i], fmSum = b.fmSum[(size_t) i];
                if (stepFM)
                    _fmStepFollowingOutput (c, source, i, state, c.mFMFilter, pL, pR, fmSum);
                carriers[0].mFrequency = b.frequencyL[(size_t) i];
                carriers[1].mFrequency = b.frequencyR[(size_t) i];
                carriers[0].mPhaseOffset = pL;
                carriers[1].mPhaseOffset = pR;
                c.mAmpModulator.processStereo (left[i], right[i]);
                if (QXV_UNLIKELY (! (std::isfinite (left[i]) && std::isfinite (right[i]) && std::isfinite (fmSum))))
                {
                    finite = false;
                    break;
                }
                state.lastOutput = { { left[i], right[i] } };
            }
            if (stepFM)
            {
                _storeFollowingState (c, source, state);
                if (source == DirtySource)
                    _storeDirtyOffsets (c, left, right, std::min (i, n - 1), lastOutput);
            }
        }
        else
        {
            finite = _shiftStaged (c, left, right, n, i, stepFM ? source : -1);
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
        if (source == DirtySource && fmAtRest)
        {
            // processSample leaves the offsets its last step took from the output before it.
            const auto& before = n >= 2 ? std::array<float, 2> { { left[n - 2], right[n - 2] } } : lastOutput;
            const auto amount = c.mRamps[Core::FMAmountRamp].getTargetValue();
            const auto offsets = Core::_scaledOutput (c._dirtyDepth (amount), before);
            c.mFMOscillators[0].mPhaseOffset = offsets[0];
            c.mFMOscillators[1].mPhaseOffset = offsets[1];
        }
    }

private:
    // The frequency shifter's step (QXVFrequencyShifter::processStereo) stage by stage over a run.
    // Returns false at the first sample whose result or FM signal is not finite; failedAt is its index.
    // With a source that follows the output (steppedSource, otherwise -1), the FM signal and the
    // output filters step sample by sample after the anti-fold stage and the Hilbert pair.
    QXV_DSP_INLINE bool _shiftStaged (Core& c, float* left, float* right, int n, int& failedAt, int steppedSource) noexcept
    {
        auto& b = mStage;
        auto& shifter = c.mShifter;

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
        bool stillCarrier = false; // a shift of 0 Hz: every phase of the run the same
        if (b.steadyFrequencies)
        {
            // A fixed increment: the phases within a binade are worked out side by side, the same
            // numbers the accumulator steps to.
            float incrementL, incrementR;
            QXVSampleRules::shiftPhaseIncrement (b.frequencyL[0], rate, incrementL);
            QXVSampleRules::shiftPhaseIncrement (b.frequencyR[0], rate, incrementR);
            phaseL = QXVFrequencyShifter::steppedTurns (phaseL, incrementL, b.turnL.data(), n);
            phaseR = QXVFrequencyShifter::steppedTurns (phaseR, incrementR, b.turnR.data(), n);
            stillCarrier = incrementL == 0.0f && incrementR == 0.0f;
        }
        else
        {
            // Only the accumulator is a chain from sample to sample; the turns' sines and the
            // rotation run many samples at once. Both channels' phases share one vector, so the
            // chain is the limit and the addition alone (the wrap is a branch, rarely taken).
            typedef QXVLanes::Float4 Pair;
            Pair rates;
            QXVLanes::fill (rates, rate);
            Pair phase { phaseL, phaseR, 0.0f, 0.0f };
            for (int k = 0; k < n; ++k)
            {
                const Pair frequencies { b.frequencyL[(size_t) k], b.frequencyR[(size_t) k], 0.0f, 0.0f };
                Pair increment, turn;
                QXVSampleRules::shiftPhaseIncrement (frequencies, rates, increment);
                QXVSampleRules::shiftPhaseStep (phase, increment, turn, phase);
                b.turnL[(size_t) k] = turn[0];
                b.turnR[(size_t) k] = turn[1];
            }
            phaseL = phase[0];
            phaseR = phase[1];
        }
        shifter.mPhase = { { phaseL, phaseR } };
        if (steppedSource >= 0)
        {
            // The FM signal waits for the previous output: one sample at a time through the FM step,
            // the rotation and the output filters, their states held in registers where they are
            // settled.
            auto& fmFilter = c.mFMFilter;
            if (fmFilter.runsSettled() && shifter.mLowpass.runsSettled() && shifter.mHighpass.runsSettled())
            {
                QXVMultiFilter<0>::SettledStepper fmStep (fmFilter), lowStep (shifter.mLowpass), highStep (shifter.mHighpass);
                i = _shiftFollowingOutput (c, steppedSource, left, right, n, fmStep, lowStep, highStep);
                fmStep.store();
                lowStep.store();
                highStep.store();
            }
            else
            {
                i = _shiftFollowingOutput (c, steppedSource, left, right, n, fmFilter, shifter.mLowpass, shifter.mHighpass);
            }
            finite = i == n;
            const auto last = (size_t) std::min (i, n - 1);
            shifter.mFrequency = { { b.frequencyL[last], b.frequencyR[last] } };
            // The phase pair of the last sample stepped: its FM signal is the core's now.
            shifter.mPhaseOffset = { { c.mFMSignal[0] + b.phaseL[last], c.mFMSignal[1] + b.phaseR[last] } };
            failedAt = i;
            return finite;
        }
        if (stillCarrier && b.steadyPhases)
        {
            // Every sample of the run turns by the same angle: its sine and cosine once.
            float sineL, cosineL, sineR, cosineR;
            QXVFrequencyShifter::sinCosOfTurn (_fractionalPartWithoutBranches (b.phaseL[0] + b.turnL[0]), sineL, cosineL);
            QXVFrequencyShifter::sinCosOfTurn (_fractionalPartWithoutBranches (b.phaseR[0] + b.turnR[0]), sineR, cosineR);
            for (i = 0; i < n; ++i)
            {
                left[i] = QXVSampleRules::rotated (b.hilbertAL[(size_t) i], b.hilbertBL[(size_t) i], sineL, cosineL);
                right[i] = QXVSampleRules::rotated (b.hilbertAR[(size_t) i], b.hilbertBR[(size_t) i], sineR, cosineR);
            }
        }
        else
        {
            for (int k = 0; k < n; ++k)
            {
                b.turnL[(size_t) k] = b.phaseL[(size_t) k] + b.turnL[(size_t) k];
                b.turnR[(size_t) k] = b.phaseR[(size_t) k] + b.turnR[(size_t) k];
            }
            for (i = 0; i < n; ++i)
            {
                float sineL, cosineL, sineR, cosineR;
                QXVFrequencyShifter::sinCosOfTurn (_fractionalPartWithoutBranches (b.turnL[(size_t) i]), sineL, cosineL);
                QXVFrequencyShifter::sinCosOfTurn (_fractionalPartWithoutBranches (b.turnR[(size_t) i]), sineR, cosineR);
                left[i] = QXVSampleRules::rotated (b.hilbertAL[(size_t) i], b.hilbertBL[(size_t) i], sineL, cosineL);
                right[i] = QXVSampleRules::rotated (b.hilbertAR[(size_t) i], b.hilbertBR[(size_t) i], sineR, cosineR);
            }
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


    // The shifter's output filters over a full run solved at once where it is safe.
    QXV_DSP_INLINE bool _outputFiltersSolved (Core& c, float* left, float* right) noexcept
    {
        static_assert (STAGE_LENGTH % QXVOutputFilterRunSolver::STEP_LENGTH == 0, "a run is a whole number of steps");
        return mOutputFilterSolver.solveWhereSafe (c.mShifter.mLowpass, c.mShifter.mHighpass, left, right, STAGE_LENGTH, mStage.outputInL.data(),
                                                   mStage.outputInR.data());
    }

    QXVOutputFilterRunSolver mOutputFilterSolver;
    // The feedback band-pass's two filters, solved as the output filters are.
    QXVOutputFilterRunSolver mFeedbackFilterSolver;

    // fractionalPart with the same results, every case worked out and selected, so a loop of it
    // runs many samples at once; T is float or a float vector, lane by lane.
    template <typename T>
    static QXV_DSP_INLINE T _fractionalPartWithoutBranches (T x) noexcept
    {
        typedef typename QXVLanes::IntLanesOf<T>::type Int;
        const auto inUnit = (x >= 0.0f) & (x < 1.0f);
        const auto carriesFraction = QXVLanes::magnitude (x) < 8388608.0f; // 2^23; NaN fails too
        T kept, wrapped, result;
        QXVLanes::select (kept, carriesFraction, x, T {});
        const T f = x - QXVLanes::convert<T> (QXVLanes::convert<Int> (kept));
        QXVLanes::select (wrapped, f < 0.0f, f + 1.0f, f);
        QXVLanes::select (result, carriesFraction, wrapped, T {});
        QXVLanes::select (result, inUnit, x, result);
        return result;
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
        _fmRampsStaged (c, left, right, scL, scR, n);

        if (source == SineSource || source == EvenSource)
        {
            // QXVOptimizedSineOsc::processSample taken apart: the increments (divisions) many samples
            // at once, then the phase accumulators and the waveform's values.
            auto& oscL = c.mFMOscillators[0];
            auto& oscR = c.mFMOscillators[1];
            _oscillatorIncrements (c, n);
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
                    phaseL = QXVSampleRules::oscillatorPhaseStep (phaseL, f.incrementL[(size_t) i]);
                    phaseR = QXVSampleRules::oscillatorPhaseStep (phaseR, f.incrementR[(size_t) i]);
                }
            }
            else
            {
                for (int i = 0; i < n; ++i)
                {
                    f.sourceL[(size_t) i] = oscL.valueAt (phaseL + offsetL);
                    f.sourceR[(size_t) i] = oscR.valueAt (phaseR + offsetR);
                    phaseL = QXVSampleRules::oscillatorPhaseStep (phaseL, f.incrementL[(size_t) i]);
                    phaseR = QXVSampleRules::oscillatorPhaseStep (phaseR, f.incrementR[(size_t) i]);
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
            f.inputL[(size_t) i] = QXVSampleRules::fmSignalInput (f.amount[(size_t) i], gainL, f.sourceL[(size_t) i]);
            f.inputR[(size_t) i] = QXVSampleRules::fmSignalInput (f.amount[(size_t) i], gainR, f.sourceR[(size_t) i]);
        }

        const int solved = c.mSolveSettledFilters ? mFMSignalSolver.solveWhereSafe (c.mFMFilter, c.mFMSignal, f.inputL.data(), f.inputR.data(),
                                                                                     f.signalL.data(), f.signalR.data(), n)
                                                  : 0;
        // The stepped samples take processSample's own step, so they round as it does.
        for (int i = solved; i < n; ++i)
        {
            c._stepFMSignal (f.amount[(size_t) i], f.sourceL[(size_t) i], f.sourceR[(size_t) i]);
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

    // The ramps of the FM stage over a run (shift frequencies, after soft sync, into frequencyL/R,
    // phase offsets into phaseL/R, FM amount and ratio), the input pair being the one before the
    // feedback is added.
    QXV_DSP_INLINE void _fmRampsStaged (Core& c, const float* left, const float* right, const float* scL, const float* scR, int n) noexcept
    {
        using namespace QXVOrbitoneDefines;
        auto& b = mStage;
        auto& f = mFMStage;
        const int source = c.mSettings.mFMSource;
        QXVSmoothedValue::advanceRunPair (c.mRamps[Core::LeftFrequencyRamp], c.mRamps[Core::RightFrequencyRamp], b.frequencyL.data(), b.frequencyR.data(), n);
        QXVSmoothedValue::advanceRunPair (c.mRamps[Core::LeftPhaseOffsetRamp], c.mRamps[Core::RightPhaseOffsetRamp], b.phaseL.data(), b.phaseR.data(), n);
        QXVSmoothedValue::advanceRunPair (c.mRamps[Core::FMAmountRamp], c.mRamps[Core::FMRatioRamp], f.amount.data(), f.ratio.data(), n);
        if (c.mSettings.mSoftSyncActive)
            for (int i = 0; i < n; ++i)
            {
                b.frequencyL[(size_t) i] = QXVSampleRules::softSynced (b.frequencyL[(size_t) i], source == SidechainSource, left[i], scL != nullptr ? scL[i] : 0.0f);
                b.frequencyR[(size_t) i] = QXVSampleRules::softSynced (b.frequencyR[(size_t) i], source == SidechainSource, right[i], scR != nullptr ? scR[i] : 0.0f);
            }
    }

    // The rotation and the output filters sample by sample after the anti-fold stage and the
    // Hilbert pair, each sample's FM signal stepped from the output before it (turnL/R hold the
    // carrier's phases). Returns the index of the first sample whose result or FM signal is not
    // finite, n when there is none.
    template <typename FMFilterStep, typename OutputFilterStep>
    QXV_DSP_INLINE int _shiftFollowingOutput (Core& c, int source, float* left, float* right, int n, FMFilterStep& fmFilter,
                                              OutputFilterStep& lowpass, OutputFilterStep& highpass) noexcept
    {
        using namespace QXVOrbitoneDefines;
        // A loop of its own for each source, so neither tests the source per sample.
        if (source == DirtySource)
            return _shiftFollowingOutput<DirtySource> (c, left, right, n, fmFilter, lowpass, highpass);
        return _shiftFollowingOutput<OutputSource> (c, left, right, n, fmFilter, lowpass, highpass);
    }

    template <int Source, typename FMFilterStep, typename OutputFilterStep>
    QXV_DSP_INLINE int _shiftFollowingOutput (Core& c, float* left, float* right, int n, FMFilterStep& fmFilter, OutputFilterStep& lowpass,
                                              OutputFilterStep& highpass) noexcept
    {
        auto& b = mStage;
        auto state = _followingStateOf (c);
        const auto runStartOutput = c.mLastOutput;
        int i = 0;
        for (; i < n; ++i)
        {
            float pL, pR, fmSum;
            _fmStepFollowingOutput (c, Source, i, state, fmFilter, pL, pR, fmSum);
            // Both channels' turns side by side in one vector (twice over: filling the upper lanes
            // with copies costs no instruction to clear them).
            const auto turnL = pL + b.turnL[(size_t) i], turnR = pR + b.turnR[(size_t) i];
            const QXVLanes::Float4 turn { turnL, turnR, turnL, turnR };
            QXVLanes::Float4 sine, cosine;
            QXVFrequencyShifter::sinCosOfTurn (_fractionalPartWithoutBranches (turn), sine, cosine);
            float y0 = QXVSampleRules::rotated (b.hilbertAL[(size_t) i], b.hilbertBL[(size_t) i], sine[0], cosine[0]);
            float y1 = QXVSampleRules::rotated (b.hilbertAR[(size_t) i], b.hilbertBR[(size_t) i], sine[1], cosine[1]);
            lowpass.processSample (y0, y1);
            highpass.processSample (y0, y1);
            left[i] = y0;
            right[i] = y1;
            if (QXV_UNLIKELY (! (std::isfinite (y0 + y1) && std::isfinite (fmSum))))
                break;
            state.lastOutput = { { y0, y1 } };
        }
        _storeFollowingState (c, Source, state);
        if (Source == QXVOrbitoneDefines::DirtySource)
            _storeDirtyOffsets (c, left, right, std::min (i, n - 1), runStartOutput);
        return i;
    }

    // What the steps of a source that follows the output carry from sample to sample, held apart
    // from the core over a run (so in registers) and written back after it.
    // The Dirty oscillators' tables and phases are held with them; the offsets their last step took
    // are worked out once after the run (_storeDirtyOffsets).
    struct FollowingState
    {
        std::array<float, 2> fmSignal, lastOutput, oscillatorPhase;
        std::array<const float*, 2> oscillatorTable;
    };

    static QXV_DSP_INLINE FollowingState _followingStateOf (const Core& c) noexcept
    {
        const auto& osc = c.mFMOscillators;
        return { c.mFMSignal, c.mLastOutput, { { osc[0].mPhase, osc[1].mPhase } }, { { osc[0].mTable, osc[1].mTable } } };
    }

    QXV_DSP_INLINE void _storeFollowingState (Core& c, int source, const FollowingState& state) noexcept
    {
        c.mFMSignal = state.fmSignal;
        c.mLastOutput = state.lastOutput;
        if (source != QXVOrbitoneDefines::DirtySource)
            return;
        c.mFMOscillators[0].mPhase = state.oscillatorPhase[0];
        c.mFMOscillators[1].mPhase = state.oscillatorPhase[1];
    }

    // The phase offsets the Dirty source's last step (sample last) took from the output before it.
    QXV_DSP_INLINE void _storeDirtyOffsets (Core& c, const float* left, const float* right, int last, const std::array<float, 2>& runStartOutput) noexcept
    {
        const auto before = last >= 1 ? std::array<float, 2> { { left[last - 1], right[last - 1] } } : runStartOutput;
        const auto offsets = Core::_scaledOutput (mFMStage.sourceL[(size_t) last], before);
        c.mFMOscillators[0].mPhaseOffset = offsets[0];
        c.mFMOscillators[1].mPhaseOffset = offsets[1];
    }

    // What the steps of a source that follows the output need from a run worked out at once: for
    // the Dirty source the oscillators' phase increments (incrementL/R) and the depth of the offsets
    // (sourceL), for the Output source its gain (sourceL).
    QXV_DSP_INLINE void _followingStepsStaged (Core& c, int source, int n) noexcept
    {
        auto& b = mStage;
        auto& f = mFMStage;
        if (source != QXVOrbitoneDefines::DirtySource)
        {
            for (int i = 0; i < n; ++i)
                f.sourceL[(size_t) i] = c._outputSourceGain (f.amount[(size_t) i]);
            return;
        }
        auto& oscL = c.mFMOscillators[0];
        auto& oscR = c.mFMOscillators[1];
        _oscillatorIncrements (c, n);
        for (int i = 0; i < n; ++i)
            f.sourceL[(size_t) i] = c._dirtyDepth (f.amount[(size_t) i]);
        oscL.mFrequency = f.ratio[(size_t) n - 1] * b.frequencyL[(size_t) n - 1];
        oscR.mFrequency = f.ratio[(size_t) n - 1] * b.frequencyR[(size_t) n - 1];
    }

    // The FM oscillators' phase steps over a run (incrementL/R): the ratio times the shift
    // frequency, over the rate, as QXVOptimizedSineOsc::processSample divides them.
    QXV_DSP_INLINE void _oscillatorIncrements (const Core& c, int n) noexcept
    {
        auto& b = mStage;
        auto& f = mFMStage;
        const float rateL = c.mFMOscillators[0].mSampleRate, rateR = c.mFMOscillators[1].mSampleRate;
        for (int i = 0; i < n; ++i)
        {
            f.incrementL[(size_t) i] = QXVOptimizedSineOsc::phaseIncrement (f.ratio[(size_t) i] * b.frequencyL[(size_t) i], rateL);
            f.incrementR[(size_t) i] = QXVOptimizedSineOsc::phaseIncrement (f.ratio[(size_t) i] * b.frequencyR[(size_t) i], rateR);
        }
    }

    // One step of the FM signal from a source that follows the output (Dirty, Output), as
    // processSample takes it (QXVOptimizedSineOsc::processSample for the Dirty oscillators): the
    // source from the output before, the signal and its filter; then sample i's phase pair (phaseL/R
    // hold the offsets) and the sum of the signal pair.
    template <typename FMFilterStep>
    QXV_DSP_INLINE void _fmStepFollowingOutput (Core& c, int source, int i, FollowingState& state, FMFilterStep& fmFilter, float& pL, float& pR,
                                                float& fmSum) noexcept
    {
        auto& b = mStage;
        auto& f = mFMStage;
        const auto k = (size_t) i;
        std::array<float, 2> s;
        if (source == QXVOrbitoneDefines::DirtySource)
        {
            const auto offsets = Core::_scaledOutput (f.sourceL[k], state.lastOutput);
            s[0] = QXVOptimizedSineOsc::valueAtIn (state.oscillatorTable[0], state.oscillatorPhase[0] + offsets[0]);
            s[1] = QXVOptimizedSineOsc::valueAtIn (state.oscillatorTable[1], state.oscillatorPhase[1] + offsets[1]);
            state.oscillatorPhase[0] = QXVSampleRules::oscillatorPhaseStep (state.oscillatorPhase[0], f.incrementL[k]);
            state.oscillatorPhase[1] = QXVSampleRules::oscillatorPhaseStep (state.oscillatorPhase[1], f.incrementR[k]);
        }
        else
        {
            s = Core::_scaledOutput (f.sourceL[k], state.lastOutput);
        }
        Core::_fmSignalStep (state.fmSignal, c.mFMChannelGain, f.amount[k], s[0], s[1], fmFilter);
        pL = state.fmSignal[0] + b.phaseL[k];
        pR = state.fmSignal[1] + b.phaseR[k];
        fmSum = state.fmSignal[0] + state.fmSignal[1];
    }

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
