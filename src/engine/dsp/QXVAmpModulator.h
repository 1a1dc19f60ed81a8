#pragma once

#include "QXVDSPBase.h"
#include "QXVOptimizedSineOsc.h"

#include <array>

// Ring modulation (bipolar carrier: both sidebands, no carrier) and amplitude modulation (unipolar
// carrier: carrier plus half-level sidebands), one table carrier per channel. The shifter core writes
// each carrier's frequency and phase offset every sample before processStereo.
class QXVAmpModulator : public QXVDSPBase<4>
{
public:
    void prepareToPlay (float sampleRate, float maxBlockSize) override;

    // Both carriers back to the start phase; the carrier values are recomputed there without advancing.
    void restartCarriers() noexcept;

    // Audio thread, per sample: no allocation, no lock.
    QXV_DSP_INLINE void processStereo (float& left, float& right) noexcept
    {
        mCarrier[0] = mOscillators[0].processSample();
        mCarrier[1] = mOscillators[1].processSample();
        left = sanitize (left);
        right = sanitize (right);

        if (mRingMode)
        {
            left *= mCarrier[0];
            right *= mCarrier[1];
        }
        else
        {
            left *= 0.5f * mCarrier[0] + 0.5f;
            right *= 0.5f * mCarrier[1] + 0.5f;
        }
    }

    std::array<QXVOptimizedSineOsc, 2> mOscillators;
    bool mRingMode = false;
    float mStartPhase = 0.25f; // the carrier starts at its peak
    std::array<float, 2> mCarrier { { 0.0f, 0.0f } };
};
