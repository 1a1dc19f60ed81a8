#pragma once

#include <juce_core/juce_core.h>

// Logarithmic frequency curve of exponent k (base B = 10^k), for unipolar ranges and for ranges
// symmetric about 0 Hz. Installed as a range's custom conversion functions; arithmetic in float.
class QXVParameterCustomCurve_Hz
{
public:
    using RemapFunction = juce::NormalisableRange<double>::ValueRemapFunction;

    explicit QXVParameterCustomCurve_Hz (float exponent) : mExponent (exponent) {}

    RemapFunction to0to1() const;
    RemapFunction from0to1() const;

    static float toNormalised (float start, float end, float value, float exponent);
    static float fromNormalised (float start, float end, float proportion, float exponent);

private:
    float mExponent;
};
