/*
 * Prepares both per-channel carrier oscillators and puts them back at the shared start phase.
 */
#include "QXVAmpModulator.h"

void QXVAmpModulator::prepareToPlay (float sampleRate, float maxBlockSize)
{
    QXVDSPBase<4>::prepareToPlay (sampleRate, maxBlockSize);
    for (auto& osc : mOscillators)
        osc.prepareToPlay (sampleRate, maxBlockSize);
    restartCarriers();
}

void QXVAmpModulator::restartCarriers() noexcept
{
    const auto startPhase = QXVOptimizedSineOsc::wrapPhase (mStartPhase);
    for (size_t c = 0; c < mOscillators.size(); ++c)
    {
        auto& osc = mOscillators[c];
        osc.mPhase = startPhase;
        // The value includes each channel's phase offset and is read without advancing the
        // oscillator.
        mCarrier[c] = osc.valueAt (startPhase + osc.mPhaseOffset);
    }
}
