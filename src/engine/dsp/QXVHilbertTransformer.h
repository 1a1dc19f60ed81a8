#pragma once

#include "QXVDSPBase.h"
#include "QXVSampleRules.h"

#include <array>
#include <cstdint>

namespace orbitone::dsp
{
// Splits a signal into two outputs 90 degrees apart over the audio band: two cascades of eight
// second-order all-pass sections (path A delayed by one sample). Tiny alternating offsets added to the
// input keep the recursive states out of the denormal range. Audio thread: allocation- and lock-free.
class QXVHilbertTransformer
{
public:
    static constexpr int NUM_SECTIONS = 8;
    static constexpr int NUM_OFFSETS = 16;

    static constexpr std::array<float, NUM_SECTIONS> PATH_A_COEFFICIENTS { { 0.999533594f, 0.997023106f, 0.991184056f, 0.975597084f,
                                                                             0.933889449f, 0.827559352f, 0.59095794f, 0.21985206f } };
    static constexpr std::array<float, NUM_SECTIONS> PATH_B_COEFFICIENTS { { 0.998478413f, 0.994786084f, 0.985287189f, 0.95971632f,
                                                                             0.892466605f, 0.729672432f, 0.413200825f, 0.0619900785f } };

    // Each instance draws its offsets from its own generator, seeded the same way for every instance:
    // no state is shared between instances or threads.
    class OffsetGenerator
    {
    public:
        // Uniform in [-1, 1).
        float next() noexcept;
        std::uint32_t mState = 1;
    };

    QXVHilbertTransformer() noexcept;

    // Clears every state and builds a new offset table from the next values of this instance's generator.
    void rebuild() noexcept;

    // For each of count samples writes the delayed path A output to outA and the path B output to outB.
    void update (const float* input, float* outA, float* outB, int count) noexcept;

    // One sample; the same as update with a count of 1.
    inline void processSample (float input, float& outA, float& outB) noexcept
    {
        _processOne (QXVDSPBase<0>::sanitize (input) + mOffsets[(size_t) mOffsetIndex], outA, outB);
        mOffsetIndex = (mOffsetIndex + 2) & (NUM_OFFSETS - 1);
    }

    std::array<float, NUM_OFFSETS> mOffsets {};
    int mOffsetIndex = 0;
    // Per section the two previous section outputs w[n-1], w[n-2].
    std::array<std::array<float, 2>, NUM_SECTIONS> mStateA {};
    std::array<std::array<float, 2>, NUM_SECTIONS> mStateB {};
    float mDelayA = 0.0f;
    OffsetGenerator mGenerator;

private:
    void _buildOffsets() noexcept;

    // One all-pass section (QXVSampleRules::allPassSection) on its two previous section outputs.
    static inline float _allPass (float x, float c, std::array<float, 2>& w) noexcept
    {
        float y, current;
        QXVSampleRules::allPassSection (c, x, w[1], y, current);
        w[1] = w[0];
        w[0] = current;
        return y;
    }

    inline void _processOne (float x, float& outA, float& outB) noexcept
    {
        auto a = x;
        for (size_t s = 0; s < NUM_SECTIONS; ++s)
            a = _allPass (a, PATH_A_COEFFICIENTS[s], mStateA[s]);
        outA = mDelayA;
        mDelayA = a;

        auto b = x;
        for (size_t s = 0; s < NUM_SECTIONS; ++s)
            b = _allPass (b, PATH_B_COEFFICIENTS[s], mStateB[s]);
        outB = b;
    }
};
} // namespace orbitone::dsp
