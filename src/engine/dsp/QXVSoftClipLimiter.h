#pragma once

#include "QXVDSPBase.h"
#include "QXVDynamicsLegacy.h"

// The two-mode output limiter: +0.5 dB into a peak limiter, a soft clip that never exceeds full
// scale, then -0.5 dB, so the sample peak stays at or below -0.5 dBFS. Mode 0 (or any other value)
// leaves the signal untouched.
class QXVSoftClipLimiter : public QXVDSPBase<0>
{
public:
    void prepareToPlay (float sampleRate, float maxBlockSize) override;

    // Once per block, before processBlock: stores the mode and sets the dynamics for it.
    void setMode (int mode) noexcept;

    // Audio thread: limits a stereo block in place.
    void processBlock (float* left, float* right, int numSamples) noexcept;

    // The soft clip of one sample for a mode (mode 2 shapes before clipping).
    static float _softClip (int mode, float x) noexcept;

    // Sample-peak ceiling of modes 1 and 2: the clip's bound of 1 after the -0.5 dB output trim.
    static constexpr float CEILING = 0.9440609f;

    int mMode = 2;
    QXVDynamicsLegacy mDynamics;
};
