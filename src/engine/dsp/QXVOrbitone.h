#pragma once

#include "QXVAmpModulator.h"
#include "QXVAntiFoldRunSolver.h"
#include "QXVDSPBase.h"
#include "QXVFMSignalRunSolver.h"
#include "QXVFrequencyShifter.h"
#include "QXVMorphingLFO.h"
#include "QXVMultiFilter.h"
#include "QXVOptimizedSineOsc.h"
#include "QXVOutputFilterRunSolver.h"
#include "QXVSampleRules.h"
#include "QXVSimpleDelay.h"
#include "QXVVariableBandpass.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace QXVOrbitoneDefines
{
enum ShiftStyle : int
{
    FrequencyShift = 0,
    RingModulation = 1,
    AmplitudeModulation = 2,
    NoStyleYet = 3
};

enum FMSource : int
{
    SineSource = 0,
    EvenSource = 1,
    DirtySource = 2,
    NoiseSource = 3,
    InputSource = 4,
    OutputSource = 5,
    SidechainSource = 6
};

constexpr float DELAY_SMOOTHING_SECONDS = 0.05f;
constexpr float SIGNAL_SOURCE_GAIN = 4.0f;
constexpr float SATURATION_CLIP = 3.0f;
constexpr float FREQUENCY_CURVE_EXPONENT = 2.0f;
} // namespace QXVOrbitoneDefines

// The DSP core of the effect: one oversampled stereo sample (plus the side-chain pair) in, the wet
// pair out. Per sample it ramps the shift frequencies, builds the FM signal from one of seven
// sources, adds the filtered and saturated feedback of its delay line, shifts (frequency shift, ring
// or amplitude modulation) and writes the result into the delay. The effect node sets targets and
// switches once per block and reads the LFOs once per block.
// Ramps: 0/1 left/right shift frequency (Hz), 2/3 left/right phase offset (cycles), 4 saturation
// drive, 5 FM amount, 6 FM ratio.
// Audio thread: processSample, reset and setTimeInSamples allocate nothing and take no lock.
class QXVOrbitone : public QXVDSPBase<7>
{
public:
    enum Ramp : std::size_t
    {
        LeftFrequencyRamp = 0,
        RightFrequencyRamp = 1,
        LeftPhaseOffsetRamp = 2,
        RightPhaseOffsetRamp = 3,
        DriveRamp = 4,
        FMAmountRamp = 5,
        FMRatioRamp = 6
    };

    // The settings applied by the latest parameter step of the effect node, which compares the next
    // step with them to find structural changes. processSample reads the style, source and soft sync.
    struct Settings
    {
        float frequency = 0.0f;
        float spread = 0.0f;
        float stereoOffset = 0.0f;
        bool mSoftSyncActive = false;
        bool leftInvert = false;
        bool rightInvert = false;
        int mShiftStyle = QXVOrbitoneDefines::NoStyleYet;
        int frequencyMapping = 0;
        float fmAmount = 0.0f;
        float fmRatio = 1.0f;
        float fmFilter = 20000.0f;
        int mFMSource = 0;
        float feedback = 0.0f;
        float delayTime = 0.0f;
        float feedbackFilterFrequency = 632.0f;
        float bandWidth = 1.0f;
        bool crossFeedback = false;
        float modDepth = 0.0f;
        float frequencyRange = 5000.0f;
        int blockLength = 0;
        bool snapped = true;
        bool modBypass = false;
        bool stereoRandomize = false;
        float lfoRate = 0.25f;
        float lfoPhaseOffset = 0.0f;
        float lfoShape = 0.0f;
        float lfoRandomize = 0.0f;
        float lfoDepth = 1.0f;
        int lfoFadeLength = 0;
    };

    // What the shift display draws.
    struct DisplayState
    {
        float frequency = 0.0f;
        float leftShift = 0.0f;
        float rightShift = 0.0f;
        int frequencyMapping = 0;
        float displayRange = 10000.0f;
        float curveExponent = QXVOrbitoneDefines::FREQUENCY_CURVE_EXPONENT;
        float feedback = 0.0f;
        float stereoOffset = 0.0f;
        bool crossFeedback = false;
        int shiftStyle = QXVOrbitoneDefines::NoStyleYet;
    };

    QXVOrbitone();

    void prepareToPlay (float sampleRate, float maxBlockSize) override;

    // Clears the signal state; full also clears the delay line, the band-pass states and the
    // saturation envelope.
    void reset (bool full) noexcept;

    // Places the LFO phases (and with includeOscillators the FM oscillators', the shifter's and the
    // AM carriers' phases) where they belong at a timeline position in samples at the core's rate.
    void setTimeInSamples (double position, bool includeOscillators) noexcept;

