#pragma once

#include "QXVDSPInline.h"

// One parameter ramp of a DSP block: glides linearly or multiplicatively to a new target over a fixed
// number of samples. The owning block chooses the kind once, in its constructor.
// Audio thread: every operation but resetRamp is allocation- and lock-free and runs per sample.
class QXVSmoothedValue
{
public:
    struct Ramp
    {
        float current = 0.0f;
        float target = 0.0f;
        int countdown = 0;
        float step = 0.0f;
        int stepsToTarget = 0;
    };

    explicit QXVSmoothedValue (bool isMultiplicative = false) noexcept;

    // For the owning block's constructor only.
    void setMultiplicative (bool isMultiplicative) noexcept { mIsMultiplicative = isMultiplicative; }
    bool isMultiplicative() const noexcept { return mIsMultiplicative; }

    // Starts a ramp to newValue; non-finite values are ignored so they never lodge in a block's state.
    void setTargetValue (float newValue) noexcept;

    // Next value of the ramp; the target once the ramp has ended.
    QXV_DSP_INLINE float advance() noexcept { return advanceRamp (_active(), mIsMultiplicative); }

    // advance on a copy of the active ramp (getActiveRamp, isMultiplicative), for owners that step
    // a ramp held in a local variable over a run and store it back afterwards.
    static QXV_DSP_INLINE float advanceRamp (Ramp& r, bool isMultiplicative) noexcept
    {
        if (r.countdown <= 0)
            return r.target;

        --r.countdown;
        if (r.countdown == 0)
            r.current = r.target;
        else if (isMultiplicative)
            r.current *= r.step;
        else
            r.current += r.step;

        return r.current;
    }

    // Sets current value and target at once and ends any ramp; non-finite values are ignored.
    void jump (float v) noexcept;

    // Sets the ramp length of both ramps and snaps them to their targets.
    void resetRamp (double sampleRate, double seconds) noexcept;

    // After preparation the block's first target is taken at once instead of ramping from the prepared
    // value (otherwise a gain prepared at 1.0 would sweep down from full level on every activation).
    // Only setTargetValue consumes this: a block may still jump its ramps to its own defaults.
    void takeNextTargetAtOnce() noexcept { mTakeNextTargetAtOnce = true; }
    bool takesNextTargetAtOnce() const noexcept { return mTakeNextTargetAtOnce; }

    bool isRamping() const noexcept { return _active().countdown > 0; }
    float getCurrentValue() const noexcept { return _active().current; }
    float getTargetValue() const noexcept { return _active().target; }
    int getCountdown() const noexcept { return _active().countdown; }
    int getStepsToTarget() const noexcept { return _active().stepsToTarget; }

    // The ramp advance() steps, for owners that step several ramps side by side (exactly as advance).
    Ramp& getActiveRamp() noexcept { return _active(); }
    const Ramp& getLinearRamp() const noexcept { return mLinear; }
    const Ramp& getMultiplicativeRamp() const noexcept { return mMultiplicative; }

    // The equality rule that decides whether a new target restarts the ramp.
    static bool targetsEqual (float a, float b) noexcept;

private:
    Ramp& _active() noexcept { return mIsMultiplicative ? mMultiplicative : mLinear; }
    const Ramp& _active() const noexcept { return mIsMultiplicative ? mMultiplicative : mLinear; }

    bool mIsMultiplicative = false;
    bool mTakeNextTargetAtOnce = false;
    Ramp mLinear;
    Ramp mMultiplicative { 1.0f, 1.0f, 0, 0.0f, 0 };
};
