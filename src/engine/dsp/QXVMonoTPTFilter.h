#pragma once

#include "QXVDSPBase.h"
#include "QXVFilterMode.h"
#include "QXVSampleRules.h"

#include <array>
#include <cmath>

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

    // The coefficients the next sample is filtered with, worked out first where an update is due
    // (as processSampleUnchecked does): owners that run the step themselves take them sample by sample.
    QXV_DSP_INLINE const Coefficients& coefficientsForNextSample() noexcept
    {
        if (mNeedsUpdate)
            _updateCoefficients();
        return mCoefficients;
    }

    // What coefficientsForNextSample gives over the next numSamples samples of eight filters, worked
    // out for the eight side by side (the same operations in the same order, so the same values):
    // sample j of filter k goes to row j + rowOffsets[k], lane k, of g, h and r2 (rows of eight).
    // Every row up to numSamples + the largest offset is written whole: a lane's rows before its
    // first sample hold the coefficients it had, those after its last sample its last ones.
    static void coefficientsForRun (QXVMonoTPTFilter* filters, const int* rowOffsets, int numSamples, std::array<float, 8>* g,
                                    std::array<float, 8>* h, std::array<float, 8>* r2) noexcept;

    // The warped gains of a run of eight sections in two groups of four (a channel's cascade) whose
    // sections share their cutoff ramp and keep their Q, as their cascade is skewed (section k of a
    // group on sample t - k at step t): a group's gains are the same sample by sample, only shifted
    // by a step from section to section, so they are worked out once per group and sample.
    struct SharedRunGains
    {
        static constexpr int MAX_SAMPLES = 64;
        static constexpr int MAX_SKEW = 3;
        // gains[c][MAX_SKEW + j]: group c's gain at sample j, for the first updates[c] samples (those
        // with an update); 0 around them.
        std::array<std::array<float, MAX_SKEW + MAX_SAMPLES + 8>, 2> gains;
        std::array<int, 2> updates;
    };

    // The gains of the next numSamples samples of the eight filters where they form two such groups,
    // stepping their ramps and update flags as coefficientsForNextSample would; each filter's g and
    // h are left to the caller, who works out h from g and R2 at each update (as
    // _updateCoefficients does) and stores the last ones. False (nothing changed) otherwise.
    static bool sharedGainsForRun (QXVMonoTPTFilter* filters, int numSamples, SharedRunGains& gains) noexcept;

    // The filter step without the input and output checks, for owners that keep their input finite
    // and bounded and check their own output (the frequency shifter's anti-fold stage).
    QXV_DSP_INLINE float processSampleUnchecked (float x) noexcept
    {
        coefficientsForNextSample();

        const float r2 = mCoefficients.R2;
        float hp, bp, lp, n1, n2;
        QXVSampleRules::sectionStep (mCoefficients.g, r2, mCoefficients.h, x, mS1, mS2, hp, bp, lp, n1, n2);
        mS1 = n1;
        mS2 = n2;
        // Decaying integrators would reach denormal numbers where the owner has not turned them off;
        // -300 dB is inaudible and well above that range. Both go together, so the guard never
        // disturbs the other integrator's decay.
        if (std::abs (mS1) + std::abs (mS2) < DENORMAL_GUARD)
            reset();

        switch (mCoefficients.mode)
        {
            case HighPass: return hp;
            case LowPass: return lp;
            case BandPassPeakQ: return bp;
            case Notch: return x - r2 * bp;
            case AllPass: return x - 2.0f * r2 * bp;
            default: return 0.0f;
        }
    }

    static constexpr float DENORMAL_GUARD = 1.0e-15f;

    int mMode = LowPass;
    Coefficients mCoefficients;
    float mS1 = 0.0f;
    float mS2 = 0.0f;
    bool mNeedsUpdate = true;

private:
    // The cutoff and Q the coefficients were last worked out from.
    float mUpdatedCutoff = -1.0f;
    float mUpdatedQ = -1.0f;

    void _updateCoefficients() noexcept;
};
