/*
 * Checks the dry/wet mixer. mix() passes a dry block to copyDry, then runs processBlock on equal
 * left and right wet blocks, and reads the result in place. The tests cover the two weighting
 * curves and mix values outside [0, 1]. They also check that the first mix after preparation is
 * applied at once while later changes ramp, that preparation sizes and clears the dry buffer, and
 * that non-finite input gives finite output.
 */
#include "SignalAnalysis.h"

#include <engine/dsp/QXVDryWet.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Mixes a block whose dry side is `dry` and wet side `wet` and returns the left output.
std::vector<float> mix (QXVDryWet& mixer, float dry, float wet, int n)
{
    std::vector<float> dl ((size_t) n, dry), l ((size_t) n, wet), r ((size_t) n, wet);
    // The dry side is handed over first, with the same block for both channels; processBlock then
    // blends it into the wet blocks in place.
    mixer.copyDry (dl.data(), dl.data(), n);
    mixer.processBlock (l.data(), r.data(), n);
    EXPECT_EQ (l, r);
    return l;
}

TEST (QXVDryWet, BothCurvesWeighDryAndWet)
{
    struct Case
    {
        int curve;
        float mix, dryWeight, wetWeight;
    };
    // Curve 0 is linear (dry 1 − m, wet m), with m clamped so −0.5 is fully dry and 1.5 fully wet.
    // Curve 1 gives dry 1 − m² and wet 1 − (1 − m)², so at 0.25 that is 0.9375 and 0.4375.
    const Case cases[] = {
        { 0, 0.0f, 1.0f, 0.0f },    { 0, 0.25f, 0.75f, 0.25f }, { 0, 0.5f, 0.5f, 0.5f },
        { 0, 1.0f, 0.0f, 1.0f },    { 0, -0.5f, 1.0f, 0.0f },   { 0, 1.5f, 0.0f, 1.0f },
        { 1, 0.0f, 1.0f, 0.0f },    { 1, 0.25f, 0.9375f, 0.4375f }, { 1, 0.5f, 0.75f, 0.75f },
        { 1, 0.75f, 0.4375f, 0.9375f }, { 1, 1.0f, 0.0f, 1.0f },
        { 2, 0.5f, 0.0f, 1.0f }, // unknown curves leave the wet signal
    };
    for (const auto& c : cases)
    {
        QXVDryWet mixer;
        mixer.prepareToPlay (48000.0f, 64.0f);
        mixer.mCurve = c.curve;
        mixer.setMix (c.mix);
        EXPECT_FLOAT_EQ (mix (mixer, 1.0f, 0.0f, 8)[7], c.dryWeight) << "curve " << c.curve << " mix " << c.mix;
        EXPECT_FLOAT_EQ (mix (mixer, 0.0f, 1.0f, 8)[7], c.wetWeight) << "curve " << c.curve << " mix " << c.mix;
        // The stored mix keeps the value as given, even −0.5 or 1.5; the clamping shows up only in
        // the weights.
        EXPECT_FLOAT_EQ (mixer.mCurrentMix, c.mix);
    }
}

TEST (QXVDryWet, FirstMixAfterPreparationIsTakenAtOnceThenRamps)
{
    QXVDryWet mixer;
    mixer.prepareToPlay (48000.0f, 512.0f);
    mixer.setMix (0.0f);
    // Fully dry from the first sample: no sweep down from the prepared 1.0.
    for (float v : mix (mixer, 1.0f, -1.0f, 16))
        EXPECT_EQ (v, 1.0f);

    mixer.setMix (1.0f);
    const auto out = mix (mixer, 1.0f, -1.0f, 300);
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_LE (out[i], out[i - 1]);
    EXPECT_GT (out[0], 0.99f);
    // The first sample has barely moved from dry, and by sample 277 the output is fully wet.
    EXPECT_EQ (out[277], -1.0f); // 278-sample ramp at 48 kHz
}

TEST (QXVDryWet, PreparationSizesAndClearsTheDryBuffer)
{
    QXVDryWet mixer;
    mixer.prepareToPlay (44100.0f, 256.0f);
    EXPECT_EQ (mixer.mDryBuffer.getNumChannels(), 2);
    EXPECT_EQ (mixer.mDryBuffer.getNumSamples(), 256);
    mixer.mDryBuffer.setSample (1, 10, 3.0f);
    mixer.prepareToPlay (44100.0f, 256.0f);
    // Preparing again zeroes samples that were written before.
    EXPECT_EQ (mixer.mDryBuffer.getSample (1, 10), 0.0f);
}

TEST (QXVDryWet, HostileInputGivesFiniteOutput)
{
    QXVDryWet mixer;
    mixer.prepareToPlay (48000.0f, 64.0f);
    for (float m : { 0.0f, 0.5f, 1.0f })
    {
        mixer.setMix (m, true);
        auto dry = orbitone::test::hostileInputs();
        auto wetL = dry, wetR = dry;
        const int n = (int) dry.size();
        mixer.copyDry (dry.data(), dry.data(), n);
        mixer.processBlock (wetL.data(), wetR.data(), n);
        EXPECT_TRUE (orbitone::test::allFinite (wetL) && orbitone::test::allFinite (wetR)) << m;
    }
    mixer.setMix (0.5f, true);
    // Equal dry and wet of 1 must mix back to 1, showing that the hostile block left no state
    // behind.
    EXPECT_FLOAT_EQ (mix (mixer, 1.0f, 1.0f, 4)[3], 1.0f);
}
} // namespace
