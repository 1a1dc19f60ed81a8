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
    QXV_DSP_INLINE float advance() noexcept
    {
        auto& r = _active();
        if (r.countdown <= 0)
            return r.target;

        --r.countdown;
        if (r.countdown == 0)
            r.current = r.target;
        else if (mIsMultiplicative)
            r.current *= r.step;
        else
            r.current += r.step;

        return r.current;
    }

    // A ramp's next n values, as n calls of advance give them: the steps while it moves, then its
    // target. For owners that step a copy of the active ramp (getActiveRamp, isMultiplicative)
    // over a run, so it stays in registers through the loop, and store it back afterwards.
    static QXV_DSP_INLINE void advanceRun (Ramp& r, bool isMultiplicative, float* out, int n) noexcept
    {
        int i = 0;
        if (r.countdown > 0)
        {
            // The calls before the ramp's last step move it; the last one lands on the target.
            const int moving = n < r.countdown - 1 ? n : r.countdown - 1;
            if (isMultiplicative)
                for (; i < moving; ++i)
                    out[i] = r.current *= r.step;
            else
                for (; i < moving; ++i)
                    out[i] = r.current += r.step;
            r.countdown -= moving;
            if (i < n)
            {
                r.countdown = 0;
                r.current = r.target;
                out[i++] = r.target;
            }
        }
        for (; i < n; ++i)
            out[i] = r.target;
    }

    // Two ramps' next n values (advanceRun on each); where both glide additively through the whole
    // run, in one loop, so their chains run side by side.
    static QXV_DSP_INLINE void advanceRunPair (QXVSmoothedValue& first, QXVSmoothedValue& second, float* outFirst, float* outSecond, int n) noexcept
    {
        auto a = first.getActiveRamp(), b = second.getActiveRamp();
        const bool multiplicativeA = first.isMultiplicative(), multiplicativeB = second.isMultiplicative();
        if (a.countdown > n && b.countdown > n && ! multiplicativeA && ! multiplicativeB)
        {
            for (int i = 0; i < n; ++i)
            {
                outFirst[i] = a.current += a.step;
                outSecond[i] = b.current += b.step;
            }
            a.countdown -= n;
            b.countdown -= n;
        }
        else
        {
            advanceRun (a, multiplicativeA, outFirst, n);
            advanceRun (b, multiplicativeB, outSecond, n);
        }
        first.getActiveRamp() = a;
        second.getActiveRamp() = b;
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
