#pragma once

#include "QXVLanes.h"

#include <cmath>

// The per-sample rules of the shifter core's sound, each written once. The reference step of each
// block, its staged runs (a lane per channel or section) and the run solvers' tables (in double
// precision) all call these, so a rule changes in one place, and its roundings stay the same in
// every path because the expression is the same.
//
// Each rule works on a scalar (float or double) or on a vector of QXVLanes alike; results come out
// through references (a vector crosses no call). The build fuses no multiply with an add
// (-ffp-contract=off), so every path rounds each product and each sum as written.
namespace QXVSampleRules
{
// Shifts between 0 Hz and this cross-fade from the anti-fold stage's high-passed input to its plain
// input, so a shift through 0 Hz never switches the high-pass in or out at once.
constexpr float ANTI_FOLD_FADE_HZ = 10.0f;

// A value the next stage can take: a non-finite one becomes 0.
QXV_DSP_INLINE float finiteOrZero (float v) noexcept
{
    return std::isfinite (v) ? v : 0.0f;
}

// Soft sync: the shift frequency takes the sign of its polarity source (a negative zero counts as
// negative), the side-chain sample where the side-chain is the FM source, else the input sample.
QXV_DSP_INLINE float softSynced (float frequency, bool sidechainSource, float input, float sidechain) noexcept
{
    return std::copysign (frequency, sidechainSource ? sidechain : input);
}

// The anti-fold stage's cross-fade position for a shift frequency: at or below 0 the high-passed
// input alone, at or above 1 the plain input alone.
QXV_DSP_INLINE float antiFoldFade (float frequency) noexcept
{
    return finiteOrZero (frequency) / ANTI_FOLD_FADE_HZ;
}

// Whether the cross-fade at that position hears the high-passed input at all.
QXV_DSP_INLINE bool antiFoldHearsHighPass (float fade) noexcept
{
    return ! (fade >= 1.0f);
}

// The anti-fold stage's output from its plain and its high-passed input.
QXV_DSP_INLINE float antiFoldMix (float input, float highPassed, float fade) noexcept
{
    return fade <= 0.0f ? highPassed : (fade >= 1.0f ? input : highPassed * (1.0f - fade) + input * fade);
}

// The state-variable section's warped gain g: an approximation of tan (pi * wd / 2) for
// wd = 2 * cutoff / sampleRate, the cutoff held between low and ceiling.
template <typename T>
QXV_DSP_INLINE void sectionGainOfCutoff (const T& cutoff, const T& low, const T& ceiling, const T& rate, T& g) noexcept
{
    typedef typename QXVLanes::ElementOf<T>::type E;
    T upper, clamped;
    QXVLanes::select (upper, ceiling < cutoff, ceiling, cutoff);
    QXVLanes::select (clamped, cutoff < low, low, upper);
    const T doubled = E (2) * clamped;
    const T wd = doubled / rate;
    const T squared = wd * wd;
    const T u = E (1) - squared;
    const T pole = E (1.2736578f) / u;
    const T rising = pole + E (0.31583527f);
    const T falling = E (0.0187108f) * u;
    const T shape = rising - falling;
    g = wd * shape;
}

// The section's normaliser h = 1 / (g² + g·R2 + 1), R2 = 1/Q.
template <typename T>
QXV_DSP_INLINE void sectionNormaliser (const T& g, const T& r2, T& h) noexcept
{
    typedef typename QXVLanes::ElementOf<T>::type E;
    const T squared = g * g;
    const T damped = g * r2;
    const T sum = squared + damped;
    const T denominator = sum + E (1);
    h = E (1) / denominator;
}

// One step of a state-variable section in topology-preserving form from its states s1, s2: the
// high-, band- and low-pass outputs and the next states n1, n2. The states' part is formed before
// the input arrives, so a cascade of sections waits for one multiply-add per section on its input.
template <typename T>
QXV_DSP_INLINE void sectionStep (const T& g, const T& r2, const T& h, const T& x, const T& s1, const T& s2, T& hp, T& bp, T& lp, T& n1,
                                 T& n2) noexcept
{
    const T stateTerm = ((g + r2) * s1 + s2) * h;
    hp = x * h - stateTerm;
    const T v1 = g * hp;
    bp = s1 + v1;
    n1 = v1 + bp;
    const T v2 = g * bp;
    lp = s2 + v2;
    n2 = v2 + lp;
}

// One step of a biquad in transposed direct form II from its states s1, s2: the output y and the
// next states n1, n2. Coefficients C may be scalars beside vector samples.
template <typename C, typename T>
QXV_DSP_INLINE void biquadStep (const C& b0, const C& b1, const C& b2, const C& a1, const C& a2, const T& x, const T& s1, const T& s2, T& y, T& n1,
                                T& n2) noexcept
{
    y = b0 * x + s1;
    n1 = b1 * x + s2 - a1 * y;
    n2 = b2 * x - a2 * y;
}

// The frequency shifter's output: its Hilbert pair (path A, path B) turned by an angle given by its
// sine and cosine.
template <typename T>
QXV_DSP_INLINE T rotated (const T& a, const T& b, const T& sine, const T& cosine) noexcept
{
    return cosine * b - sine * a;
}
} // namespace QXVSampleRules
