#pragma once

#include "QXVDSPBase.h"

// A gain in dB with a linear dB ramp. Below mFadeStartDb the factor fades linearly to exactly 0 at
// mMinGainDb, so the bottom of the range is true silence.
class QXVGain : public QXVDSPBase<1>
{
public:
    void prepareToPlay (float sampleRate, float maxBlockSize) override;

    // Once per block, before processBlock: the owner's rule (ramping, or at once when immediate).
    void setGainDb (float gainDb, bool immediate = false) noexcept;

    // Advances the ramp one step and recomputes the factor.
    void _updateGain() noexcept;

    // Audio thread: applies the gain to a stereo block in place, per sample while the ramp runs,
    // otherwise one vector multiply per channel. Non-finite samples come out as 0.
    void processBlock (float* left, float* right, int numSamples) noexcept;

    // The factor for a dB value, including the fade to silence.
    float _gainForDb (float gainDb) const noexcept;

    static constexpr float UNITY_TOLERANCE_DB = 1.0e-4f;

    float mLastGainDb = 0.0f;
    float mLinearGain = 1.0f;
    float mMinGainDb = -60.0f;
    float mMaxGainDb = 12.0f;
    float mFadeStartDb = -48.0f;
    bool mIsRamping = false;
};
