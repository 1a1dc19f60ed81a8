/*
 * Runs a chain of frequency shifter or amplitude-modulator carriers, FM oscillators and filter, a
 * feedback filter with envelope follower, LFOs and a delay line, and keeps their phases and
 * buffers in step. prepareToPlay readies each part and clears the run buffers, while reset and
 * clearSignalStates drop state to different depths. canRest tells when every ramp has settled and
 * FM, feedback and drive aim at nothing, and restThrough then moves oscillator phases and the
 * delay write position on by a count of silent samples, reading only ramp targets.
 * setTimeInSamples instead sets LFO and oscillator phases from a transport position.
 */
#include "QXVOrbitone.h"

namespace
{
// Fraction of position / period for a period in samples; 0 when the period is not finite and
// non-zero (a frequency of 0 Hz stands still).
double cyclesAt (double position, double period) noexcept
{
    // Example: position 1000 and period 480 give fmod 40, so 40 / 480 = 0.0833 cycles; fmod keeps
    // the sign of position, so a negative position gives a fraction in (-1, 0].
    if (! std::isfinite (position) || ! std::isfinite (period) || period == 0.0)
        return 0.0;
    return std::fmod (position, period) / period;
}

float wrappedCycles (double cycles) noexcept
{
    // Flooring moves a negative fraction into 0..1: -0.25 becomes 0.75.
    const auto p = cycles - std::floor (cycles);
    // A tiny negative count such as -1e-20 leaves p at exactly 1.0 in double, which the clamp
    // brings down to MAX_PHASE.
    return (float) std::clamp (p, 0.0, (double) QXVOscDefines::MAX_PHASE);
}
} // namespace

QXVOrbitone::QXVOrbitone()
{
    mDelay.mInterpolate = 1;
    mShifter.mAntiFoldActive = true;
    // The carriers start a quarter cycle in, the same start phase that setTimeInSamples adds to
    // the position's cycles.
    mAmpModulator.mStartPhase = 0.25f;
    for (auto& osc : mAmpModulator.mOscillators)
        osc.mPhase = 0.25f;
}

void QXVOrbitone::prepareToPlay (float sampleRate, float maxBlockSize)
{
    QXVDSPBase<7>::prepareToPlay (sampleRate, maxBlockSize);

    mShifter.prepareToPlay (sampleRate, maxBlockSize);
    mAmpModulator.prepareToPlay (sampleRate, maxBlockSize);
    mDelay.prepareToPlay (sampleRate, maxBlockSize);
    mFeedbackFilter.prepareToPlay (sampleRate, maxBlockSize);
    mFMFilter.prepareToPlay (sampleRate, maxBlockSize);
    // The envelope follower is prepared on its own, apart from its filter's prepareToPlay.
    mFeedbackFilter.mEnvelopeFollower.prepare (sampleRate);
    for (auto& lfo : mLFOs)
        lfo.prepareToPlay (sampleRate, maxBlockSize);
    for (auto& osc : mFMOscillators)
        osc.prepareToPlay (sampleRate, maxBlockSize);

    // The smoothing time is set before the ramps are reset, since resetRamp takes it as its time.
    mDelay.mSmoothingTime = QXVOrbitoneDefines::DELAY_SMOOTHING_SECONDS;
    for (auto& ramp : mDelay.mRamps)
        ramp.resetRamp ((double) sampleRate, (double) mDelay.mSmoothingTime);

    mFMSignal = { { 0.0f, 0.0f } };
    mLastOutput = { { 0.0f, 0.0f } };
    // The run buffers are written here once, so a first block never faults on their pages.
    mStaged.clearBuffers();
}

