/*
 * Tests for a Hilbert transformer that turns each input sample into two all-pass outputs, a and b,
 * and for a stereo version that runs two channels. The run helper feeds a signal one sample at a
 * time and collects both outputs. Accuracy is measured from tone phasors taken after a one-second
 * settle at 96 kHz. Other tests check silence, the per-instance offset sequence and its rebuilds,
 * block-versus-sample equality, recovery from hostile input, and that the stereo class matches two
 * mono instances bit for bit.
 */
#include "SignalAnalysis.h"

#include <engine/dsp/QXVHilbertTransformer.h>
#include <engine/dsp/QXVStereoHilbertTransformer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace orbitone::test;
using orbitone::dsp::QXVHilbertTransformer;

namespace
{
struct Outputs
{
    std::vector<float> a, b;
};

// Both output vectors are sized to the input, and each sample goes through processSample, so state
// carries from one sample to the next.
Outputs run (QXVHilbertTransformer& h, const std::vector<float>& input)
{
    Outputs out { std::vector<float> (input.size()), std::vector<float> (input.size()) };
    for (size_t i = 0; i < input.size(); ++i)
        h.processSample (input[i], out.a[i], out.b[i]);
    return out;
}

TEST (QXVHilbertTransformer, OutputsAreInQuadratureAcrossTheAudioBand)
{
    constexpr double rate = 96000.0;
    for (double f : { 50.0, 100.0, 1000.0, 5000.0, 10000.0, 20000.0 })
    {
        QXVHilbertTransformer h;
        const auto settle = (int) rate; // the lowest sections ring for thousands of samples
        // A window of 19200 samples is 0.2 s, which holds a whole number of cycles at every tested
        // frequency; 50 Hz, for example, gives 10 cycles.
        const auto n = 19200;
        auto out = run (h, makeSine (f, rate, settle + n));
        const std::vector<float> a (out.a.begin() + settle, out.a.end()), b (out.b.begin() + settle, out.b.end());
        const auto pa = tonePhasor (a, f, rate), pb = tonePhasor (b, f, rate);

        // Both paths are all-passes: unit gain.
        EXPECT_NEAR (std::abs (pa), 1.0, 1.0e-3) << f;
        EXPECT_NEAR (std::abs (pb), 1.0, 1.0e-3) << f;
        // Path A lags path B by a quarter cycle. An image 70 dB down needs the error below
        // 2 * 10^(-70/20) rad, about 0.036 degrees.
        const auto degrees = std::arg (pa / pb) * 180.0 / PI;
        EXPECT_NEAR (degrees, -90.0, 0.036) << f;
    }
}

TEST (QXVHilbertTransformer, SilenceGivesTinyOutputsAndNoDenormalState)
{
    QXVHilbertTransformer h;
    float a = 0.0f, b = 0.0f;
    for (int i = 0; i < 200000; ++i)
        h.processSample (0.0f, a, b);

    // After 200000 silent samples, b is small but not zero, lying between 1e-17 and 1e-13. No
    // state word of either path may be subnormal.
    EXPECT_NE (b, 0.0f);
    EXPECT_LT (std::abs (b), 1.0e-13f);
    EXPECT_GT (std::abs (b), 1.0e-17f);
    for (const auto* states : { &h.mStateA, &h.mStateB })
        for (const auto& section : *states)
            for (auto w : section)
                ASSERT_NE (std::fpclassify (w), FP_SUBNORMAL);
}

TEST (QXVHilbertTransformer, EveryInstanceRunsItsOwnIdenticalOffsetSequence)
{
    QXVHilbertTransformer first, second;
    EXPECT_EQ (first.mOffsets, second.mOffsets);
    // Even-indexed offsets must lie in [1e-15, 1.5e-15] and odd-indexed ones in (-0.4e-15,
    // 0.1e-15]. The 0.9999 and 1.0001 factors allow float rounding at the bounds.
    for (size_t i = 0; i < first.mOffsets.size(); ++i)
    {
        if (i % 2 == 0)
        {
            EXPECT_GE (first.mOffsets[i], 1.0e-15f * 0.9999f) << i; // (|u| + 2) * 5e-16
            EXPECT_LE (first.mOffsets[i], 1.5e-15f) << i;
        }
        else
        {
            EXPECT_GT (first.mOffsets[i], -0.4e-15f) << i; // (1.1 - 0.9 - |u|) * 5e-16
            EXPECT_LE (first.mOffsets[i], 0.1e-15f * 1.0001f) << i;
        }
    }

    // A rebuild draws the next values of the instance's own sequence, untouched by other instances.
    const auto before = first.mOffsets;
    // Building a third instance between the two rebuilds checks that construction does not advance
    // the other instances' sequences.
    QXVHilbertTransformer third;
    first.rebuild();
    second.rebuild();
    EXPECT_NE (first.mOffsets, before);
    EXPECT_EQ (first.mOffsets, second.mOffsets);
    // A rebuild also resets the offset index to 0.
    EXPECT_EQ (first.mOffsetIndex, 0);

    const auto noise = makeNoise (4096, 11);
    const auto x = run (first, noise), y = run (second, noise);
    EXPECT_EQ (x.a, y.a);
    EXPECT_EQ (x.b, y.b);
}

TEST (QXVHilbertTransformer, BlockUpdateMatchesSampleSteps)
{
    QXVHilbertTransformer single, block;
    const auto noise = makeNoise (64, 2);
    const auto expected = run (single, noise);
    std::vector<float> a (64), b (64);
    // Calling update with a length of one at each position must reproduce processSample exactly,
    // state included.
    for (int i = 0; i < 64; ++i)
        block.update (&noise[(size_t) i], &a[(size_t) i], &b[(size_t) i], 1);
    EXPECT_EQ (a, expected.a);
    EXPECT_EQ (b, expected.b);

    // Path A's output comes one sample late.
    QXVHilbertTransformer impulse;
    float outA = 0.0f, outB = 0.0f;
    impulse.processSample (1.0f, outA, outB);
    EXPECT_LT (std::abs (outA), 1.0e-14f);
    EXPECT_GT (std::abs (outB), 1.0e-3f);
}

TEST (QXVHilbertTransformer, HostileInputsGiveFiniteOutputAndTheStateRecovers)
{
    QXVHilbertTransformer h;
    float a = 0.0f, b = 0.0f;
    // Each hostile value is held for 16 samples in a row, and every output must stay finite.
    for (auto bad : hostileInputs())
        for (int i = 0; i < 16; ++i)
        {
            h.processSample (bad, a, b);
            ASSERT_TRUE (std::isfinite (a) && std::isfinite (b)) << bad;
        }

    // Two seconds at 96 kHz later the ringing of the limited input has died away.
    const auto quiet = std::vector<float> (192000, 0.0f);
    const auto tail = run (h, quiet);
    ASSERT_TRUE (allFinite (tail.a) && allFinite (tail.b));
    // Only the last 1000 samples, indices 191000 to 191999, must have decayed below 1e-6.
    EXPECT_LT (peakAbs (tail.a.data() + 191000, 1000), 1.0e-6f);
    EXPECT_LT (peakAbs (tail.b.data() + 191000, 1000), 1.0e-6f);
}
} // namespace

