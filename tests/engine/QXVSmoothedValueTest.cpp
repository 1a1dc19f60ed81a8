/*
 * Checks the parameter-smoothing ramps and the shared DSP block base against fixed expectations. A
 * small block with one linear and one multiplicative ramp is prepared at several rates to check
 * ramp length, Nyquist and the first-target jump after preparation. Standalone ramps are driven
 * through resetRamp, jump, setTargetValue and advance to check linear and geometric paths, the
 * tolerance for nearly equal targets and the rejection of non-finite values. The base's static
 * sanitize is checked on clamping and NaN cases.
 */
#include <engine/dsp/QXVDSPBase.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Ramp 0 stays linear and ramp 1 is made multiplicative, so each block test covers both kinds
// under one preparation.
struct TwoRampBlock : QXVDSPBase<2>
{
    TwoRampBlock() { mRamps[1].setMultiplicative (true); }
};

TEST (QXVSmoothedValue, FreshValueHoldsZeroLinearAndOneMultiplicative)
{
    QXVSmoothedValue linear;
    QXVSmoothedValue multiplicative (true);
    EXPECT_EQ (linear.getCurrentValue(), 0.0f);
    EXPECT_EQ (multiplicative.getCurrentValue(), 1.0f);
    EXPECT_EQ (multiplicative.getTargetValue(), 1.0f);
    // Even a linear ramp's multiplicative state starts at 1.
    EXPECT_EQ (linear.getMultiplicativeRamp().current, 1.0f);
    EXPECT_FALSE (linear.isRamping());

    // Without a ramp length any target is taken at once.
    linear.setTargetValue (0.3f);
    EXPECT_EQ (linear.advance(), 0.3f);
}

TEST (QXVSmoothedValue, DefaultRampLengthFollowsTheSampleRate)
{
    struct Case
    {
        float sampleRate;
        int steps;
    };
    // 256/44100 s held in single precision falls just short of 256 samples at 44.1 kHz.
    for (auto c : { Case { 44100.0f, 255 }, Case { 48000.0f, 278 }, Case { 96000.0f, 557 }, Case { 88200.0f, 511 } })
    {
        TwoRampBlock block;
        block.prepareToPlay (c.sampleRate, 512.0f);
        // At 48 kHz, 256/44100 s is about 278.6 samples and truncates to 278; at 88.2 kHz it is
        // 512 in exact terms but falls short to 511, as at 44.1 kHz.
        EXPECT_EQ (block.mRamps[0].getStepsToTarget(), c.steps) << c.sampleRate;
        EXPECT_EQ (block.mRamps[1].getStepsToTarget(), c.steps) << c.sampleRate;
        EXPECT_EQ (block.mNyquist, 0.5f * c.sampleRate);
        EXPECT_TRUE (block.mIsPrepared);
    }
}

TEST (QXVSmoothedValue, PreparedRampsReadOneAndTakeTheFirstTargetAtOnce)
{
    TwoRampBlock block;
    block.prepareToPlay (48000.0f, 256.0f);
    for (auto& ramp : block.mRamps)
    {
        EXPECT_EQ (ramp.getCurrentValue(), 1.0f);
        EXPECT_FALSE (ramp.isRamping());
    }

    // A gain prepared at 1.0 must not sweep down from full level to its first real value.
    block.setRampValue (0, 0.001f);
    block.setRampValue (1, 200.0f);
    EXPECT_FALSE (block.mRamps[0].isRamping());
    EXPECT_EQ (block.mRamps[0].advance(), 0.001f);
    // The multiplicative ramp also goes straight from its prepared 1.0 to 200.
    EXPECT_EQ (block.mRamps[1].advance(), 200.0f);

    // From the second target on the ramps glide again.
    block.setRampValue (0, 0.5f);
    EXPECT_TRUE (block.mRamps[0].isRamping());
    EXPECT_LT (block.mRamps[0].advance(), 0.5f);

    // A block's own defaults jumped in its preparation keep the first-target rule armed.
    block.prepareToPlay (48000.0f, 256.0f);
    block.mRamps[1].jump (22000.0f);
    block.setRampValue (1, 500.0f);
    EXPECT_EQ (block.mRamps[1].advance(), 500.0f);
}

TEST (QXVSmoothedValue, LinearRampReachesTargetInStepsToTargetSamples)
{
    QXVSmoothedValue v;
    v.resetRamp (48000.0, 100.0 / 48000.0);
    v.setTargetValue (1.0f);
    // 100/48000 s at 48 kHz gives exactly 100 steps, so each advance adds 0.01 and the hundredth
    // lands on 1.0 exactly.
    ASSERT_EQ (v.getStepsToTarget(), 100);
    for (int i = 1; i < 100; ++i)
        ASSERT_NEAR (v.advance(), 0.01f * (float) i, 1.0e-5f) << i;
    EXPECT_EQ (v.advance(), 1.0f);
    EXPECT_FALSE (v.isRamping());
    EXPECT_EQ (v.advance(), 1.0f);
}

