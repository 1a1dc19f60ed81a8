/*
 * Works out the LFO once per block: getNextSample advances a double phase by rate / sample rate
 * per sample, wraps it or holds it at the end by mode, picks a random-point slot from the offset
 * phase and evaluates either the snapped shape or a blend of two neighbouring shapes. The result
 * is scaled by depth, clamped to 0..1 and multiplied by a fade gain. Each shape reads the four
 * RandomPoints histories at mRandomIndex. shuffleRandom moves those histories on once per
 * free-running wrap. A parameter that is not finite falls back to a fixed value.
 */
#include "QXVMorphingLFO.h"

#include <algorithm>
#include <cmath>

namespace QXVMorphingLFODefines
{
constexpr float TWO_PI = 6.2831855f;
constexpr float PI = 3.1415927f;
constexpr float FIVE_PI_SQUARED = 49.348026f;
// Keeps a free-running phase below 1, so _wrap never reports the end of a cycle there.
constexpr float MAX_WRAPPED_PHASE = 0.9999999f;
constexpr double MAX_RUNNING_PHASE = 0.9999999999999998;
constexpr float FIRST_THIRD = 0.33333334f;
constexpr float SECOND_THIRD = 0.6666667f;
} // namespace QXVMorphingLFODefines

namespace
{
// Values of t outside 0..1 return an end value exactly, so a shape amount past either end gives
// that pure shape.
float blend (float from, float to, float t) noexcept
{
    if (t <= 0.0f)
        return from;
    if (t >= 1.0f)
        return to;
    return from * (1.0f - t) + to * t;
}

float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }
} // namespace

void QXVMorphingLFO::prepareToPlay (float sampleRate, float maxBlockSize)
{
    QXVDSPBase<0>::prepareToPlay (sampleRate, maxBlockSize);

    // Fills all twelve points, the previous ones included, so the random variants have drawn
    // values on their first cycle.
    for (int slot = 0; slot < RandomPoints::SIZE; ++slot)
        for (auto* points : { &mRandomA, &mRandomB, &mPreviousRandomA, &mPreviousRandomB })
            (*points)[slot] = mRandom.nextFloat();
}

void QXVMorphingLFO::shuffleRandom() noexcept
{
    // The previous histories must take the current newest values before the current ones are
    // pushed; the other order would lose them.
    mPreviousRandomA.push (mRandomA.newest());
    mPreviousRandomB.push (mRandomB.newest());
    mRandomA.push (mRandom.nextFloat());
    mRandomB.push (mRandom.nextFloat());
    mRandomChanged = true;
}

float QXVMorphingLFO::_fastSine (float t) noexcept
{
    using namespace QXVMorphingLFODefines;
    // Odd by mirroring. At t = pi/2, u = pi^2/4 ≈ 2.467, so 16u ≈ 39.48 over 49.348 - 9.87 ≈ 39.48
    // gives 1.
    if (t > 0.0f)
    {
        const auto u = (PI - t) * t;
        return 16.0f * u / (FIVE_PI_SQUARED - 4.0f * u);
    }
    const auto u = (t + PI) * -t;
    return -16.0f * u / (FIVE_PI_SQUARED - 4.0f * u);
}

float QXVMorphingLFO::_wrap (float phase) const noexcept
{
    if (! std::isfinite (phase))
        return 0.0f;

    const auto whole = std::floor (phase);
    if (mMode == FREE_RUNNING)
        return std::clamp (phase - whole, 0.0f, QXVMorphingLFODefines::MAX_WRAPPED_PHASE);

    // Elsewhere the end of a cycle stays at its end, so a one-shot stops on its last value.
    if (phase != 0.0f && phase == whole)
        return 1.0f;
    return phase - whole;
}

float QXVMorphingLFO::_sine (float phase, float randomAmount) const noexcept
{
    using namespace QXVMorphingLFODefines;
    const auto l = _wrap (phase);
    const auto y = (float) QXVEngineTables::LFO_SINE_TABLE_SIZE * l;
    const auto i = (int) y;
    const auto f = y - (float) i;
    // The mask wraps the index only for a power-of-two table size; that way the last entry's
    // neighbour is entry 0.
    constexpr int mask = QXVEngineTables::LFO_SINE_TABLE_SIZE - 1;
    const auto m = (1.0f - f) * mSineTable[(size_t) (i & mask)] + f * mSineTable[(size_t) ((i + 1) & mask)];

    if (randomAmount == 0.0f)
        return m;

    const auto k = mRandomIndex;
    // t is the phase moved by three quarters. At l = 0 the sine argument is pi/2, so the window is
    // 0; at l = 0.5 the argument is -pi/2, so the window is 1.
    auto t = 0.75f + l;
    if (t > 1.0f)
        t -= 1.0f;
    // Window: 0 at the cycle's ends, 1 in its middle.
    const auto window = 0.5f - 0.5f * _fastSine (TWO_PI * t - PI);

    const auto r1 = (1.0f - m) * mPreviousRandomA[k] + m * mRandomA[k];
    float r2;
    if (l > 0.5f)
    {
        const auto q = l - 0.5f;
        r2 = (1.0f - q) * mRandomB[k] + q * mRandomA[k];
    }
    else
    {
        const auto q = l + 0.5f;
        r2 = (1.0f - q) * mPreviousRandomB[k] + q * mPreviousRandomA[k];
    }

    const auto x = r1 * window + r2 * (1.0f - window);
    const auto randomised = 0.5f - 0.5f * _fastSine (TWO_PI * x - PI);
    return (1.0f - randomAmount) * m + randomAmount * randomised;
}

