#pragma once

#include "QXVHilbertTransformer.h"
#include "QXVLanes.h"
#include "QXVSampleRules.h"

#include <algorithm>
#include <array>
#include <utility>

// The Hilbert pair of both channels of the frequency shifter, computed side by side: the four
// all-pass cascades (path A left, path A right, path B left, path B right) run as the four lanes of
// one vector, so a stereo sample costs one pass through eight sections. Each lane does exactly what
// QXVHilbertTransformer does for its channel (same coefficients, offsets and order of operations),
// so the results are identical to two mono transformers. Audio thread: allocation- and lock-free.
class QXVStereoHilbertTransformer
{
public:
    using Transformer = orbitone::dsp::QXVHilbertTransformer;
    typedef QXVLanes::Float4 Lanes;
    typedef QXVLanes::Float8 Wide;
    static constexpr int NUM_SECTIONS = Transformer::NUM_SECTIONS;
    static constexpr int NUM_OFFSETS = Transformer::NUM_OFFSETS;

    QXVStereoHilbertTransformer() noexcept;

    // Clears every state and builds a new offset table, as QXVHilbertTransformer::rebuild does for
    // each channel (both channels draw the same offsets).
    void rebuild() noexcept;

    // Clears every state; the offset table and its position stay.
    void clearStates() noexcept;

    // Moves the offset position on as numSamples samples would, without processing them.
    void skipSamples (int numSamples) noexcept { mOffsetIndex = (int) (((unsigned) mOffsetIndex + 2u * (unsigned) numSamples) & (unsigned) (NUM_OFFSETS - 1)); }

    // One stereo sample: the delayed path A and the path B output of each channel.
    QXV_DSP_INLINE void processSample (float left, float right, float& outALeft, float& outBLeft, float& outARight, float& outBRight) noexcept
    {
        const auto offset = mOffsets[(size_t) mOffsetIndex];
        const auto l = QXVDSPBase<0>::sanitize (left) + offset;
        const auto r = QXVDSPBase<0>::sanitize (right) + offset;
        Lanes x = { l, r, l, r };
        for (size_t s = 0; s < (size_t) NUM_SECTIONS; ++s)
        {
            const Lanes c = mCoefficients[s];
            Lanes y, w;
            QXVSampleRules::allPassSection (c, x, mW2[s], y, w);
            mW2[s] = mW1[s];
            mW1[s] = w;
            x = y;
        }

        outALeft = mDelayA[0];
        outARight = mDelayA[1];
        mDelayA = { { x[0], x[1] } };
        outBLeft = x[2];
        outBRight = x[3];
        mOffsetIndex = (mOffsetIndex + 2) & (NUM_OFFSETS - 1);
    }

    // A run of stereo samples: the same results as processSample sample by sample.
    QXV_DSP_INLINE void processRun (const float* left, const float* right, float* outALeft, float* outBLeft, float* outARight, float* outBRight,
                                    int numSamples) noexcept
    {
        // The inputs are made safe a piece at a time, many samples at once, apart from the sections'
        // chain.
        std::array<float, SAFE_PIECE> safeLeft, safeRight;
        for (int start = 0; start < numSamples; start += SAFE_PIECE)
        {
            const int count = std::min (SAFE_PIECE, numSamples - start);
            std::copy (left + start, left + start + count, safeLeft.begin());
            std::copy (right + start, right + start + count, safeRight.begin());
            QXVDSPBase<0>::sanitizeRun (safeLeft.data(), count);
            QXVDSPBase<0>::sanitizeRun (safeRight.data(), count);
            _processSafeRun (safeLeft.data(), safeRight.data(), outALeft + start, outBLeft + start, outARight + start, outBRight + start, count);
        }
    }

    // Per section the two previous section outputs w[n-1] and w[n-2] of the four lanes.
    std::array<Lanes, NUM_SECTIONS> mW1 {};
    std::array<Lanes, NUM_SECTIONS> mW2 {};
    std::array<float, 2> mDelayA { { 0.0f, 0.0f } };
    std::array<float, NUM_OFFSETS> mOffsets {};
    int mOffsetIndex = 0;

private:
    static constexpr int SAFE_PIECE = 64;