TEST (QXVSmoothedValue, MultiplicativeRampIsGeometric)
{
    QXVSmoothedValue v (true);
    v.resetRamp (1000.0, 0.01); // 10 steps
    v.jump (100.0f);
    v.setTargetValue (10000.0f);
    float previous = 100.0f;
    for (int i = 1; i <= 10; ++i)
    {
        const auto value = v.advance();
        // From 100 to 10000 in 10 steps the ratio per step is 100^(1/10) = 10^0.2, about 1.585, so
        // step i reads 100·10^(0.2 i).
        EXPECT_NEAR (value, 100.0f * std::pow (10.0f, 0.2f * (float) i), 0.01f * value) << i;
        EXPECT_NEAR (value / previous, std::pow (10.0f, 0.2f), 1.0e-4f);
        previous = value;
    }
    EXPECT_EQ (v.getCurrentValue(), 10000.0f);

    // A glide to or through zero has no logarithmic path: it is taken at once instead of going non-finite.
    v.setTargetValue (0.0f);
    EXPECT_FALSE (v.isRamping());
    EXPECT_EQ (v.advance(), 0.0f);
    v.setTargetValue (5.0f);
    EXPECT_EQ (v.advance(), 5.0f);
}

TEST (QXVSmoothedValue, NearlyEqualTargetKeepsTheRunningRamp)
{
    QXVSmoothedValue v;
    v.resetRamp (1000.0, 0.1);
    v.setTargetValue (1000.0f);
    for (int i = 0; i < 30; ++i)
        v.advance();
    // 0.1 s at 1000 Hz is 100 steps; after 30 advances, 70 remain.
    ASSERT_EQ (v.getCountdown(), 70);

    v.setTargetValue (std::nextafter (1000.0f, 2000.0f)); // 6e-8 relative
    // The next float above 1000 counts as the same target, so the running glide is kept; 1000.5
    // below is new and restarts all 100 steps.
    EXPECT_EQ (v.getCountdown(), 70);
    v.setTargetValue (1000.5f);
    EXPECT_EQ (v.getCountdown(), 100);

    // Zero equals a denormal and infinity equals itself, but a relative gap of 2.5e-7 already
    // counts as a different target.
    EXPECT_TRUE (QXVSmoothedValue::targetsEqual (0.0f, 1.0e-39f));
    EXPECT_FALSE (QXVSmoothedValue::targetsEqual (1.0f, 1.0f + 2.5e-7f));
    EXPECT_TRUE (QXVSmoothedValue::targetsEqual (std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()));
}

TEST (QXVSmoothedValue, NonFiniteTargetsNeverEnterTheRamp)
{
    QXVSmoothedValue v;
    v.resetRamp (1000.0, 0.01);
    v.jump (0.25f);
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        v.setTargetValue (bad);
        v.jump (bad);
        // Neither setTargetValue nor jump accepts NaN or infinity, so the 0.25 set by the earlier
        // jump is still what advance returns.
        EXPECT_EQ (v.advance(), 0.25f);
    }
}

TEST (QXVSmoothedValue, SmoothingOffMakesOwnersJump)
{
    TwoRampBlock block;
    block.prepareToPlay (48000.0f, 256.0f);
    block.setRampValue (0, 0.2f);
    block.mSmoothingEnabled = false;
    block.setRampValue (0, 0.8f);
    EXPECT_FALSE (block.mRamps[0].isRamping());
    // With smoothing off, setRampValue jumps instead of starting a glide.
    EXPECT_EQ (block.mRamps[0].advance(), 0.8f);

    block.mSmoothingEnabled = true;
    // The third argument forces the jump even with smoothing on.
    block.setRampValue (0, 0.4f, true);
    EXPECT_EQ (block.mRamps[0].advance(), 0.4f);
}

TEST (QXVDSPBase, SanitizeKeepsSamplesFiniteAndBounded)
{
    constexpr auto limit = QXVDSPDefines::MAX_SIGNAL_MAGNITUDE;
    struct Case
    {
        float in, out;
    };
    // Out-of-range finite values and infinities clamp to the limit with their sign; NaN becomes 0.
    const Case cases[] = { { 0.5f, 0.5f },
                           { -1.0f, -1.0f },
                           { 1.0e30f, limit },
                           { -1.0e30f, -limit },
                           { std::numeric_limits<float>::infinity(), limit },
                           { -std::numeric_limits<float>::infinity(), -limit },
                           { std::numeric_limits<float>::quiet_NaN(), 0.0f } };
    for (auto c : cases)
        EXPECT_EQ (QXVDSPBase<0>::sanitize (c.in), c.out) << c.in;
}
} // namespace
