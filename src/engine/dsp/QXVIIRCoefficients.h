#pragma once

#include "QXVFilterMode.h"

// One biquad coefficient set in double precision:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). A fresh set is the identity.
struct QXVIIRCoefficients
{
    double a1 = 0.0;
    double a2 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double b0 = 1.0;
    int order = 2;

    // gain is a linear amplitude factor (peak and shelf modes only). A mode outside the
    // enumeration leaves the set unchanged.
    void setCoefficients (QXVFilterMode mode, double sampleRate, double frequency, double q, double gain) noexcept;

    // Rational approximations used instead of library trigonometry, so coefficient updates
    // while a parameter ramps stay cheap. Accurate well beyond single precision below pi/2.
    static double _tanApprox (double x) noexcept;
    static double _sinApprox (double x) noexcept;
    static double _cosApprox (double x) noexcept;

    bool operator== (const QXVIIRCoefficients& other) const noexcept
    {
        return a1 == other.a1 && a2 == other.a2 && b0 == other.b0 && b1 == other.b1 && b2 == other.b2 && order == other.order;
    }
    bool operator!= (const QXVIIRCoefficients& other) const noexcept { return ! operator== (other); }
};
