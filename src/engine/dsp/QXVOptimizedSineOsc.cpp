#include "QXVOptimizedSineOsc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

void QXVOptimizedSineOsc::prepareToPlay (float sampleRate, float maxBlockSize)
{
    // The phase is the owner's: a prepare keeps the oscillator where it was.
    QXVDSPBase<0>::prepareToPlay (sampleRate, maxBlockSize);
}

float QXVOptimizedSineOsc::advancedPhase (float phase, float increment, int numSteps) noexcept
{
    // Larger increments cross an edge every few steps: stepping is as quick.
    constexpr float largestJumpedIncrement = 1.0f / 16.0f;
    // A zero increment settles after one step: wrapPhase keeps its own results.
    if (increment == 0.0f)
        return numSteps > 0 ? wrapPhase (phase + increment) : phase;
    if (! (std::abs (increment) <= largestJumpedIncrement))
    {
        for (int i = 0; i < numSteps; ++i)
            phase = wrapPhase (phase + increment);
        return phase;
    }

    while (numSteps > 0)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &phase, sizeof bits);
        const auto biasedExponent = (int) (bits >> 23);
        // A normal phase in 0..1 (sign bit clear, exponent below 1's) whose unit is normal too.
        if (biasedExponent > 23 && biasedExponent < 127)
        {
            // The phase's binade [low, 2 low) holds the multiples of unit; the phase is one of them.
            const auto powerOfTwo = [] (int biased) {
                const auto b = (std::uint32_t) biased << 23;
                float f;
                std::memcpy (&f, &b, sizeof f);
                return (double) f;
            };
            const double low = powerOfTwo (biasedExponent);
            const double unit = powerOfTwo (biasedExponent - 23);
            // The step rounding makes of the increment here; every step from a multiple of unit
            // whose sum lands more than half a unit inside the binade adds it exactly, unless the
            // increment lies halfway between two multiples (then the rounding goes to even).
            const double step = (double) (phase + increment) - (double) phase;
            const double units = step / unit;
            const bool sameEveryStep = std::abs ((double) increment - step) < 0.5 * unit && units == (double) (std::int64_t) units;
            if (sameEveryStep && step == 0.0)
                return phase;
            if (sameEveryStep)
            {
                // Steps whose results stay at least a unit inside the binade (and at most
                // MAX_PHASE, where wrapPhase would clamp them).
                const double top = std::min (2.0 * low - unit, (double) QXVOscDefines::MAX_PHASE);
                const double room = step > 0.0 ? top - (double) phase : (double) phase - (low + unit);
                const auto steps = (int) std::min ((double) numSteps, room / std::abs (step));
                if (steps > 0)
                {
                    phase = (float) ((double) phase + (double) steps * step);
                    numSteps -= steps;
                    continue;
                }
            }
        }
        phase = wrapPhase (phase + increment);
        --numSteps;
    }
    return phase;
}