    // Audio thread, per oversampled sample, in place. A non-finite result (a state that overflowed)
    // resets the core and comes out as silence.
    QXV_DSP_INLINE void processSample (float& left, float& right, float sidechainLeft, float sidechainRight) noexcept
    {
        using namespace QXVOrbitoneDefines;

        auto fL = mRamps[LeftFrequencyRamp].advance();
        auto fR = mRamps[RightFrequencyRamp].advance();
        const auto oL = mRamps[LeftPhaseOffsetRamp].advance();
        const auto oR = mRamps[RightPhaseOffsetRamp].advance();

        const int source = mSettings.mFMSource;
        if (mSettings.mSoftSyncActive)
        {
            fL = QXVSampleRules::softSynced (fL, source == SidechainSource, left, sidechainLeft);
            fR = QXVSampleRules::softSynced (fR, source == SidechainSource, right, sidechainRight);
        }

        const auto amount = mRamps[FMAmountRamp].advance();
        const auto ratio = mRamps[FMRatioRamp].advance();

        float sL = 0.0f, sR = 0.0f;
        _fmSource (source, amount, ratio, fL, fR, left, right, sidechainLeft, sidechainRight, sL, sR);

        mFMSignal[0] = 0.5f * (mFMSignal[0] + amount * mFMChannelGain[0] * sL);
        mFMSignal[1] = 0.5f * (mFMSignal[1] + amount * mFMChannelGain[1] * sR);
        mFMFilter.processSample (mFMSignal[0], mFMSignal[1]);

        const auto gain = mDelay.mRamps[QXVSimpleDelay::FeedbackGainRamp].advance();
        std::array<float, 2> fb { { mDelay.mOutput[0] * gain, mDelay.mOutput[1] * gain } };
        _feedbackHook (fb[0], fb[1]);
        left += fb[(size_t) mFeedbackReadChannel[0]];
        right += fb[(size_t) mFeedbackReadChannel[1]];

        const auto pL = mFMSignal[0] + oL;
        const auto pR = mFMSignal[1] + oR;
        if (mSettings.mShiftStyle != FrequencyShift)
        {
            auto& carriers = mAmpModulator.mOscillators;
            carriers[0].mFrequency = fL;
            carriers[1].mFrequency = fR;
            carriers[0].mPhaseOffset = pL;
            carriers[1].mPhaseOffset = pR;
            mAmpModulator.processStereo (left, right);
        }
        else
        {
            mShifter.mFrequency = { { fL, fR } };
            mShifter.mPhaseOffset = { { pL, pR } };
            mShifter.processStereo (left, right);
        }

        // Anything that overflowed would otherwise circle in the feedback loop for ever.
        if (! (std::isfinite (left) && std::isfinite (right) && std::isfinite (mFMSignal[0] + mFMSignal[1])))
        {
            reset (true);
            left = right = 0.0f;
        }

        mLastOutput = { { left, right } };
        mDelay.step (left, right);
    }

    // Audio thread, a run of oversampled samples in place (side-chain pointers may be null: silence).
    // Gives what processSample gives sample by sample. Where every feedback delay in a run is longer
    // than the run and the FM signal does not follow the output, the run is processed stage by stage
    // (ramps and FM, feedback, anti-fold, Hilbert pair, rotation), so each stage's recursion runs
    // without waiting for the others; otherwise sample by sample.
    QXV_DSP_INLINE void processBlock (float* left, float* right, const float* sidechainLeft, const float* sidechainRight, int numSamples) noexcept
    {
        using namespace QXVOrbitoneDefines;
        for (int start = 0; start < numSamples;)
        {
            const int remaining = numSamples - start;
            const float* scL = sidechainLeft != nullptr ? sidechainLeft + start : nullptr;
            const float* scR = sidechainRight != nullptr ? sidechainRight + start : nullptr;
            const int run = _stagedRunLength (remaining);
            if (run > 0)
            {
                _processStaged (left + start, right + start, scL, scR, run);
                start += run;
                continue;
            }

            const int length = std::min (remaining, STAGE_LENGTH);
            for (int i = 0; i < length; ++i)
                processSample (left[start + i], right[start + i], scL != nullptr ? scL[i] : 0.0f, scR != nullptr ? scR[i] : 0.0f);
            start += length;
        }
    }

    // The shifter core's own handling of the delayed pair before it is fed back: the band-pass, the
    // envelope of the saturation and the saturation itself.
    QXV_DSP_INLINE void _feedbackHook (float& fbL, float& fbR) noexcept
    {
        if (mFeedbackFilterActive)
            mFeedbackFilter.processSample (fbL, fbR);
        _saturateFeedback (fbL, fbR);
    }

    // The hook's envelope and saturation, after the band-pass.
    QXV_DSP_INLINE void _saturateFeedback (float& fbL, float& fbR) noexcept
    {
        const auto envelope = mFeedbackFilter.mEnvelopeFollower.processSampleAbs (std::max (std::abs (fbL), std::abs (fbR)));
        _saturatePair (fbL, fbR, envelope, mRamps[DriveRamp].advance());
    }

