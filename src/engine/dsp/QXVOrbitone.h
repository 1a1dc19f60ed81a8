#pragma once

#include "QXVAmpModulator.h"
#include "QXVDSPBase.h"
#include "QXVFrequencyShifter.h"
#include "QXVMorphingLFO.h"
#include "QXVMultiFilter.h"
#include "QXVOrbitoneDefines.h"
#include "QXVOptimizedSineOsc.h"
#include "QXVOrbitoneStagedPath.h"
#include "QXVSampleRules.h"
#include "QXVSimpleDelay.h"
#include "QXVVariableBandpass.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

// The DSP core of the effect: one oversampled stereo sample (plus the side-chain pair) in, the wet
// pair out. Per sample it ramps the shift frequencies, builds the FM signal from one of seven
// sources, adds the filtered and saturated feedback of its delay line, shifts (frequency shift, ring
// or amplitude modulation) and writes the result into the delay. The effect node sets targets and
// switches once per block and reads the LFOs once per block.
// Ramps: 0/1 left/right shift frequency (Hz), 2/3 left/right phase offset (cycles), 4 saturation
// drive, 5 FM amount, 6 FM ratio.
// Audio thread: processSample, reset and setTimeInSamples allocate nothing and take no lock.
// The state is private: the effect node drives the core through the setters below; tests and
// benchmarks reach the parts through QXVOrbitoneTestAccess.
class QXVOrbitone : private QXVDSPBase<7>
{
public:
    using QXVDSPBase<7>::setRampValue;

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

    // Digital silence. With nothing moving but the oscillators (settled ramps, no soft sync, no FM, no
    // feedback and no saturation) and every signal state cleared, silent input gives silent output
    // and leaves the states cleared: the core can then rest, moved on without being stepped. The
    // effect node decides when; it clears the states once silent input has left them ringing far
    // below hearing (the Hilbert pair's offsets never let them reach zero by themselves).
    // Audio thread, all three.
    bool canRest() const noexcept;
    // Clears the signal states (filters, Hilbert pair, FM signal, feedback band-pass and envelope,
    // the last output); the phases, the delay line and the settings stay.
    void clearSignalStates() noexcept;
    // Moves the cleared core on over numSamples of silent input as stepping them would: the
    // oscillator and carrier phases, the Hilbert offsets and the delay line (silence written).
    void restThrough (int numSamples) noexcept;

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

        _stepFMSignal (amount, sL, sR);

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
            const int run = mStaged.runLength (*this, remaining);
            if (run > 0)
            {
                mStaged.process (*this, left + start, right + start, scL, scR, run);
                start += run;
                continue;
            }

            const int length = std::min (remaining, QXVStagedRun::STAGE_LENGTH);
            for (int i = 0; i < length; ++i)
                processSample (left[start + i], right[start + i], scL != nullptr ? scL[i] : 0.0f, scR != nullptr ? scR[i] : 0.0f);
            start += length;
        }
    }

    float getSampleRate() const noexcept { return mSampleRate; }
    float getNyquist() const noexcept { return mNyquist; }

    // The settings of the latest parameter step; the core processes with the style, source and
    // soft sync they hold.
    const Settings& getSettings() const noexcept { return mSettings; }
    void applySettings (const Settings& settings) noexcept { mSettings = settings; }

    // The LFOs are stepped by the effect node once per block; their values shift the frequencies.
    QXVMorphingLFO& getLFO (std::size_t channel) noexcept { return mLFOs[channel]; }
    const std::array<float, 2>& getLFOValues() const noexcept { return mLFOValues; }
    void setLFOValues (const std::array<float, 2>& values) noexcept { mLFOValues = values; }

    void setFMFilter (QXVFilterMode mode, bool immediate, float cutoff, float q) noexcept { mFMFilter.setParameters (mode, immediate, cutoff, q); }
    void setFMWavetable (const float* table) noexcept
    {
        for (auto& osc : mFMOscillators)
            osc.mTable = table;
    }
    // +1 or -1 per channel: an inverted channel shifts the other way and takes its FM inverted.
    void setFMChannelGains (const std::array<float, 2>& gains) noexcept { mFMChannelGain = gains; }

    void setAntiFoldCutoffs (float leftShiftHz, float rightShiftHz, bool immediate) noexcept
    {
        mShifter.setAntiFoldCutoffs (leftShiftHz, rightShiftHz, immediate);
    }
    void setRingMode (bool ring) noexcept { mAmpModulator.mRingMode = ring; }
    void setSaturationGain (float gain) noexcept { mSaturationGain = gain; }

    // Cross feedback reads each channel's delay output into the other channel.
    void setCrossFeedback (bool crossed) noexcept
    {
        mFeedbackReadChannel = crossed ? std::array<int, 2> { { 1, 0 } } : std::array<int, 2> { { 0, 1 } };
    }
    // The saturation envelope: a held one-pole with a fixed attack and the given release.
    void setFeedbackEnvelopeRelease (float seconds) noexcept
    {
        auto& follower = mFeedbackFilter.mEnvelopeFollower;
        follower.setMode (QXVPeakFollower::ONE_POLE_HOLD);
        follower.setTimeFactor (-1.0f);
        follower.setAttackTime (0.05f);
        follower.setReleaseTime (seconds);
    }
    void setFeedbackBand (float centreHz, float width, bool immediate) noexcept { mFeedbackFilter.setBand (centreHz, width, immediate); }
    // The band-pass display reads the coefficients the feedback band-pass publishes.
    QXVVariableBandpass& getFeedbackFilterForDisplay() noexcept { return mFeedbackFilter; }
    // The delay's ramps (QXVSimpleDelay::Ramp): the two delay times in seconds and the feedback gain.
    void setDelayRampValue (std::size_t index, float value, bool immediate) noexcept { mDelay.setRampValue (index, value, immediate); }

    float getFrequencyCurveExponent() const noexcept { return mFrequencyCurveExponent; }
    void setFrequencyCurveExponent (float exponent) noexcept { mFrequencyCurveExponent = exponent; }

    // The last shift-display record of the parameter step; the step rewrites it only when a field
    // changed, and takes the frequency curve's exponent from it.
    const DisplayState& getDisplayState() const noexcept { return mDisplayState; }
    void publishDisplayState (const DisplayState& state) noexcept { mDisplayState = state; }

