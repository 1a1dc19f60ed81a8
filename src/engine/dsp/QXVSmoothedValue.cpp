/*
 * Implements the setting side of a parameter ramp: setTargetValue works out a per-sample step
 * (added for linear ramps, multiplied for multiplicative ones) and a countdown on the active ramp,
 * which advance then consumes. jump and resetRamp end a ramp at once. Non-finite input is dropped,
 * and any glide that cannot be formed falls back to jump.
 */
#include "QXVSmoothedValue.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

QXVSmoothedValue::QXVSmoothedValue (bool isMultiplicative) noexcept : mIsMultiplicative (isMultiplicative) {}

bool QXVSmoothedValue::targetsEqual (float a, float b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;

    const auto diff = std::abs (a - b);
    // Close enough to count as the same target: e.g. 1.0f and the next float up differ by exactly
    // FLT_EPSILON, so they compare equal.
    return diff <= FLT_MIN || diff <= FLT_EPSILON * std::fmax (std::abs (a), std::abs (b));
}

void QXVSmoothedValue::setTargetValue (float newValue) noexcept
{
    if (! std::isfinite (newValue))
        return;

    if (mTakeNextTargetAtOnce)
    {
        mTakeNextTargetAtOnce = false;
        jump (newValue);
        return;
    }

    auto& r = _active();
    if (targetsEqual (newValue, r.target))
        return;

    // No ramp length has been set (or it was set to zero), so targets are taken at once.
    if (r.stepsToTarget <= 0)
    {
        jump (newValue);
        return;
    }

    if (mIsMultiplicative)
    {
        // A logarithmic glide is only defined between two values of the same, non-zero sign.
        const auto step = std::exp ((std::log (std::abs (newValue)) - std::log (std::abs (r.current))) / (float) r.stepsToTarget);
        // E.g. a current value of 0 makes the log -inf and the step non-finite; the sign test also
        // catches 0 and a crossing of zero.
        if (! std::isfinite (step) || newValue * r.current <= 0.0f)
        {
            jump (newValue);
            return;
        }
        r.step = step;
    }
    else
    {
        // E.g. from 0 to 1 over 100 steps gives 0.01; advance puts the exact target on the last
        // step, so rounding in the sum never shows.
        r.step = (newValue - r.current) / (float) r.stepsToTarget;
    }

    r.target = newValue;
    r.countdown = r.stepsToTarget;
}

void QXVSmoothedValue::jump (float v) noexcept
{
    if (! std::isfinite (v))
        return;

    auto& r = _active();
    r.current = v;
    r.target = v;
    r.countdown = 0;
}

void QXVSmoothedValue::resetRamp (double sampleRate, double seconds) noexcept
{
    const auto steps = std::floor (seconds * sampleRate);
    // E.g. 0.01 s at 48000 Hz gives 480 steps; NaN, zero or negative lengths give 0, and huge ones
    // are capped at INT_MAX.
    const int stepsToTarget = std::isfinite (steps) && steps > 0.0 ? (int) std::fmin (steps, 2147483647.0) : 0;

    // Both ramps are reset so the length holds whichever kind is active.
    for (auto* r : { &mLinear, &mMultiplicative })
    {
        r->stepsToTarget = stepsToTarget;
        r->current = r->target;
        r->countdown = 0;
    }
}
