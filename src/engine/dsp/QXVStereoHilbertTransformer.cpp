/*
 * Fills the lane coefficients and offset table of the stereo Hilbert pair, and clears or
 * regenerates them.
 */
#include "QXVStereoHilbertTransformer.h"

QXVStereoHilbertTransformer::QXVStereoHilbertTransformer() noexcept
{
    for (int s = 0; s < NUM_SECTIONS; ++s)
    {
        const auto a = Transformer::PATH_A_COEFFICIENTS[(size_t) s];
        const auto b = Transformer::PATH_B_COEFFICIENTS[(size_t) s];
        // The lane order is A left, A right, B left, B right, the same order processSample packs
        // its input in.
        mCoefficients[(size_t) s] = Lanes { a, a, b, b };
    }
    mOffsets = mOffsetSource.mOffsets;
}

void QXVStereoHilbertTransformer::clearStates() noexcept
{
    mW1 = {};
    mW2 = {};
    mDelayA = { { 0.0f, 0.0f } };
}

void QXVStereoHilbertTransformer::rebuild() noexcept
{
    clearStates();
    mOffsetIndex = 0;
    mOffsetSource.rebuild();
    mOffsets = mOffsetSource.mOffsets;
}