private:
    friend struct QXVOrbitoneTestAccess;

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
    // every run steps exactly as processSample does. Tests switch it through QXVOrbitoneTestAccess.
    bool mSolveSettledFilters = true;
    juce::Random mNoiseRandom; // seeded randomly at construction

    // Written by the effect node's parameter step.
    Settings mSettings;
    std::array<float, 2> mLFOValues { { 0.0f, 0.0f } };
    float mFrequencyCurveExponent = QXVOrbitoneDefines::FREQUENCY_CURVE_EXPONENT;
    DisplayState mDisplayState;

    // The staged path moves the core's state on as processSample does.
    friend class QXVOrbitoneStagedPath<QXVOrbitone>;
    QXVOrbitoneStagedPath<QXVOrbitone> mStaged;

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
                const auto offsets = _scaledOutput (_dirtyDepth (amount), mLastOutput);
                mFMOscillators[0].mPhaseOffset = offsets[0];
                mFMOscillators[1].mPhaseOffset = offsets[1];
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
                const auto s = _scaledOutput (_outputSourceGain (amount), mLastOutput);
                sL = s[0];
                sR = s[1];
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

    // The sources that follow the output: the Dirty source turns the FM oscillators' phases by the
    // output before times a depth, the Output source is the output before times a gain.
    QXV_DSP_INLINE float _dirtyDepth (float amount) const noexcept { return amount * amount * _fmDepthForStyle() * 0.5f; }
    QXV_DSP_INLINE float _outputSourceGain (float amount) const noexcept
    {
        return QXVOrbitoneDefines::SIGNAL_SOURCE_GAIN * amount * amount * _fmDepthForStyle();
    }
    static QXV_DSP_INLINE std::array<float, 2> _scaledOutput (float factor, const std::array<float, 2>& output) noexcept
    {
        return { { factor * output[0], factor * output[1] } };
    }

    // One step of the FM signal for the source pair: half the last signal plus the pair (FM amount
    // and channel gains applied), then the FM filter (or a stepper of it holding its states).
    template <typename FMFilterStep>
    static QXV_DSP_INLINE void _fmSignalStep (std::array<float, 2>& signal, const std::array<float, 2>& channelGain, float amount, float sL, float sR,
                                              FMFilterStep& filter) noexcept
    {
        signal[0] = QXVSampleRules::fmHalfSum (signal[0], QXVSampleRules::fmSignalInput (amount, channelGain[0], sL));
        signal[1] = QXVSampleRules::fmHalfSum (signal[1], QXVSampleRules::fmSignalInput (amount, channelGain[1], sR));
        filter.processSample (signal[0], signal[1]);
    }
    QXV_DSP_INLINE void _stepFMSignal (float amount, float sL, float sR) noexcept { _fmSignalStep (mFMSignal, mFMChannelGain, amount, sL, sR, mFMFilter); }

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