    // The saturation of one pair, for the envelope after it and the step's drive.
    QXV_DSP_INLINE void _saturatePair (float& fbL, float& fbR, float envelope, float drive) const noexcept
    {
        using namespace QXVOrbitoneDefines;
        if (drive <= 0.0f)
            return;

        const auto k = (std::min (1.0f, envelope * drive) * 0.5f + 1.0f) * mSaturationGain;
        for (auto* fb : { &fbL, &fbR })
        {
            const auto y = *fb * k;
            float sat;
            if (y > SATURATION_CLIP)
                sat = 1.0f;
            else if (y < -SATURATION_CLIP)
                sat = -1.0f;
            else
                sat = y * (27.0f + y * y) / (27.0f + 9.0f * y * y);
            *fb = *fb + drive * (sat - *fb);
        }
    }

    std::array<float, 3> mFMDepthByStyle { { 0.125f, 0.25f, 0.5f } };
    QXVFrequencyShifter mShifter;
    QXVAmpModulator mAmpModulator;
    QXVSimpleDelay mDelay;
    QXVVariableBandpass mFeedbackFilter;
    QXVMultiFilter<0> mFMFilter;
    std::array<QXVMorphingLFO, 2> mLFOs;
    std::array<QXVOptimizedSineOsc, 2> mFMOscillators;
    std::array<int, 2> mFeedbackReadChannel { { 0, 1 } };
    std::array<float, 2> mFMSignal { { 0.0f, 0.0f } };
    std::array<float, 2> mLastOutput { { 0.0f, 0.0f } };
    std::array<float, 2> mFMChannelGain { { 1.0f, 1.0f } };
    float mSaturationGain = 1.0f;
    bool mFeedbackFilterActive = true;
    // Settled anti-fold sections, output filters and feedback band-pass over a staged run, and the
    // FM signal over a staged run's whole steps, are solved at once (QXVAntiFoldRunSolver,
    // QXVOutputFilterRunSolver, QXVFMSignalRunSolver), which rounds differently from stepping; off,
    // every run steps exactly as processSample does.
    bool mSolveSettledFilters = true;
    juce::Random mNoiseRandom; // seeded randomly at construction

    // Written by the effect node's parameter step.
    Settings mSettings;
    std::array<float, 2> mLFOValues { { 0.0f, 0.0f } };
    float mFrequencyCurveExponent = QXVOrbitoneDefines::FREQUENCY_CURVE_EXPONENT;
    // The shift display's record: the flag is raised before the record is rewritten and cleared by
    // the display after it has repainted.
    DisplayState mDisplayState;
    std::atomic<bool> mDisplayChanged { false };

private:
    // The FM source pair of one sample, before the FM amount and the channel gains; the input pair
    // is the one before the feedback is added.
    QXV_DSP_INLINE void _fmSource (int source, float amount, float ratio, float fL, float fR, float left, float right, float sidechainLeft,
                                   float sidechainRight, float& sL, float& sR) noexcept
    {
        using namespace QXVOrbitoneDefines;
        switch (source)
        {
            case DirtySource:
            {
                const auto d = amount * amount * _fmDepthForStyle() * 0.5f;
                mFMOscillators[0].mPhaseOffset = d * mLastOutput[0];
                mFMOscillators[1].mPhaseOffset = d * mLastOutput[1];
            }
                [[fallthrough]];
            case SineSource:
            case EvenSource:
                mFMOscillators[0].mFrequency = ratio * fL;
                mFMOscillators[1].mFrequency = ratio * fR;
                sL = mFMOscillators[0].processSample();
                sR = mFMOscillators[1].processSample();
                break;
            case NoiseSource:
            {
                const auto r = std::min (mNoiseRandom.nextFloat(), QXVOscDefines::MAX_PHASE);
                const auto scale = 0.5f * amount;
                sL = sR = (2.0f * r - 1.0f) * scale * scale;
                break;
            }
            case InputSource:
                sL = SIGNAL_SOURCE_GAIN * left;
                sR = SIGNAL_SOURCE_GAIN * right;
                break;
            case OutputSource:
            {
                const auto v = SIGNAL_SOURCE_GAIN * amount * amount * _fmDepthForStyle();
                sL = v * mLastOutput[0];
                sR = v * mLastOutput[1];
                break;
            }
            case SidechainSource:
                sL = SIGNAL_SOURCE_GAIN * sidechainLeft;
                sR = SIGNAL_SOURCE_GAIN * sidechainRight;
                break;
            default:
                break;
        }
    }

