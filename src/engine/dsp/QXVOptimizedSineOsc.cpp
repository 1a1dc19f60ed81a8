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

namespace
{
// Larger increments cross a binade's edge every few steps: stepping is as quick.
constexpr float LARGEST_JUMPED_INCREMENT = 1.0f / 16.0f;

// How many of the next (at most maxSteps) steps of phase = wrapPhase (phase + increment) each add
// the same `step` exactly, so they can be taken at once; 0 where the next step must be taken alone.
// Within the phase's binade [low, 2 low) the floats are the multiples of a unit, the phase among
// them: a step whose sum lands more than half a unit inside the binade rounds to the phase plus the
// increment rounded to a whole number of units, unless the increment lies halfway between two
// (then the rounding goes to even, which depends on the phase). A phase plus any number of such
// steps that stays in the binade is a float, and so is each product on the way (fewer than 2^23
// units): single precision works them out exactly.
int stepsWithinBinade (float phase, float increment, int maxSteps, float& step) noexcept
{
    const auto biasedExponent = (int) QXVDSPBase<0>::signAndExponentBits (phase);
    // A normal phase in 0..1 (sign bit clear, exponent below 1's) whose unit is normal too.
    if (! (biasedExponent > 23 && biasedExponent < 127))
        return 0;

    const auto powerOfTwo = [] (int biased) {
        const auto b = (std::uint32_t) biased << 23;
        float f;
        std::memcpy (&f, &b, sizeof f);
        return f;
    };
    const float low = powerOfTwo (biasedExponent);
    const float unit = powerOfTwo (biasedExponent - 23);
    // Exact: both are floats of the binade or the one next to it.
    step = (phase + increment) - phase;
    // Exact too (the increment is far smaller than the phase's binade, see LARGEST_JUMPED_INCREMENT).
    if (! ((double) std::abs ((double) increment - (double) step) < 0.5 * (double) unit))
        return 0;
    if (step == 0.0f)
        return maxSteps;
    // Steps whose results stay at least a unit inside the binade (and at most MAX_PHASE, where
    // wrapPhase would clamp them); a result there is a multiple of the unit, as the step is.
    const float top = std::min (2.0f * low - unit, QXVOscDefines::MAX_PHASE);
    const float room = step > 0.0f ? top - phase : phase - (low + unit);
    return (int) std::min ((float) maxSteps, room / std::abs (step));
}
} // namespace

float QXVOptimizedSineOsc::advancedPhase (float phase, float increment, int numSteps) noexcept
{
    // A zero increment settles after one step: wrapPhase keeps its own results.
    if (increment == 0.0f)
        return numSteps > 0 ? QXVSampleRules::oscillatorPhaseStep (phase, increment) : phase;
    const bool jumps = std::abs (increment) <= LARGEST_JUMPED_INCREMENT;
    while (numSteps > 0)
    {
        float step = 0.0f;
        const int steps = jumps ? stepsWithinBinade (phase, increment, numSteps, step) : 0;
        if (steps > 0)
        {
            phase = phase + (float) steps * step;
            numSteps -= steps;
            continue;
        }
        phase = QXVSampleRules::oscillatorPhaseStep (phase, increment);
        --numSteps;
    }
    return phase;
}

void QXVOptimizedSineOsc::steppedPhases (float first, float increment, float* phases, int numPhases) noexcept
{
    if (numPhases <= 0)
        return;
    phases[0] = first;
    if (increment == 0.0f)
    {
        // Settled after one step (wrapPhase keeps its own results).
        if (numPhases > 1)
            std::fill (phases + 1, phases + numPhases, QXVSampleRules::oscillatorPhaseStep (first, increment));
        return;
    }
    const bool jumps = std::abs (increment) <= LARGEST_JUMPED_INCREMENT;
    for (int k = 0; k + 1 < numPhases;)
    {
        float step = 0.0f;
        const int steps = jumps ? stepsWithinBinade (phases[k], increment, numPhases - 1 - k, step) : 0;
        if (steps > 0)
        {
            const float base = phases[k];
            for (int j = 1; j <= steps; ++j)
                phases[k + j] = base + (float) j * step;
            k += steps;
            continue;
        }
        phases[k + 1] = QXVSampleRules::oscillatorPhaseStep (phases[k], increment);
        ++k;
    }
}
