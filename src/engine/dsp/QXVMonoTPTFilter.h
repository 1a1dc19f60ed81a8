#pragma once

#include "QXVDSPBase.h"
#include "QXVFilterMode.h"

// A mono state-variable filter in topology-preserving (zero-delay feedback) form, single precision.
// Ramps: 0 cutoff in Hz (multiplicative), 1 Q. The owner sets mNeedsUpdate after changing the mode
// or a ramp.
class QXVMonoTPTFilter : public QXVDSPBase<2>
{
public:
    enum Ramp : std::size_t
    {
        CutoffRamp = 0,
        QRamp = 1
    };

    struct Coefficients
    {
        float g = 0.0f;
        float h = 0.0f;
        float R2 = 0.0f;
        int mode = LowPass;
    };

    QXVMonoTPTFilter();

    void prepareToPlay (float sampleRate, float maxBlockSize) override;

    // Sets mode, cutoff and Q by the owner's rule (ramping, or at once) and marks the update.
    void setParameters (int mode, float cutoff, float q, bool immediate) noexcept;

    void reset() noexcept
    {
        mS1 = 0.0f;
        mS2 = 0.0f;
    }

    // Audio thread: no allocation, no locks.
    float processSample (float input) noexcept;

    // tan (pi * wd / 2) as the filter computes it, for wd = 2 * cutoff / sampleRate.
    static float _warpedGain (float wd) noexcept;

    int mMode = LowPass;
    Coefficients mCoefficients;
    float mS1 = 0.0f;
    float mS2 = 0.0f;
    bool mNeedsUpdate = true;

private:
    void _updateCoefficients() noexcept;
};