    // Longest run processed stage by stage, and the shortest worth the staging.
    static constexpr int STAGE_LENGTH = 64;
    static_assert (STAGE_LENGTH == QXVAntiFoldRunSolver::RUN_LENGTH, "a full run is solved at once");
    static constexpr int MIN_STAGE_LENGTH = 8;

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
    };

    // How many of the next samples can run staged: 0 when they must run sample by sample.
    QXV_DSP_INLINE int _stagedRunLength (int remaining) const noexcept
    {
        using namespace QXVOrbitoneDefines;
        const int source = mSettings.mFMSource;
        if (source == DirtySource || source == OutputSource || mDelay.mLength <= 0 || remaining < MIN_STAGE_LENGTH)
            return 0;

        // Without feedback no step reads what another step of the run writes: any delay will do.
        if (_feedbackGainIsZero())
            return std::min (remaining, STAGE_LENGTH);

        // Step n reads the line at least floor (d) samples back, so the steps of a run shorter than
        // every delay in it read only what earlier runs wrote (one more sample of margin covers the
        // rounding of the read position on long lines). The time ramps are linear: the
        // shortest delay of the run is at one of their ends.
        float shortest = 1.0e30f;
        for (auto index : { QXVSimpleDelay::LeftTimeRamp, QXVSimpleDelay::RightTimeRamp })
        {
            const auto& ramp = mDelay.mRamps[index];
            const auto seconds = ramp.isRamping() ? std::min (ramp.getCurrentValue(), ramp.getTargetValue()) : ramp.getTargetValue();
            shortest = std::min (shortest, mDelay.delayInSamples (seconds));
        }
        const int run = std::min ({ remaining, STAGE_LENGTH, (int) std::floor (shortest) - 2 });
        return run >= MIN_STAGE_LENGTH ? run : 0;
    }

    QXV_DSP_INLINE void _processStaged (float* left, float* right, const float* scL, const float* scR, int n) noexcept
    {
        using namespace QXVOrbitoneDefines;
        auto& b = mStage;
        const int source = mSettings.mFMSource;
        const bool fmAtRest = _fmIsAtRest();
        const bool feedbackOff = _feedbackGainIsZero();
        // Settled shift frequencies without soft sync: the same two frequencies for the whole run.
        b.steadyFrequencies = ! mSettings.mSoftSyncActive && ! mRamps[LeftFrequencyRamp].isRamping() && ! mRamps[RightFrequencyRamp].isRamping();

        // Ramps, soft sync and the FM signal (from sources that do not follow the output). At a zero
        // FM amount with the FM signal and its filter at rest the signal stays zero: only the
        // sources' own state moves on (oscillator phases, the noise generator).
        const bool settled = b.steadyFrequencies && ! mRamps[LeftPhaseOffsetRamp].isRamping() && ! mRamps[RightPhaseOffsetRamp].isRamping()
                             && ! mRamps[FMRatioRamp].isRamping();
        if (fmAtRest && settled)
        {
            // Nothing changes from sample to sample but the sources' own state, stepped by a fixed
            // increment.
            const auto fL = mRamps[LeftFrequencyRamp].getTargetValue();
            const auto fR = mRamps[RightFrequencyRamp].getTargetValue();
            const auto ratio = mRamps[FMRatioRamp].getTargetValue();
            std::fill (b.frequencyL.begin(), b.frequencyL.begin() + n, fL);
            std::fill (b.frequencyR.begin(), b.frequencyR.begin() + n, fR);
            std::fill (b.phaseL.begin(), b.phaseL.begin() + n, mFMSignal[0] + mRamps[LeftPhaseOffsetRamp].getTargetValue());
            std::fill (b.phaseR.begin(), b.phaseR.begin() + n, mFMSignal[1] + mRamps[RightPhaseOffsetRamp].getTargetValue());
            std::fill (b.fmSum.begin(), b.fmSum.begin() + n, mFMSignal[0] + mFMSignal[1]);
            if (source == SineSource || source == EvenSource)
            {
                mFMOscillators[0].mFrequency = ratio * fL;
                mFMOscillators[1].mFrequency = ratio * fR;
                // Nothing reads the phases while FM rests: they move on in jumps, to where the
                // steps would have left them.
                for (auto& osc : mFMOscillators)
                    osc.mPhase = QXVOptimizedSineOsc::advancedPhase (osc.mPhase, osc.mFrequency / osc.mSampleRate, n);
            }
            else if (source == NoiseSource)
            {
                for (int i = 0; i < n; ++i)
                    mNoiseRandom.nextFloat();
            }
        }
        else if (fmAtRest)
        {
            for (int i = 0; i < n; ++i)
            {
                auto fL = mRamps[LeftFrequencyRamp].advance();
                auto fR = mRamps[RightFrequencyRamp].advance();
                const auto oL = mRamps[LeftPhaseOffsetRamp].advance();
                const auto oR = mRamps[RightPhaseOffsetRamp].advance();
                if (mSettings.mSoftSyncActive)
                {
                    fL = QXVSampleRules::softSynced (fL, source == SidechainSource, left[i], scL != nullptr ? scL[i] : 0.0f);
                    fR = QXVSampleRules::softSynced (fR, source == SidechainSource, right[i], scR != nullptr ? scR[i] : 0.0f);
                }
                mRamps[FMAmountRamp].advance();
                const auto ratio = mRamps[FMRatioRamp].advance();
                if (source == SineSource || source == EvenSource)
                {
                    mFMOscillators[0].mFrequency = ratio * fL;
                    mFMOscillators[1].mFrequency = ratio * fR;
                    for (auto& osc : mFMOscillators)
                        osc.mPhase = QXVOptimizedSineOsc::wrapPhase (osc.mPhase + osc.mFrequency / osc.mSampleRate);
                }
                else if (source == NoiseSource)
                {
                    mNoiseRandom.nextFloat();
                }
                b.frequencyL[(size_t) i] = fL;
                b.frequencyR[(size_t) i] = fR;
                b.phaseL[(size_t) i] = mFMSignal[0] + oL;
                b.phaseR[(size_t) i] = mFMSignal[1] + oR;
                b.fmSum[(size_t) i] = mFMSignal[0] + mFMSignal[1];
            }
        }
        if (! fmAtRest)
            _fmSignalStaged (left, right, scL, scR, n);

        // What each step of the run reads from the line: only samples written before the run. Without
        // feedback only the last step's pair is kept (read once the run is written).
        const int firstWrite = mDelay.mWriteIndex;
        float lastTimeL = 0.0f, lastTimeR = 0.0f;
        const bool settledTimes = ! mDelay.mRamps[QXVSimpleDelay::LeftTimeRamp].isRamping() && ! mDelay.mRamps[QXVSimpleDelay::RightTimeRamp].isRamping();
        if (settledTimes)
        {
            // Settled ramps stay at their targets: nothing to step, and each step's read position
            // depends on the step alone.
            lastTimeL = mDelay.mRamps[QXVSimpleDelay::LeftTimeRamp].getTargetValue();
            lastTimeR = mDelay.mRamps[QXVSimpleDelay::RightTimeRamp].getTargetValue();
            if (! feedbackOff)
                mDelay.readRunAt (firstWrite, lastTimeL, lastTimeR, b.delayedL.data(), b.delayedR.data(), n);
        }
        for (int i = 0, w = firstWrite; i < n && ! settledTimes; ++i)
        {
            lastTimeL = mDelay.mRamps[QXVSimpleDelay::LeftTimeRamp].advance();
            lastTimeR = mDelay.mRamps[QXVSimpleDelay::RightTimeRamp].advance();
            if (feedbackOff)
                continue;
            mDelay.readPairAt (w, lastTimeL, lastTimeR, b.delayedL[(size_t) i], b.delayedR[(size_t) i]);
            if (++w >= mDelay.mLength)
                w = 0;
        }

        // Feedback into the input; each sample takes the previous step's delayed pair. At a zero gain
        // with the band-pass, the envelope and the saturation at rest nothing reaches the input.
        if (! (feedbackOff && _feedbackHookIsAtRest()))
        {
            if (feedbackOff)
            {
                std::fill (b.feedbackL.begin(), b.feedbackL.begin() + n, 0.0f);
                std::fill (b.feedbackR.begin(), b.feedbackR.begin() + n, 0.0f);
            }
            else
            {
                auto& gainRamp = mDelay.mRamps[QXVSimpleDelay::FeedbackGainRamp];
                const auto firstGain = gainRamp.advance();
                b.feedbackL[0] = mDelay.mOutput[0] * firstGain;
                b.feedbackR[0] = mDelay.mOutput[1] * firstGain;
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
            if (mFeedbackFilterActive)
            {
                auto& band = mFeedbackFilter;
                if (band.mLowerFilterActive)
                {
                    if (! (mSolveSettledFilters && n % QXVOutputFilterRunSolver::STEP_LENGTH == 0
                           && _filterPairSolved (mFeedbackFilterSolver, band.mUpperFilter, band.mLowerFilter, b.feedbackL.data(), b.feedbackR.data(), n,
                                                 b.feedbackInL.data(), b.feedbackInR.data())))
                        band.mUpperFilter.processRunThen (band.mLowerFilter, b.feedbackL.data(), b.feedbackR.data(), n);
                }
                else
                    band.mUpperFilter.processRun (b.feedbackL.data(), b.feedbackR.data(), n);
            }
            // The envelope is a chain of its own: it runs first, and the saturation and the sums,
            // which only read it, run apart from it (at rest, many samples at once).
            mFeedbackFilter.mEnvelopeFollower.processPairRunAbs (b.feedbackL.data(), b.feedbackR.data(), b.envelope.data(), n);
            const auto& driveRamp = mRamps[DriveRamp];
            if (driveRamp.isRamping() || ! (driveRamp.getTargetValue() <= 0.0f))
                for (int i = 0; i < n; ++i)
                    _saturatePair (b.feedbackL[(size_t) i], b.feedbackR[(size_t) i], b.envelope[(size_t) i], mRamps[DriveRamp].advance());
            const float* const fb[] = { b.feedbackL.data(), b.feedbackR.data() };
            const auto* toLeft = fb[mFeedbackReadChannel[0]];
            const auto* toRight = fb[mFeedbackReadChannel[1]];
            for (int i = 0; i < n; ++i)
            {
                left[i] += toLeft[i];
                right[i] += toRight[i];
            }
        }

        bool finite = true;
        int i = 0;
        if (mSettings.mShiftStyle != FrequencyShift)
        {
            auto& carriers = mAmpModulator.mOscillators;
            for (; i < n; ++i)
            {
                carriers[0].mFrequency = b.frequencyL[(size_t) i];
                carriers[1].mFrequency = b.frequencyR[(size_t) i];
                carriers[0].mPhaseOffset = b.phaseL[(size_t) i];
                carriers[1].mPhaseOffset = b.phaseR[(size_t) i];
                mAmpModulator.processStereo (left[i], right[i]);
                if (QXV_UNLIKELY (! (std::isfinite (left[i]) && std::isfinite (right[i]) && std::isfinite (b.fmSum[(size_t) i]))))
                {
                    finite = false;
                    break;
                }
            }
        }
        else
        {
            finite = _shiftStaged (left, right, n, i);
        }

        auto* lineL = mDelay.mBuffer.getWritePointer (0);
        auto* lineR = mDelay.mBuffer.getWritePointer (1);
        if (QXV_UNLIKELY (! finite))
        {
            // Something overflowed: the whole core starts clean and the rest of the run is silent.
            reset (true);
            std::fill (left + i, left + n, 0.0f);
            std::fill (right + i, right + n, 0.0f);
            mDelay.mWriteIndex = (firstWrite + n) % mDelay.mLength;
            mDelay.mBufferClear = false;
            return;
        }

        if (n <= mDelay.mLength)
        {
            // The run goes into the line in at most two straight pieces, either side of its wrap.
            const int firstPiece = std::min (n, mDelay.mLength - firstWrite);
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
                if (++w >= mDelay.mLength)
                    w = 0;
            }
        }
        mDelay.mBufferClear = false;
        mDelay.mWriteIndex = (firstWrite + n) % mDelay.mLength;
        if (feedbackOff)
            mDelay.readPairAt ((firstWrite + n - 1) % mDelay.mLength, lastTimeL, lastTimeR, mDelay.mOutput[0], mDelay.mOutput[1]);
        else
            mDelay.mOutput = { { b.delayedL[(size_t) n - 1], b.delayedR[(size_t) n - 1] } };
        mLastOutput = { { left[n - 1], right[n - 1] } };
    }

    // The frequency shifter's step (QXVFrequencyShifter::processStereo) stage by stage over a run.
    // Returns false at the first sample whose result or FM signal is not finite; failedAt is its index.
    QXV_DSP_INLINE bool _shiftStaged (float* left, float* right, int n, int& failedAt) noexcept
    {
        using namespace QXVFrequencyShifterDefines;
        auto& b = mStage;
        auto& shifter = mShifter;
        using QXVSampleRules::finiteOrZero;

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
        // Settled sections over a full run are solved at once where they can be.
        static_assert (STAGE_LENGTH <= QXVMonoTPTFilter::SharedRunGains::MAX_SAMPLES, "a run's gains fit");
        if (steadySections)
        {
            if (! (mSolveSettledFilters && n == QXVAntiFoldRunSolver::RUN_LENGTH && _antiFoldSolved (left, right)))
                _antiFoldStaged<AntiFoldCoefficients::Settled> (left, right, n);
        }
        else if (laneSections)
        {
            if (QXVMonoTPTFilter::sharedGainsForRun (shifter.mAntiFoldFilters.data(), n, b.antiFoldGains))
                _antiFoldStaged<AntiFoldCoefficients::SharedGains> (left, right, n);
            else
                _antiFoldStaged<AntiFoldCoefficients::Rows> (left, right, n);
        }
        for (int i = 0; i < n && ! laneSections; ++i)
        {
            const auto xL = sanitize (left[i]);
            const auto xR = sanitize (right[i]);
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
                    p = Pair { fractionalPart (p[0]), fractionalPart (p[1]), 0.0f, 0.0f };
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

        if (! (mSolveSettledFilters && n == STAGE_LENGTH && _outputFiltersSolved (left, right)))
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

    StageBuffers mStage;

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
    QXV_DSP_INLINE void _antiFoldStaged (const float* left, const float* right, int n) noexcept
    {
        using namespace QXVFrequencyShifterDefines;
        constexpr int sections = ANTI_FOLD_SECTIONS_PER_CHANNEL;
        constexpr bool varying = from == AntiFoldCoefficients::Rows;
        constexpr bool shared = from == AntiFoldCoefficients::SharedGains;
        auto& b = mStage;
        auto& filters = mShifter.mAntiFoldFilters;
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
        for (int i = 0; i < n; ++i)
        {
            b.antiFoldInL[(size_t) i] = sanitize (left[i]);
            b.antiFoldInR[(size_t) i] = sanitize (right[i]);
        }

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

        _mixAntiFold (n);
    }

    // The anti-fold stage's output from its input and the high-passed input: shifts between 0 and
    // ANTI_FOLD_FADE_HZ cross-fade from the high-passed to the plain input.
    QXV_DSP_INLINE void _mixAntiFold (int n) noexcept
    {
        using namespace QXVFrequencyShifterDefines;
        auto& b = mStage;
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
    QXV_DSP_INLINE bool _antiFoldSolved (const float* left, const float* right) noexcept
    {
        using namespace QXVFrequencyShifterDefines;
        constexpr int n = QXVAntiFoldRunSolver::RUN_LENGTH;
        constexpr int sections = ANTI_FOLD_SECTIONS_PER_CHANNEL;
        static_assert (sections == QXVAntiFoldRunSolver::SECTIONS, "the solver's cascade is the channel's");
        auto& b = mStage;
        auto* filters = mShifter.mAntiFoldFilters.data();

        float loudestL = 0.0f, loudestR = 0.0f;
        bool highPassL = false, highPassR = false;
        for (int i = 0; i < n; ++i)
        {
            b.antiFoldInL[(size_t) i] = sanitize (left[i]);
            b.antiFoldInR[(size_t) i] = sanitize (right[i]);
            loudestL = std::max (loudestL, std::abs (b.antiFoldInL[(size_t) i]));
            loudestR = std::max (loudestR, std::abs (b.antiFoldInR[(size_t) i]));
            // The same test as the cross-fade's: below 1 the high-passed input is used.
            highPassL = highPassL || QXVSampleRules::antiFoldHearsHighPass (QXVSampleRules::antiFoldFade (b.frequencyL[(size_t) i]));
            highPassR = highPassR || QXVSampleRules::antiFoldHearsHighPass (QXVSampleRules::antiFoldFade (b.frequencyR[(size_t) i]));
        }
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
        _mixAntiFold (n);
        return true;
    }

    // Far above the anti-fold sections' denormal guard (1e-15): a run whose input peaks below
    // -120 dBFS, or whose states end below the second, is stepped with the guard.
    static constexpr float ANTI_FOLD_SOLVED_MIN_INPUT = 1.0e-6f;
    static constexpr float ANTI_FOLD_SOLVED_MIN_STATE = 1.0e-9f;

    std::array<QXVAntiFoldRunSolver, 2> mAntiFoldSolvers;

    // The shifter's output filters over a full run solved at once (see _filterPairSolved).
    QXV_DSP_INLINE bool _outputFiltersSolved (float* left, float* right) noexcept
    {
        static_assert (STAGE_LENGTH % QXVOutputFilterRunSolver::STEP_LENGTH == 0, "a run is a whole number of steps");
        return _filterPairSolved (mOutputFilterSolver, mShifter.mLowpass, mShifter.mHighpass, left, right, STAGE_LENGTH, mStage.outputInL.data(),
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

    QXV_DSP_INLINE bool _feedbackGainIsZero() const noexcept
    {
        const auto& gain = mDelay.mRamps[QXVSimpleDelay::FeedbackGainRamp];
        return ! gain.isRamping() && gain.getTargetValue() == 0.0f;
    }

    // The band-pass silent and settled, the envelope at zero and no saturation: on zero input the
    // feedback hook gives zero and stays as it is.
    QXV_DSP_INLINE bool _feedbackHookIsAtRest() const noexcept
    {
        using namespace QXVOrbitoneDefines;
        const auto& drive = mRamps[DriveRamp];
        const auto& follower = mFeedbackFilter.mEnvelopeFollower;
        if (drive.isRamping() || drive.getTargetValue() > 0.0f || follower.mEnvelope != 0.0f || follower.mPeak != 0.0f)
            return false;
        if (! mFeedbackFilterActive)
            return true;
        return mFeedbackFilter.mUpperFilter.isAtRest() && (! mFeedbackFilter.mLowerFilterActive || mFeedbackFilter.mLowerFilter.isAtRest());
    }

    // The FM signal over a staged run, stage by stage: the ramps, the sources' inputs, then the
    // signal's own recursion (solved at once where it can be), and last the phases and sums the
    // later stages read. Each loop waits for at most one short chain.
    QXV_DSP_INLINE void _fmSignalStaged (const float* left, const float* right, const float* scL, const float* scR, int n) noexcept
    {
        using namespace QXVOrbitoneDefines;
        auto& b = mStage;
        auto& f = mFMStage;
        const int source = mSettings.mFMSource;
        _rampRunPair (LeftFrequencyRamp, RightFrequencyRamp, b.frequencyL.data(), b.frequencyR.data(), n);
        _rampRunPair (LeftPhaseOffsetRamp, RightPhaseOffsetRamp, b.phaseL.data(), b.phaseR.data(), n);
        _rampRunPair (FMAmountRamp, FMRatioRamp, f.amount.data(), f.ratio.data(), n);
        if (mSettings.mSoftSyncActive)
            for (int i = 0; i < n; ++i)
            {
                b.frequencyL[(size_t) i] = QXVSampleRules::softSynced (b.frequencyL[(size_t) i], source == SidechainSource, left[i], scL != nullptr ? scL[i] : 0.0f);
                b.frequencyR[(size_t) i] = QXVSampleRules::softSynced (b.frequencyR[(size_t) i], source == SidechainSource, right[i], scR != nullptr ? scR[i] : 0.0f);
            }

        if (source == SineSource || source == EvenSource)
        {
            // QXVOptimizedSineOsc::processSample taken apart: the increments (divisions) many samples
            // at once, then the phase accumulators and the waveform's values.
            auto& oscL = mFMOscillators[0];
            auto& oscR = mFMOscillators[1];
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
                _fmSource (source, f.amount[(size_t) i], f.ratio[(size_t) i], b.frequencyL[(size_t) i], b.frequencyR[(size_t) i], left[i], right[i],
                           scL != nullptr ? scL[i] : 0.0f, scR != nullptr ? scR[i] : 0.0f, f.sourceL[(size_t) i], f.sourceR[(size_t) i]);
        }
        const auto gainL = mFMChannelGain[0], gainR = mFMChannelGain[1];
        for (int i = 0; i < n; ++i)
        {
            f.inputL[(size_t) i] = f.amount[(size_t) i] * gainL * f.sourceL[(size_t) i];
            f.inputR[(size_t) i] = f.amount[(size_t) i] * gainR * f.sourceR[(size_t) i];
        }

        const int solved = mSolveSettledFilters ? _fmSignalSolved (n) : 0;
        // The stepped samples take processSample's expression as it is, so a build that fuses its
        // multiply-add fuses it here too.
        for (int i = solved; i < n; ++i)
        {
            mFMSignal[0] = 0.5f * (mFMSignal[0] + f.amount[(size_t) i] * gainL * f.sourceL[(size_t) i]);
            mFMSignal[1] = 0.5f * (mFMSignal[1] + f.amount[(size_t) i] * gainR * f.sourceR[(size_t) i]);
            mFMFilter.processSample (mFMSignal[0], mFMSignal[1]);
            f.signalL[(size_t) i] = mFMSignal[0];
            f.signalR[(size_t) i] = mFMSignal[1];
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
    QXV_DSP_INLINE void _rampRunPair (size_t first, size_t second, float* outFirst, float* outSecond, int n) noexcept
    {
        auto a = mRamps[first].getActiveRamp(), b = mRamps[second].getActiveRamp();
        const bool multiplicativeA = mRamps[first].isMultiplicative(), multiplicativeB = mRamps[second].isMultiplicative();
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
        mRamps[first].getActiveRamp() = a;
        mRamps[second].getActiveRamp() = b;
    }

    // The FM signal's recursion over the run's whole steps solved at once, where the sources' inputs
    // are loud enough and bounded and the filter settled, so neither the limit on the filter's input
    // nor its guards (states near the denormal range or beyond any a signal builds) can come into
    // play. Returns how many samples were solved: 0 (nothing changed) where they must be stepped.
    QXV_DSP_INLINE int _fmSignalSolved (int n) noexcept
    {
        auto& f = mFMStage;
        const int length = n - n % QXVFMSignalRunSolver::STEP_LENGTH;
        float loudestL = 0.0f, loudestR = 0.0f;
        int bounded = (int) (std::abs (mFMSignal[0]) <= FM_SOLVED_MAX_SIGNAL) & (int) (std::abs (mFMSignal[1]) <= FM_SOLVED_MAX_SIGNAL);
        for (int i = 0; i < length; ++i)
        {
            const auto l = std::abs (f.inputL[(size_t) i]), r = std::abs (f.inputR[(size_t) i]);
            loudestL = std::max (loudestL, l);
            loudestR = std::max (loudestR, r);
            bounded &= (int) (l <= FM_SOLVED_MAX_SIGNAL) & (int) (r <= FM_SOLVED_MAX_SIGNAL); // NaN fails too
        }
        if (! (length > 0 && bounded != 0 && loudestL >= FM_SOLVED_MIN_INPUT && loudestR >= FM_SOLVED_MIN_INPUT))
            return 0;
        if (! mFMSignalSolver.prepareFor (mFMFilter))
            return 0;

        auto& filters = mFMFilter.mFilters;
        const auto startSignal = mFMSignal;
        const std::array<double, 4> startStates { { filters[0].mS1, filters[0].mS2, filters[1].mS1, filters[1].mS2 } };
        mFMSignalSolver.solve (mFMFilter, mFMSignal, f.inputL.data(), f.inputR.data(), f.signalL.data(), f.signalR.data(), length);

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
        mFMSignal = startSignal;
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

    // A zero FM amount, the FM signal at (positive) zero and its filter silent and settled: the FM
    // signal stays zero.
    QXV_DSP_INLINE bool _fmIsAtRest() const noexcept
    {
        using namespace QXVOrbitoneDefines;
        const auto& amount = mRamps[FMAmountRamp];
        return ! amount.isRamping() && amount.getTargetValue() == 0.0f && ! std::signbit (amount.getTargetValue()) && mFMSignal[0] == 0.0f
               && ! std::signbit (mFMSignal[0]) && mFMSignal[1] == 0.0f && ! std::signbit (mFMSignal[1]) && mFMFilter.isAtRest();
    }

    QXV_DSP_INLINE float _fmDepthForStyle() const noexcept
    {
        return mFMDepthByStyle[(size_t) std::clamp (mSettings.mShiftStyle, 0, 2)];
    }
};
