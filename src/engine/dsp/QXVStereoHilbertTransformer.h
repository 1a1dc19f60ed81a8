#pragma once

#include "QXVHilbertTransformer.h"

#include <array>

// The Hilbert pair of both channels of the frequency shifter, computed side by side: the four
// all-pass cascades (path A left, path A right, path B left, path B right) run as the four lanes of
// one vector, so a stereo sample costs one pass through eight sections. Each lane does exactly what
// QXVHilbertTransformer does for its channel (same coefficients, offsets and order of operations),
// so the results are identical to two mono transformers. Audio thread: allocation- and lock-free.
class QXVStereoHilbertTransformer
{
public:
    using Transformer = orbitone::dsp::QXVHilbertTransformer;
    typedef float Lanes __attribute__ ((vector_size (16)));
    static constexpr int NUM_SECTIONS = Transformer::NUM_SECTIONS;
    static constexpr int NUM_OFFSETS = Transformer::NUM_OFFSETS;

    QXVStereoHilbertTransformer() noexcept;

    // Clears every state and builds a new offset table, as QXVHilbertTransformer::rebuild does for
    // each channel (both channels draw the same offsets).
    void rebuild() noexcept;

    // One stereo sample: the delayed path A and the path B output of each channel.
    QXV_DSP_INLINE void processSample (float left, float right, float& outALeft, float& outBLeft, float& outARight, float& outBRight) noexcept
    {
        const auto offset = mOffsets[(size_t) mOffsetIndex];
        const auto l = QXVDSPBase<0>::sanitize (left) + offset;
        const auto r = QXVDSPBase<0>::sanitize (right) + offset;
        Lanes x = { l, r, l, r };
        for (size_t s = 0; s < (size_t) NUM_SECTIONS; ++s)
        {
            const auto c = mCoefficients[s];
            const Lanes y = mW2[s] - c * x;
            mW2[s] = mW1[s];
            mW1[s] = x + c * y;
            x = y;
        }

        outALeft = mDelayA[0];
        outARight = mDelayA[1];
        mDelayA = { { x[0], x[1] } };
        outBLeft = x[2];
        outBRight = x[3];
        mOffsetIndex = (mOffsetIndex + 2) & (NUM_OFFSETS - 1);
    }

    // Per section the two previous section outputs w[n-1] and w[n-2] of the four lanes.
    std::array<Lanes, NUM_SECTIONS> mW1 {};
    std::array<Lanes, NUM_SECTIONS> mW2 {};
    std::array<float, 2> mDelayA { { 0.0f, 0.0f } };
    std::array<float, NUM_OFFSETS> mOffsets {};
    int mOffsetIndex = 0;

private:
    std::array<Lanes, NUM_SECTIONS> mCoefficients {};
    // Builds the offsets with exactly the generator sequence of a mono transformer.
    Transformer mOffsetSource;
};
