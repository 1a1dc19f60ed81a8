#pragma once

#include "QXVDSPBase.h"
#include "QXVLanes.h"

#include <cfloat>
#include <cmath>

// The per-sample rules of the shifter core's sound, each written once. The reference step of each
// block, its staged runs (a lane per channel or section) and the run solvers' tables (in double
// precision) all call these, so a rule changes in one place, and its roundings stay the same in
// every path because the expression is the same.
//
// A rule written as a template works on a scalar (float or double) or on a vector of QXVLanes
// alike; results come out through references (a vector crosses no call). The build fuses no multiply with an add
// (-ffp-contract=off), so every path rounds each product and each sum as written.
namespace QXVSampleRules
{
// Shifts between 0 Hz and this cross-fade from the anti-fold stage's high-passed input to its plain
// input, so a shift through 0 Hz never switches the high-pass in or out at once.
constexpr float ANTI_FOLD_FADE_HZ = 10.0f;

// The largest phase a wrap gives, the float two below 1: a phase never reaches a whole cycle.
constexpr float MAX_PHASE = 0.99999988f;

// A value the next stage can take: a non-finite one becomes 0.
QXV_DSP_INLINE float finiteOrZero (float v) noexcept
{
    return std::isfinite (v) ? v : 0.0f;
}

// A phase in cycles wrapped into one cycle, 0..MAX_PHASE, as every phase accumulator wraps it: a
// value too large to carry a fraction, or not finite, gives 0. Lanes mostly lie within the cycle
// already; only when one does not are they wrapped one by one.
template <typename T>
QXV_DSP_INLINE void wrappedPhase (const T& phase, T& wrapped) noexcept
{
    typedef typename QXVLanes::ElementOf<T>::type E;
    T p = phase;
    if constexpr (QXVLanes::IsVector<T>::value)
    {
        if (QXV_UNLIKELY (! QXVLanes::all ((p >= E (0)) & (p < E (1)))))
            for (int k = 0; k < (int) (sizeof (T) / sizeof (E)); ++k)
                p[k] = QXVDSPBase<0>::fractionalPart (p[k]);
    }
    else
    {
        p = QXVDSPBase<0>::fractionalPart (p);
    }
    T maxPhase;
    QXVLanes::fill (maxPhase, MAX_PHASE);
    QXVLanes::select (wrapped, p > maxPhase, maxPhase, p);
}

// One step of an oscillator's phase (the FM oscillators' and the carriers'): the sum wrapped. Within
// the cycle the wrap gives the sum itself, so a chain of steps waits for the addition alone.
QXV_DSP_INLINE float oscillatorPhaseStep (float phase, float increment) noexcept
{
    const auto sum = phase + increment;
    if (QXV_LIKELY (sum >= 0.0f && sum <= MAX_PHASE))
        return sum;
    float wrapped;
    wrappedPhase (sum, wrapped);
    return wrapped;
}

// The frequency shifter's phase increment per sample for its shift frequency (a non-finite one
// stands still).
template <typename T>
QXV_DSP_INLINE void shiftPhaseIncrement (const T& frequency, const T& rate, T& increment) noexcept
{
    T finite;
    if constexpr (QXVLanes::IsVector<T>::value)
        QXVLanes::select (finite, QXVLanes::magnitude (frequency) <= FLT_MAX, frequency, T {}); // NaN fails too
    else
        finite = finiteOrZero (frequency);
    increment = finite / rate;
}

// One step of the frequency shifter's phase accumulator: the sample turns by the stored phase
// wrapped (a timeline jump may have placed it anywhere), and the stored phase moves on from there
// by the increment, unwrapped until the next step. The turns of a run therefore follow the
// oscillator's step, oscillatorPhaseStep, from the first turn on.
template <typename T>
QXV_DSP_INLINE void shiftPhaseStep (const T& stored, const T& increment, T& turn, T& next) noexcept
{
    wrappedPhase (stored, turn);
    next = turn + increment;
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

// One second-order all-pass section of the Hilbert pair, (z^-2 - c) / (1 - c z^-2): from its input
// x and its output of two samples before, w2, the section's result y and its new output w. The
// coefficient may be a scalar beside vector samples.
template <typename C, typename T>
QXV_DSP_INLINE void allPassSection (const C& c, const T& x, const T& w2, T& y, T& w) noexcept
{
    y = w2 - c * x;
    w = x + c * y;
}

// The FM signal's input from its source: the source value times the FM amount and the channel's
// gain (-1 for an inverted channel).
QXV_DSP_INLINE float fmSignalInput (float amount, float channelGain, float source) noexcept
{
    return amount * channelGain * source;
}

// The FM signal before its filter: half the sum of the last signal and this sample's input. Single
// precision when stepped, double in the run solver's tables.
template <typename T>
QXV_DSP_INLINE T fmHalfSum (const T& last, const T& input) noexcept
{
    return T (0.5) * (last + input);
}

// The frequency shifter's output: its Hilbert pair (path A, path B) turned by an angle given by its
// sine and cosine.
template <typename T>
QXV_DSP_INLINE T rotated (const T& a, const T& b, const T& sine, const T& cosine) noexcept
{
    return cosine * b - sine * a;
}
} // namespace QXVSampleRules