    // processRun on inputs already made safe (QXVDSPBase::sanitize). The states stay in registers
    // for the run, and two samples per pass let the two previous outputs of a section trade places
    // instead of being copied.
    QXV_DSP_INLINE void _processSafeRun (const float* left, const float* right, float* outALeft, float* outBLeft, float* outARight, float* outBRight,
                                         int numSamples) noexcept
    {
        std::array<Lanes, NUM_SECTIONS> w1 = mW1, w2 = mW2;
        const auto coefficients = mCoefficients;
        auto delayA = mDelayA;
        auto offsetIndex = mOffsetIndex;
        // One sample with "older" holding w[n-2]; afterwards it holds the new w[n-1].
        const auto step = [&] (int i, std::array<Lanes, NUM_SECTIONS>& older) {
            const auto offset = mOffsets[(size_t) offsetIndex];
            const auto l = left[i] + offset;
            const auto r = right[i] + offset;
            Lanes x = { l, r, l, r };
            for (size_t s = 0; s < (size_t) NUM_SECTIONS; ++s)
            {
                Lanes y;
                QXVSampleRules::allPassSection (coefficients[s], x, older[s], y, older[s]);
                x = y;
            }
            outALeft[i] = delayA[0];
            outARight[i] = delayA[1];
            delayA = { { x[0], x[1] } };
            outBLeft[i] = x[2];
            outBRight[i] = x[3];
            offsetIndex = (offsetIndex + 2) & (NUM_OFFSETS - 1);
        };
        int i = 0;
        if (numSamples >= 2)
        {
            // Two samples at a time in one eight-lane vector: a sample's sections read only the
            // states the sample two before left, so samples n and n + 1 go side by side, n in the
            // low lanes with w[n-2] and n + 1 in the high lanes with w[n-1]; afterwards the lanes
            // hold w[n] and w[n+1], just what the next two need. (Vectors stay in this function.)
            std::array<Wide, NUM_SECTIONS> w {};
            std::array<Wide, NUM_SECTIONS> c {};
            for (size_t s = 0; s < (size_t) NUM_SECTIONS; ++s)
            {
                w[s] = __builtin_shufflevector (w2[s], w1[s], 0, 1, 2, 3, 4, 5, 6, 7);
                c[s] = __builtin_shufflevector (coefficients[s], coefficients[s], 0, 1, 2, 3, 4, 5, 6, 7);
            }
            for (; i + 1 < numSamples; i += 2)
            {
                const auto offset0 = mOffsets[(size_t) offsetIndex];
                const auto offset1 = mOffsets[(size_t) ((offsetIndex + 2) & (NUM_OFFSETS - 1))];
                const auto l0 = left[i] + offset0;
                const auto r0 = right[i] + offset0;
                const auto l1 = left[i + 1] + offset1;
                const auto r1 = right[i + 1] + offset1;
                Wide x = { l0, r0, l0, r0, l1, r1, l1, r1 };
                for (size_t s = 0; s < (size_t) NUM_SECTIONS; ++s)
                {
                    Wide y;
                    QXVSampleRules::allPassSection (c[s], x, w[s], y, w[s]);
                    x = y;
                }
                outALeft[i] = delayA[0];
                outARight[i] = delayA[1];
                outALeft[i + 1] = x[0];
                outARight[i + 1] = x[1];
                delayA = { { x[4], x[5] } };
                outBLeft[i] = x[2];
                outBRight[i] = x[3];
                outBLeft[i + 1] = x[6];
                outBRight[i + 1] = x[7];
                offsetIndex = (offsetIndex + 4) & (NUM_OFFSETS - 1);
            }
            for (size_t s = 0; s < (size_t) NUM_SECTIONS; ++s)
            {
                w2[s] = __builtin_shufflevector (w[s], w[s], 0, 1, 2, 3);
                w1[s] = __builtin_shufflevector (w[s], w[s], 4, 5, 6, 7);
            }
        }
        if (i < numSamples)
        {
            step (i, w2);
            std::swap (w1, w2);
        }
        mW1 = w1;
        mW2 = w2;
        mDelayA = delayA;
        mOffsetIndex = offsetIndex;
    }

    std::array<Lanes, NUM_SECTIONS> mCoefficients {};
    // Builds the offsets with exactly the generator sequence of a mono transformer.
    Transformer mOffsetSource;
};
