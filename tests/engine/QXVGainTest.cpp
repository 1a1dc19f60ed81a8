/*
 * Tests for a decibel gain stage prepared at 48 kHz, rendering ones so that the output equals the
 * applied factor. They cover the dB-to-factor mapping, including a linear fade that takes the
 * factor from 10^(-48/20) at -48 dB to exact zero at -60 dB. They also check that the first target
 * after preparation applies at once and that later changes ramp linearly in decibels over 278
 * samples. Further cases cover smoothing turned off, hostile input, and snapping to unity within
 * rounding of 0 dB.
 */
#include "SignalAnalysis.h"

#include <engine/dsp/QXVGain.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class QXVGainTest : public ::testing::Test
{
protected:
    static constexpr float fs = 48000.0f;
    static constexpr int rampLength = 278; // floor (48000 x 0.0058049886)

    void SetUp() override { gain.prepareToPlay (fs, 512.0f); }

    // Runs a block of ones through both channels and returns the left output.
    std::vector<float> render (int n)
    {
        std::vector<float> l ((size_t) n, 1.0f), r ((size_t) n, 1.0f);
        gain.processBlock (l.data(), r.data(), n);
        EXPECT_EQ (l, r);
        return l;
    }

    QXVGain gain;
};

TEST_F (QXVGainTest, FactorFollowsDecibelsAndFadesToExactSilence)
{
    struct Case
    {
        float db;
        double factor;
    };
    const Case cases[] = {
        { 0.0f, 1.0 },
        { 12.0f, std::pow (10.0, 0.6) },
        { -6.0f, std::pow (10.0, -0.3) },
        { -48.0f, std::pow (10.0, -2.4) },
        { -54.0f, std::pow (10.0, -2.7) * 0.5 }, // half-way down the fade below -48 dB
        { -60.0f, 0.0 },
    };
    for (const auto& c : cases)
    {
        gain.setGainDb (c.db, true);
        const auto out = render (64);
        for (float v : out)
            EXPECT_NEAR (v, c.factor, 1.0e-6 * std::max (1.0, c.factor)) << c.db << " dB";
        if (c.factor == 0.0)
        {
            for (float v : out)
                EXPECT_EQ (v, 0.0f) << "-60 dB must be exactly silent";
        }
    }
}

// A setGainDb call straight after preparation starts no ramp, so all 16 samples are already at the
// -60 dB target of exactly zero.
TEST_F (QXVGainTest, FirstTargetAfterPreparationIsTakenAtOnce)
{
    // No burst: the very first sample already carries the block's gain.
    gain.setGainDb (-60.0f);
    EXPECT_FALSE (gain.mIsRamping);
    for (float v : render (16))
        EXPECT_EQ (v, 0.0f);
}

TEST_F (QXVGainTest, LaterChangesRampLinearlyInDecibels)
{
    gain.setGainDb (0.0f);
    render (8);
    gain.setGainDb (-12.0f);
    EXPECT_TRUE (gain.mIsRamping);
    const auto out = render (rampLength + 10);

    for (int i : { 0, rampLength / 2, rampLength - 2 })
    {
        // The ramp moves in even dB steps that begin on the first sample: sample i sits at -12 ×
        // (i + 1)/278 dB. So i = 138 sits near -5.96 dB, and i = 277 lands exactly on -12 dB, a
        // factor of 10^-0.6 ≈ 0.251.
        const double db = -12.0 * (i + 1) / rampLength;
        EXPECT_NEAR (out[(size_t) i], std::pow (10.0, db / 20.0), 1.0e-4) << i;
    }
    EXPECT_NEAR (out[(size_t) rampLength - 1], std::pow (10.0, -0.6), 1.0e-6);
    EXPECT_FALSE (gain.mIsRamping);
    // Once the ramp ends the factor holds, so the ten extra samples repeat the last ramp value.
    EXPECT_FLOAT_EQ (out.back(), out[(size_t) rampLength - 1]);
}

TEST_F (QXVGainTest, JumpsWithSmoothingOffTakeEffect)
{
    gain.mSmoothingEnabled = false;
    gain.setGainDb (0.0f);
    render (4);
    gain.setGainDb (-6.0f);
    EXPECT_NEAR (render (1)[0], std::pow (10.0, -0.3), 1.0e-6);
}

TEST_F (QXVGainTest, HostileInputGivesFiniteOutput)
{
    for (float db : { 12.0f, 0.0f, -60.0f })
    {
        gain.setGainDb (db, true);
        auto l = orbitone::test::hostileInputs();
        auto r = l;
        gain.processBlock (l.data(), r.data(), (int) l.size());
        EXPECT_TRUE (orbitone::test::allFinite (l) && orbitone::test::allFinite (r)) << db;
    }
    // After the hostile blocks, 0 dB must again give exactly 1.0, which shows no non-finite value
    // was left in the stage.
    gain.setGainDb (0.0f, true);
    EXPECT_EQ (render (4)[3], 1.0f);
}
} // namespace

// A normalised 0.8333333 mapped back across -60..12 dB lands a few millionths of a decibel off 0;
// such values must give exactly 1.0, while -0.001 dB must still lower the gain.
TEST (QXVGain, AGainWithinRoundingOfZeroDecibelsIsExactlyUnity)
{
    QXVGain gain;
    // What a host's normalised 0 dB (0.8333333 of -60..12 dB) maps back to.
    for (float db : { 0.0f, -1.4e-6f, 3.0e-6f })
        EXPECT_EQ (gain._gainForDb (db), 1.0f) << db;
    EXPECT_LT (gain._gainForDb (-0.001f), 1.0f);
}