void QXVOrbitone::reset (bool full) noexcept
{
    // Only a full reset clears the delay line and returns the envelope to its reset value;
    // otherwise the delay tail plays on.
    if (full)
    {
        mDelay.clear();
        mFeedbackFilter.reset();
        mFeedbackFilter.mEnvelopeFollower.mEnvelope = mFeedbackFilter.mEnvelopeFollower.mResetValue;
        mFeedbackFilter.mEnvelopeFollower.mPeak = mFeedbackFilter.mEnvelopeFollower.mResetValue;
    }

    mShifter.reset();
    mAmpModulator.restartCarriers();
    mFMFilter.reset();
    for (auto& osc : mFMOscillators)
    {
        osc.mPhase = 0.0f;
        osc.mPhaseOffset = 0.0f;
    }
    mFMSignal = { { 0.0f, 0.0f } };
    mLastOutput = { { 0.0f, 0.0f } };
}

bool QXVOrbitone::canRest() const noexcept
{
    // NaN drive targets fail the `> 0` test and so do not block resting.
    if (mDelay.mLength <= 0 || mSettings.mSoftSyncActive)
        return false;
    for (const auto& ramp : mRamps)
        if (ramp.isRamping())
            return false;
    for (const auto& ramp : mDelay.mRamps)
        if (ramp.isRamping())
            return false;
    return mRamps[FMAmountRamp].getTargetValue() == 0.0f && mDelay.mRamps[QXVSimpleDelay::FeedbackGainRamp].getTargetValue() == 0.0f
           && ! (mRamps[DriveRamp].getTargetValue() > 0.0f);
}

void QXVOrbitone::clearSignalStates() noexcept
{
    mShifter.clearSignalStates();
    mFMFilter.reset();
    mFMSignal = { { 0.0f, 0.0f } };
    mFeedbackFilter.reset();
    // Unlike a full reset, the envelope and peak go to 0 here, not to mResetValue.
    mFeedbackFilter.mEnvelopeFollower.mEnvelope = 0.0f;
    mFeedbackFilter.mEnvelopeFollower.mPeak = 0.0f;
    mDelay.mOutput = { { 0.0f, 0.0f } };
    mLastOutput = { { 0.0f, 0.0f } };
}

