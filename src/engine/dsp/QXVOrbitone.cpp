#include "QXVOrbitone.h"

namespace
{
// Fraction of position / period for a period in samples; 0 when the period is not finite and
// non-zero (a frequency of 0 Hz stands still).
double cyclesAt (double position, double period) noexcept
{
    if (! std::isfinite (position) || ! std::isfinite (period) || period == 0.0)
        return 0.0;
    return std::fmod (position, period) / period;
}

float wrappedCycles (double cycles) noexcept
{
    const auto p = cycles - std::floor (cycles);
    return (float) std::clamp (p, 0.0, (double) QXVOscDefines::MAX_PHASE);
}
} // namespace

QXVOrbitone::QXVOrbitone()
{
    mDelay.mInterpolate = 1;
    mShifter.mAntiFoldActive = true;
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
    mFeedbackFilter.mEnvelopeFollower.prepare (sampleRate);
    for (auto& lfo : mLFOs)
        lfo.prepareToPlay (sampleRate, maxBlockSize);
    for (auto& osc : mFMOscillators)
        osc.prepareToPlay (sampleRate, maxBlockSize);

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

void QXVOrbitone::setTimeInSamples (double position, bool includeOscillators) noexcept
{
    const auto rate = (double) mSampleRate;
    for (auto& lfo : mLFOs)
    {
        const auto v = cyclesAt (position, rate / lfo.mRate);
        const auto whole = std::floor (v);
        if (lfo.mMode == QXVMorphingLFO::FREE_RUNNING)
            lfo.mPhase = std::clamp (v - whole, 0.0, 0.9999999999999998);
        else
            lfo.mPhase = (v != 0.0 && v == whole) ? 1.0 : v - whole;
    }

    if (! includeOscillators)
        return;

    for (auto& osc : mFMOscillators)
        osc.mPhase = wrappedCycles (cyclesAt (position, (double) osc.mSampleRate / (double) osc.mFrequency));

    for (size_t c = 0; c < 2; ++c)
        mShifter.mPhase[c] = (float) cyclesAt (position, (double) mShifter.mSampleRate / (double) mShifter.mFrequency[c]);

    for (auto& carrier : mAmpModulator.mOscillators)
        carrier.mPhase = wrappedCycles (cyclesAt (position, (double) carrier.mSampleRate / (double) carrier.mFrequency)
                                        + (double) mAmpModulator.mStartPhase);
}