// Over two rounds separated by rebuilds, each stereo channel must match its own mono instance bit
// for bit. After each rebuild the stereo offsets equal the left mono instance's offsets.
TEST (QXVStereoHilbertTransformer, EachChannelMatchesAMonoTransformerExactlyAcrossRebuilds)
{
    QXVHilbertTransformer left, right;
    QXVStereoHilbertTransformer stereo;
    const auto inputL = makeNoise (4096, 21);
    const auto inputR = makeSine (1234.0, 96000.0, 4096);
    for (int round = 0; round < 2; ++round)
    {
        for (size_t i = 0; i < inputL.size(); ++i)
        {
            float aL, bL, aR, bR, monoAL, monoBL, monoAR, monoBR;
            stereo.processSample (inputL[i], inputR[i], aL, bL, aR, bR);
            left.processSample (inputL[i], monoAL, monoBL);
            right.processSample (inputR[i], monoAR, monoBR);
            ASSERT_EQ (aL, monoAL) << i;
            ASSERT_EQ (bL, monoBL) << i;
            ASSERT_EQ (aR, monoAR) << i;
            ASSERT_EQ (bR, monoBR) << i;
        }
        stereo.rebuild();
        left.rebuild();
        right.rebuild();
        ASSERT_EQ (stereo.mOffsets, left.mOffsets);
    }
}

// Runs of every length, odd and even (two samples go side by side), give exactly what sample steps
// give, and leave the same states for the next run.
TEST (QXVStereoHilbertTransformer, RunsMatchSampleStepsExactly)
{
    QXVStereoHilbertTransformer bySample, byRun;
    const auto inputL = makeNoise (3000, 22);
    const auto inputR = makeSine (777.0, 96000.0, 3000);
    std::array<std::vector<float>, 4> expected, actual;
    for (auto* outputs : { &expected, &actual })
        for (auto& output : *outputs)
            output.resize (inputL.size());

    for (size_t i = 0; i < inputL.size(); ++i)
        bySample.processSample (inputL[i], inputR[i], expected[0][i], expected[1][i], expected[2][i], expected[3][i]);
    // The ten run lengths repeat until all 3000 samples are used, mixing odd and even runs.
    const int lengths[] = { 1, 2, 3, 64, 7, 2, 1, 1, 33, 500 };
    for (int start = 0, k = 0; start < (int) inputL.size(); ++k)
    {
        // The last run is cut to the samples that remain.
        const int n = std::min (lengths[k % 10], (int) inputL.size() - start);
        const auto at = (size_t) start;
        byRun.processRun (inputL.data() + at, inputR.data() + at, actual[0].data() + at, actual[1].data() + at, actual[2].data() + at,
                          actual[3].data() + at, n);
        start += n;
    }
    for (size_t o = 0; o < 4; ++o)
        EXPECT_EQ (expected[o], actual[o]) << "output " << o;
}