void QXVOrbitone::restThrough (int numSamples) noexcept
{
    using namespace QXVOrbitoneDefines;
    if (numSamples <= 0 || mDelay.mLength <= 0)
        return;
    const int n = numSamples;
    // Only target values are read, so settled ramps stand for their current values.
    const std::array<float, 2> frequency { { mRamps[LeftFrequencyRamp].getTargetValue(), mRamps[RightFrequencyRamp].getTargetValue() } };
    // The FM signal rests at zero: the phase pair is the offsets alone.
    const std::array<float, 2> phase { { mFMSignal[0] + mRamps[LeftPhaseOffsetRamp].getTargetValue(),
                                         mFMSignal[1] + mRamps[RightPhaseOffsetRamp].getTargetValue() } };

    // The FM oscillators run on while FM rests, as in a staged run (the noise source's generator is
    // seeded at random, so where it stands means nothing).
    const int source = mSettings.mFMSource;
    // The FM oscillators are advanced only for the sine, even and dirty sources.
    if (source == SineSource || source == EvenSource || source == DirtySource)
    {
        const auto ratio = mRamps[FMRatioRamp].getTargetValue();
        for (size_t c = 0; c < 2; ++c)
        {
            auto& osc = mFMOscillators[c];
            osc.mFrequency = ratio * frequency[c];
            // advancedPhase leaves the same bits as n single steps, without taking them one by
            // one.
            osc.mPhase = QXVOptimizedSineOsc::advancedPhase (osc.mPhase, osc.phaseIncrement(), n);
            if (source == DirtySource)
                osc.mPhaseOffset = 0.0f; // the silent output before turns it by nothing
        }
    }

    // The styles other than frequency shift run on the amplitude modulator's carriers; frequency
    // shift runs on the shifter's own phases and Hilbert state.
    if (mSettings.mShiftStyle != FrequencyShift)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            auto& carrier = mAmpModulator.mOscillators[c];
            carrier.mFrequency = frequency[c];
            carrier.mPhaseOffset = phase[c];
            carrier.mPhase = QXVOptimizedSineOsc::advancedPhase (carrier.mPhase, carrier.phaseIncrement(), n);
        }
    }
    else
    {
        // The carrier phase as the steps of settled frequencies leave it.
        for (size_t c = 0; c < 2; ++c)
        {
            float increment;
            QXVSampleRules::shiftPhaseIncrement (frequency[c], mShifter.mSampleRate, increment);
            mShifter.mPhase[c] = QXVFrequencyShifter::steppedTurns (mShifter.mPhase[c], increment, nullptr, n);
        }
        mShifter.mFrequency = frequency;
        mShifter.mPhaseOffset = phase;
        mShifter.mHilbert.skipSamples (n);
    }

    // The line takes the silent output, and its read pair follows the write position.
    auto* lineL = mDelay.mBuffer.getWritePointer (0);
    auto* lineR = mDelay.mBuffer.getWritePointer (1);
    const int firstWrite = mDelay.mWriteIndex;
    // Example of the wrapped case: length 100, write index 90, n 25 gives firstPiece 10 (90..99),
    // then 0..14 are zeroed, the write index becomes 15 and the read pair is taken at 14.
    if (n >= mDelay.mLength)
    {
        std::fill (lineL, lineL + mDelay.mLength, 0.0f);
        std::fill (lineR, lineR + mDelay.mLength, 0.0f);
        mDelay.mBufferClear = true;
    }
    else
    {
        const int firstPiece = std::min (n, mDelay.mLength - firstWrite);
        std::fill (lineL + firstWrite, lineL + firstWrite + firstPiece, 0.0f);
        std::fill (lineR + firstWrite, lineR + firstWrite + firstPiece, 0.0f);
        std::fill (lineL, lineL + (n - firstPiece), 0.0f);
        std::fill (lineR, lineR + (n - firstPiece), 0.0f);
    }
    // The sum is taken in long long so a large n cannot overflow int before the modulo.
    mDelay.mWriteIndex = (int) (((long long) firstWrite + n) % mDelay.mLength);
    // The read pair follows the last index written, at the settled delay times.
    mDelay.readPairAt ((int) (((long long) firstWrite + n - 1) % mDelay.mLength), mDelay.mRamps[QXVSimpleDelay::LeftTimeRamp].getTargetValue(),
                       mDelay.mRamps[QXVSimpleDelay::RightTimeRamp].getTargetValue(), mDelay.mOutput[0], mDelay.mOutput[1]);
    mLastOutput = { { 0.0f, 0.0f } };
}

void QXVOrbitone::setTimeInSamples (double position, bool includeOscillators) noexcept
{
    const auto rate = (double) mSampleRate;
    for (auto& lfo : mLFOs)
    {
        // The LFO's period in samples is the sample rate over its rate, so v is the fraction of a
        // cycle at the position.
        const auto v = cyclesAt (position, rate / lfo.mRate);
        const auto whole = std::floor (v);
        // A free-running LFO stays just below 1; otherwise a nonzero whole v is kept as 1.0 rather
        // than wrapping to 0.
        if (lfo.mMode == QXVMorphingLFO::FREE_RUNNING)
            lfo.mPhase = std::clamp (v - whole, 0.0, 0.9999999999999998);
        else
            lfo.mPhase = (v != 0.0 && v == whole) ? 1.0 : v - whole;
    }

    if (! includeOscillators)
        return;

    for (auto& osc : mFMOscillators)
        osc.mPhase = wrappedCycles (cyclesAt (position, (double) osc.mSampleRate / (double) osc.mFrequency));

    // The shifter phase is stored as cyclesAt gives it, without wrappedCycles, so a negative
    // position leaves a negative fraction.
    for (size_t c = 0; c < 2; ++c)
        mShifter.mPhase[c] = (float) cyclesAt (position, (double) mShifter.mSampleRate / (double) mShifter.mFrequency[c]);

    for (auto& carrier : mAmpModulator.mOscillators)
        carrier.mPhase = wrappedCycles (cyclesAt (position, (double) carrier.mSampleRate / (double) carrier.mFrequency)
                                        + (double) mAmpModulator.mStartPhase);
}