float QXVMorphingLFO::_triangle (float x) const noexcept
{
    const auto k = mRandomIndex;
    float tri, rnd;
    // A triangle that starts at 0.5, peaks at 0.25, reaches 0 at 0.75 and is back at 0.5 on wrap.
    // The random part runs from previous A to previous B, then B, then A, and matches at each
    // branch edge.
    if (x < 0.25f)
    {
        tri = 2.0f * x + 0.5f;
        rnd = (1.0f - 4.0f * x) * mPreviousRandomA[k] + 4.0f * x * mPreviousRandomB[k];
    }
    else if (x < 0.75f)
    {
        const auto y = 2.0f * (x - 0.25f);
        tri = 1.0f - y;
        rnd = (1.0f - y) * mPreviousRandomB[k] + y * mRandomB[k];
    }
    else
    {
        const auto y = x - 0.75f;
        tri = 2.0f * y;
        rnd = (1.0f - 4.0f * y) * mRandomB[k] + 4.0f * y * mRandomA[k];
    }

    const auto r = finiteOr (mRandomAmount, 0.0f);
    return r == 0.0f ? tri : rnd * r + tri * (1.0f - r);
}

float QXVMorphingLFO::_ramp (float x) const noexcept
{
    const auto ramp = 1.0f - x;
    const auto r = finiteOr (mRandomAmount, 0.0f);
    if (r == 0.0f)
        return ramp;
    const auto k = mRandomIndex;
    // The random variant shrinks the ramp by 1 - 0.875·A·B. With both points at 1 its start drops
    // to 0.125.
    return ramp * (1.0f - r) + ramp * (1.0f - 0.875f * mRandomA[k] * mRandomB[k]) * r;
}

float QXVMorphingLFO::_square (float x) const noexcept
{
    const auto r = finiteOr (mRandomAmount, 0.0f);
    if (r == 0.0f)
        return x <= 0.5f ? 1.0f : 0.0f;
    const auto k = mRandomIndex;
    return x <= 0.5f ? (1.0f - r) + r * mRandomA[k] : r * mRandomB[k];
}

float QXVMorphingLFO::getNextSample (double numSamples) noexcept
{
    using namespace QXVMorphingLFODefines;

    mPhase += mRate / (double) mSampleRate * numSamples;
    if (! std::isfinite (mPhase))
        mPhase = 0.0;

    if (mMode == ONE_SHOT)
    {
        // A one-shot holds at the end of its cycle, so _wrap keeps returning its last value.
        if (mPhase > 1.0)
            mPhase = 1.0;
    }
    else if (mMode == FREE_RUNNING && mPhase > 1.0)
    {
        // The floor drops any number of whole cycles, yet the points move on only once per call.
        mPhase = std::clamp (mPhase - std::floor (mPhase), 0.0, MAX_RUNNING_PHASE);
        shuffleRandom();
    }

    auto p = (float) (mPhase + mPhaseOffset);
    if (! std::isfinite (p))
        p = (float) mPhase;
    // An offset phase below 0 reads the previous cycle's points, one above 1 reads the next
    // cycle's.
    mRandomIndex = p < 0.0f ? 0 : (p > 1.0f ? 2 : 1);
    const auto x = _wrap (p);
    const auto r = finiteOr (mRandomAmount, 0.0f);

    float v;
    if (mSnap)
    {
        switch (mSnapShape)
        {
            case SINE: v = _sine (p, r); break;
            case TRIANGLE: v = _triangle (x); break;
            case RAMP: v = _ramp (x); break;
            case SQUARE: v = _square (x); break;
            default: v = 0.0f; break;
        }
    }
    else
    {
        const auto s = finiteOr (mShape, 0.0f);
        // Each third of the shape maps to 0..1. For example, a shape of 0.5 gives 3·(0.5 - 1/3) =
        // 0.5, halfway from triangle to ramp.
        if (s < FIRST_THIRD)
            v = blend (_sine (p, r), _triangle (x), 3.0f * s);
        else if (s < SECOND_THIRD)
            v = blend (_triangle (x), _ramp (x), 3.0f * (s - FIRST_THIRD));
        else
            v = blend (_ramp (x), _square (x), 3.0f * (s - SECOND_THIRD));
    }
    mLastValue = v;

    const auto d = finiteOr (mDepth, 1.0f);
    // A negative depth inverts the shape. At d = -0.5, v = 1 gives 0 and v = 0 gives 0.5; at d =
    // -1 the result is 1 - v.
    const auto u = d >= 0.0f ? v * d : v * d - std::max (d, -1.0f);

    if (mFadeActive && mFadeLength > 0)
    {
        // The clamp keeps the conversion to int in range. Example: a length of 4800 with blocks of
        // 480 steps the gain by 0.1.
        mFadeCounter += (int) std::nearbyint (std::isfinite (numSamples) ? std::clamp (numSamples, -1.0e9, 1.0e9) : 0.0);
        auto g = (float) mFadeCounter / (float) mFadeLength;
        if (mFadeOut)
            g = 1.0f - g;
        mFadeGain = std::clamp (g, 0.0f, 1.0f);
    }
    // Once the counter reaches the length the fade ends, and mFadeGain keeps its last value. A
    // zero length ends the fade on its first call.
    if (mFadeLength <= mFadeCounter)
    {
        mFadeCounter = 0;
        mFadeActive = false;
    }

    return std::clamp (u, 0.0f, 1.0f) * mFadeGain;
}
