#pragma once

// Vector operations on sample arrays. A thin layer so that DSP code names one set of
// calls whatever the platform provides underneath. Real-time safe: no call allocates.
class QXVVectorOps
{
public:
    static void clear (float* dest, int numSamples) noexcept;
    static void clear (double* dest, int numSamples) noexcept;
    static void fill (float* dest, float value, int numSamples) noexcept;

    static void copy (float* dest, const float* src, int numSamples) noexcept;
    static void copy (double* dest, const double* src, int numSamples) noexcept;
    static void copyWithMultiply (float* dest, const float* src, float gain, int numSamples) noexcept;

    static void add (float* dest, const float* src, int numSamples) noexcept;
    static void add (double* dest, const double* src, int numSamples) noexcept;
    static void add (float* dest, float value, int numSamples) noexcept;
    static void addWithMultiply (float* dest, const float* src, float gain, int numSamples) noexcept;
    static void subtract (float* dest, const float* src, int numSamples) noexcept;

    static void multiply (float* dest, const float* src, int numSamples) noexcept;
    static void multiply (float* dest, float gain, int numSamples) noexcept;
    static void negate (float* dest, const float* src, int numSamples) noexcept;
    static void clip (float* dest, const float* src, float low, float high, int numSamples) noexcept;

    // The largest magnitude; NaN counts as 0.
    static float findMaximumAbs (const float* src, int numSamples) noexcept;
    // Whether every sample is a zero of either sign (NaN is not silence).
    static bool isSilent (const float* src, int numSamples) noexcept;
};
