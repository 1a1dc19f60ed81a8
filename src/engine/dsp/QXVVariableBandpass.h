#pragma once

#include "QXVDSPBase.h"
#include "QXVMultiFilter.h"
#include "QXVPeakFollower.h"

#include <atomic>

// The feedback path's band-pass: a low-pass at the band's upper edge and a high-pass at its lower
// edge, set by a centre frequency and a width on a three-decade logarithmic scale.
class QXVVariableBandpass : public QXVDSPBase<0>
{
public:
    QXVVariableBandpass();

    void prepareToPlay (float sampleRate, float maxBlockSize) override;

    // Once per block (effect node). width 1 spans the whole scale, 0 puts both edges on the centre.
    void setBand (float centreHz, float width, bool immediate) noexcept;

    // Audio thread: the upper filter, then the lower one when it is active.
    QXV_DSP_INLINE void processSample (float& left, float& right) noexcept
    {
        mUpperFilter.processSample (left, right);
        if (mLowerFilterActive.load (std::memory_order_relaxed))
            mLowerFilter.processSample (left, right);
    }

    // Clears both filters' states.
    void reset() noexcept;

    // Position 0..1 of a frequency on the scale, and back.
    float _frequencyToPosition (float hz) const noexcept;
    float _positionToFrequency (float position) const noexcept;

    QXVMultiFilter<0, QXVIIRFilter> mUpperFilter;
    QXVMultiFilter<0, QXVIIRFilter> mLowerFilter;
    float mMinFrequency = 20.0f;
    float mMaxFrequency = 20000.0f;
    // Read by the filter display on the message thread, hence atomic.
    std::atomic<bool> mLowerFilterActive { true };
    QXVFilterMode mUpperMode = LowPass;
    QXVFilterMode mLowerMode = HighPass;
    QXVPeakFollower mEnvelopeFollower;
    // Set at construction; the filter display clears it (an exchange) once it has drawn the band.
    std::atomic<bool> mDisplayNeedsRefresh { true };
    // The prepared state as other threads see it: set once prepareToPlay has run.
    std::atomic<bool> mPreparedForDisplay { false };
};
