/*
 * Converts frequencies to and from a 0..1 proportion along a base-10 logarithmic curve, and wraps
 * that conversion in the two remap functions a JUCE NormalisableRange calls. Ranges starting at or
 * above 0 use one curve over the whole span; ranges straddling 0 split at proportion 0.5 into two
 * mirrored curves, each reaching out to its own end.
 */
#include "QXVParameterCustomCurve_Hz.h"

#include <cmath>

namespace
{
float baseOf (float exponent)
{
    // Exactly 1000 for k = 3 and 100 for k = 2.
    return (float) std::pow (10.0, (double) exponent);
}
} // namespace

float QXVParameterCustomCurve_Hz::toNormalised (float start, float end, float value, float exponent)
{
    const float base = baseOf (exponent);

    // Straddling 0: for -5000..5000 with k = 2, 5000 gives 0.5 + 0.5 * log10(100) / 2 = 1, 0 gives
    // 0.5 and -5000 gives 0; dividing by the negative start keeps value / start positive on that
    // side.
    if (start < 0.0f && end > 0.0f)
    {
        if (value >= 0.0f)
            return 0.5f + 0.5f * std::log10 (value / end * (base - 1.0f) + 1.0f) / exponent;
        return 0.5f - 0.5f * std::log10 (value / start * (base - 1.0f) + 1.0f) / exponent;
    }
    if (start >= 0.0f)
        return std::log10 ((value - start) / (end - start) * (base - 1.0f) + 1.0f) / exponent;
    return 0.0f;
}

float QXVParameterCustomCurve_Hz::fromNormalised (float start, float end, float proportion, float exponent)
{
    const float base = baseOf (exponent);

    if (start < 0.0f && end > 0.0f)
    {
        if (proportion > 0.5f)
            return end * (std::pow (base, 2.0f * proportion - 1.0f) - 1.0f) / (base - 1.0f);
        return start * (std::pow (base, 1.0f - 2.0f * proportion) - 1.0f) / (base - 1.0f);
    }
    if (start >= 0.0f)
        return start + (end - start) * (std::pow (base, proportion) - 1.0f) / (base - 1.0f);
    return 0.0f;
}

QXVParameterCustomCurve_Hz::RemapFunction QXVParameterCustomCurve_Hz::to0to1() const
{
    // Limited on both sides so that the range never sees a value outside 0..1.
    return [k = mExponent] (double start, double end, double value) {
        const auto limited = juce::jlimit (start, end, value);
        return juce::jlimit (0.0, 1.0, (double) toNormalised ((float) start, (float) end, (float) limited, k));
    };
}

QXVParameterCustomCurve_Hz::RemapFunction QXVParameterCustomCurve_Hz::from0to1() const
{
    return [k = mExponent] (double start, double end, double proportion) {
        // The ends and the proportion pass through float, so results carry float precision
        // although the range works in double.
        return (double) fromNormalised ((float) start, (float) end, (float) proportion, k);
    };
}
