/*
 * Adds a tiny offset from a precomputed table to each sanitized input sample and passes the result
 * to _processOne, which writes one sample to each of the two outputs. rebuild, which the
 * constructor also runs, zeros the section states and mDelayA, restarts the offset index and
 * refills the table from OffsetGenerator.
 */
#include "QXVHilbertTransformer.h"

#include <cmath>
#include <cstring>

namespace orbitone::dsp
{
float QXVHilbertTransformer::OffsetGenerator::next() noexcept
{
    mState *= 663608941u;
    const std::uint32_t bits = (mState >> 9) | 0x40000000u; // a float in [2, 4)
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value - 3.0f;
}

QXVHilbertTransformer::QXVHilbertTransformer() noexcept { rebuild(); }

void QXVHilbertTransformer::rebuild() noexcept
{
    for (auto& section : mStateA)
        section = { { 0.0f, 0.0f } };
    for (auto& section : mStateB)
        section = { { 0.0f, 0.0f } };
    mDelayA = 0.0f;
    mOffsetIndex = 0;
    _buildOffsets();
}

void QXVHilbertTransformer::_buildOffsets() noexcept
{
    for (int i = 0; i < NUM_OFFSETS; ++i)
    {
        auto v = std::abs (mGenerator.next()) + 0.9f;
        if ((i & 1) != 0)
            v = -v;
        // next() lies in [−1, 1), so even entries end up in [2.0, 3.0]·5e-16 and odd ones in
        // [−0.8, 0.2]·5e-16.
        mOffsets[(size_t) i] = (v + 1.1f) * 5.0e-16f;
    }
}

void QXVHilbertTransformer::update (const float* input, float* outA, float* outB, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto x = QXVDSPBase<0>::sanitize (input[i]) + mOffsets[(size_t) (mOffsetIndex + (i & 1))];
        _processOne (x, outA[i], outB[i]);
    }

    mOffsetIndex = (mOffsetIndex + 2) % NUM_OFFSETS;
}
} // namespace orbitone::dsp
