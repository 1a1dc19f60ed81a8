#include "SignalAnalysis.h"

#include <engine/dsp/QXVMorphingLFO.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float TOLERANCE = 2.0e-6f; // linear reads of the 2048-point sine table

// An LFO prepared from a fixed seed, whose random points are then set to known values:
// previous A 0.2, previous B 0.4, B 0.6, A 0.8 in every slot.
struct LfoFixture : ::testing::Test
{
    void SetUp() override
    {
        lfo.mRandom.setSeed (1234);
        lfo.prepareToPlay (48000.0f, 512.0f);
        setPoints (0.2f, 0.4f, 0.6f, 0.8f);
    }

    void setPoints (float pa, float pb, float b, float a)
    {
        for (int k = 0; k < 3; ++k)
        {
            lfo.mPreviousRandomA[k] = pa;
            lfo.mPreviousRandomB[k] = pb;
            lfo.mRandomB[k] = b;
            lfo.mRandomA[k] = a;
        }
    }

    // The output at a phase, without advancing.
    float at (double phase)
    {
        lfo.mPhase = phase;
        return lfo.getNextSample (0.0);
    }

    QXVMorphingLFO lfo;
};

struct ShapeCase
{
    int snapShape;
    float randomAmount;
    double phase;
    float expected;
};

TEST_F (LfoFixture, SnappedShapesAndTheirRandomVariants)
{
    const ShapeCase cases[] = {
        // Pure shapes.
        { QXVMorphingLFO::SINE, 0.0f, 0.0, 0.5f },
        { QXVMorphingLFO::SINE, 0.0f, 0.125, 0.85355339f },
        { QXVMorphingLFO::SINE, 0.0f, 0.25, 1.0f },
        { QXVMorphingLFO::SINE, 0.0f, 0.5, 0.5f },
        { QXVMorphingLFO::SINE, 0.0f, 0.75, 0.0f },
        { QXVMorphingLFO::TRIANGLE, 0.0f, 0.0, 0.5f },
        { QXVMorphingLFO::TRIANGLE, 0.0f, 0.125, 0.75f },
        { QXVMorphingLFO::TRIANGLE, 0.0f, 0.25, 1.0f },
        { QXVMorphingLFO::TRIANGLE, 0.0f, 0.5, 0.5f },
        { QXVMorphingLFO::TRIANGLE, 0.0f, 0.75, 0.0f },
        { QXVMorphingLFO::TRIANGLE, 0.0f, 0.875, 0.25f },
        { QXVMorphingLFO::RAMP, 0.0f, 0.0, 1.0f },
        { QXVMorphingLFO::RAMP, 0.0f, 0.25, 0.75f },
        { QXVMorphingLFO::RAMP, 0.0f, 0.9, 0.1f },
        { QXVMorphingLFO::SQUARE, 0.0f, 0.0, 1.0f },
        { QXVMorphingLFO::SQUARE, 0.0f, 0.5, 1.0f },
        { QXVMorphingLFO::SQUARE, 0.0f, 0.50001, 0.0f },
        { QXVMorphingLFO::SQUARE, 0.0f, 0.75, 0.0f },
        { 7, 0.0f, 0.3, 0.0f },
        // Fully random: the triangle is a polyline through PA, PB, B, A at 0, 1/4, 3/4 and 1.
        { QXVMorphingLFO::TRIANGLE, 1.0f, 0.0, 0.2f },
        { QXVMorphingLFO::TRIANGLE, 1.0f, 0.125, 0.3f },
        { QXVMorphingLFO::TRIANGLE, 1.0f, 0.25, 0.4f },
        { QXVMorphingLFO::TRIANGLE, 1.0f, 0.5, 0.5f },
        { QXVMorphingLFO::TRIANGLE, 1.0f, 0.75, 0.6f },
        { QXVMorphingLFO::TRIANGLE, 1.0f, 0.875, 0.7f },
        { QXVMorphingLFO::TRIANGLE, 0.5f, 0.25, 0.7f },
        // Ramp scaled by 1 - 0.875 A B = 0.58.
        { QXVMorphingLFO::RAMP, 1.0f, 0.5, 0.29f },
        { QXVMorphingLFO::RAMP, 0.5f, 0.0, 0.79f },
        // Square: A in the first half, B in the second.
        { QXVMorphingLFO::SQUARE, 1.0f, 0.25, 0.8f },
        { QXVMorphingLFO::SQUARE, 1.0f, 0.75, 0.6f },
        { QXVMorphingLFO::SQUARE, 0.5f, 0.25, 0.9f },
        { QXVMorphingLFO::SQUARE, 0.5f, 0.75, 0.3f },
        // Random sine, through the rational sine S(t): at the start the window is 0 and the second
        // curve gives X = (PA + PB) / 2 = 0.3, so 0.5 - 0.5 S(-0.4 pi) = 0.5 + 0.5 * 3.84 / 4.04.
        { QXVMorphingLFO::SINE, 1.0f, 0.0, 0.97524752f },
        // Mid-cycle the window is 1 and X = R1 = (PA + A) / 2 = 0.5, so S(0) = 0.
        { QXVMorphingLFO::SINE, 1.0f, 0.5, 0.5f },
        // A quarter: window 1/2, R1 = A, R2 = PB/4 + 3 PA/4: X = 0.525, S(0.05 pi) = 0.76 / 4.81.
        { QXVMorphingLFO::SINE, 1.0f, 0.25, 0.42099792f },
        { QXVMorphingLFO::SINE, 0.5f, 0.25, 0.71049896f },
    };

    for (const auto& c : cases)
    {
        lfo.mSnap = true;
        lfo.mSnapShape = c.snapShape;
        lfo.mRandomAmount = c.randomAmount;
        EXPECT_NEAR (at (c.phase), c.expected, TOLERANCE) << "shape " << c.snapShape << " random " << c.randomAmount << " phase " << c.phase;
    }
}

TEST_F (LfoFixture, MorphingBlendsNeighbouringShapes)
{
    struct Case
    {
        float shape, expected;
    };
    // At an eighth of a cycle: sine 0.8535534, triangle 0.75, ramp 0.875, square 1.
    const Case cases[] = {
        { 0.0f, 0.85355339f },
        { 1.0f / 6.0f, 0.5f * 0.85355339f + 0.5f * 0.75f },
        { 0.33333334f, 0.75f },
        { 0.5f, 0.8125f },
        { 0.6666667f, 0.875f },
        { 0.8333333f, 0.9375f },
        // 3 * (1 - 0.6666667) is 0.99999994: the square keeps a trace of the ramp.
        { 1.0f, 0.99999994f * 1.0f + 0.00000006f * 0.875f },
    };
    for (const auto& c : cases)
    {
        lfo.mShape = c.shape;
        EXPECT_NEAR (at (0.125), c.expected, TOLERANCE) << c.shape;
        EXPECT_EQ (lfo.mLastValue, at (0.125));
    }
}

TEST_F (LfoFixture, PhaseOffsetOutsideTheCycleReadsNeighbouringRandomPoints)
{
    lfo.mSnap = true;
    lfo.mSnapShape = QXVMorphingLFO::SQUARE;
    lfo.mRandomAmount = 1.0f;
    lfo.mRandomA[0] = 0.11f;
    lfo.mRandomA[1] = 0.22f;
    lfo.mRandomA[2] = 0.33f;
    lfo.mRandomB[0] = 0.44f;
    lfo.mRandomB[1] = 0.55f;
    lfo.mRandomB[2] = 0.66f;

    lfo.mPhaseOffset = -0.25;
    EXPECT_FLOAT_EQ (at (0.1), 0.44f); // p = -0.15: previous cycle, second half
    EXPECT_EQ (lfo.mRandomIndex, 0);
    lfo.mPhaseOffset = 0.5;
    EXPECT_FLOAT_EQ (at (0.7), 0.33f); // p = 1.2: next cycle, first half
    EXPECT_EQ (lfo.mRandomIndex, 2);
    lfo.mPhaseOffset = 0.0;
    EXPECT_FLOAT_EQ (at (0.7), 0.55f);
    EXPECT_EQ (lfo.mRandomIndex, 1);
}

TEST_F (LfoFixture, DepthScalesAndInverts)
{
    struct Case
    {
        double phase; // ramp value 1 - phase
        float depth, expected;
    };
    const Case cases[] = {
        { 0.25, 1.0f, 0.75f }, { 0.25, 0.5f, 0.375f }, { 0.25, -1.0f, 0.25f }, { 0.25, -0.5f, 0.125f },
        { 0.75, -2.0f, 0.5f }, // v d + 1
        { 0.25, -2.0f, 0.0f }, // clamped
        { 0.25, 2.0f, 1.0f },
    };
    lfo.mSnap = true;
    lfo.mSnapShape = QXVMorphingLFO::RAMP;
    for (const auto& c : cases)
    {
        lfo.mDepth = c.depth;
        EXPECT_FLOAT_EQ (at (c.phase), c.expected) << c.depth;
        EXPECT_FLOAT_EQ (lfo.mLastValue, (float) (1.0 - c.phase));
    }
}

TEST (QXVMorphingLFO, PreparationDrawsTwelvePointsSlotBySlotFromTheSeed)
{
    QXVMorphingLFO lfo;
    lfo.mRandom.setSeed (42);
    lfo.prepareToPlay (48000.0f, 512.0f);

    juce::Random reference (42);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (lfo.mRandomA[k], reference.nextFloat()) << k;
        EXPECT_EQ (lfo.mRandomB[k], reference.nextFloat()) << k;
        EXPECT_EQ (lfo.mPreviousRandomA[k], reference.nextFloat()) << k;
        EXPECT_EQ (lfo.mPreviousRandomB[k], reference.nextFloat()) << k;
    }

    // A wrap moves every queue on by one cycle.
    const auto oldA = lfo.mRandomA, oldB = lfo.mRandomB, oldPA = lfo.mPreviousRandomA;
    lfo.mRate = 1000.0;
    lfo.getNextSample (48.0); // exactly one cycle: a phase of 1 does not wrap
    EXPECT_FALSE (lfo.mRandomChanged);
    EXPECT_DOUBLE_EQ (lfo.mPhase, 1.0);
    lfo.getNextSample (12.0);
    EXPECT_TRUE (lfo.mRandomChanged);
    EXPECT_NEAR (lfo.mPhase, 0.25, 1.0e-12);
    EXPECT_EQ (lfo.mPreviousRandomA[0], oldPA[1]);
    EXPECT_EQ (lfo.mPreviousRandomA[2], oldA[2]);
    EXPECT_EQ (lfo.mRandomA[0], oldA[1]);
    EXPECT_EQ (lfo.mRandomA[1], oldA[2]);
    EXPECT_EQ (lfo.mRandomB[1], oldB[2]);
    const auto a = reference.nextFloat();
    const auto b = reference.nextFloat();
    EXPECT_EQ (lfo.mRandomA[2], a);
    EXPECT_EQ (lfo.mRandomB[2], b);
}

TEST (QXVMorphingLFO, PhaseAdvancesByRateAndBlockLength)
{
    QXVMorphingLFO lfo;
    lfo.prepareToPlay (48000.0f, 512.0f);
    lfo.mRate = 2.0;
    lfo.getNextSample (480.0);
    EXPECT_NEAR (lfo.mPhase, 0.02, 1.0e-12);

    // Several cycles in one call wrap once, to the fraction.
    lfo.getNextSample (48000.0 * 1.7);
    EXPECT_NEAR (lfo.mPhase, 0.42, 1.0e-9);
}

TEST (QXVMorphingLFO, OneShotStopsAtTheEndOfTheCycle)
{
    QXVMorphingLFO lfo;
    lfo.prepareToPlay (48000.0f, 512.0f);
    lfo.mMode = QXVMorphingLFO::ONE_SHOT;
    lfo.mSnap = true;
    lfo.mRate = 10.0;
    lfo.mSnapShape = QXVMorphingLFO::TRIANGLE;
    lfo.getNextSample (48000.0);
    EXPECT_EQ (lfo.mPhase, 1.0);
    EXPECT_FALSE (lfo.mRandomChanged);
    EXPECT_FLOAT_EQ (lfo.getNextSample (100.0), 0.5f);
    lfo.mSnapShape = QXVMorphingLFO::RAMP;
    EXPECT_FLOAT_EQ (lfo.getNextSample (100.0), 0.0f);
    lfo.mSnapShape = QXVMorphingLFO::SINE;
    EXPECT_FLOAT_EQ (lfo.getNextSample (100.0), 0.5f);
}

TEST (QXVMorphingLFO, FadeRampsTheGainOverItsLength)
{
    QXVMorphingLFO lfo;
    lfo.prepareToPlay (48000.0f, 512.0f);
    lfo.mRate = 0.0;
    lfo.mSnap = true;
    lfo.mSnapShape = QXVMorphingLFO::SQUARE; // 1 at phase 0
    lfo.mFadeLength = 100;
    lfo.mFadeActive = true;

    EXPECT_FLOAT_EQ (lfo.getNextSample (25.0), 0.25f);
    EXPECT_FLOAT_EQ (lfo.getNextSample (24.5), 0.49f); // 24.5 rounds to the even 24
    EXPECT_FLOAT_EQ (lfo.getNextSample (25.5), 0.75f); // 25.5 rounds to 26
    EXPECT_TRUE (lfo.mFadeActive);
    EXPECT_FLOAT_EQ (lfo.getNextSample (50.0), 1.0f);
    EXPECT_FALSE (lfo.mFadeActive);
    EXPECT_EQ (lfo.mFadeCounter, 0);

    lfo.mFadeOut = true;
    lfo.mFadeActive = true;
    EXPECT_FLOAT_EQ (lfo.getNextSample (40.0), 0.6f);
    EXPECT_FLOAT_EQ (lfo.getNextSample (60.0), 0.0f);
    EXPECT_FALSE (lfo.mFadeActive);
    EXPECT_FLOAT_EQ (lfo.getNextSample (60.0), 0.0f); // the gain stays where the fade left it
}

TEST (QXVMorphingLFO, HostileSettingsGiveFiniteOutputAndLeaveNoTrace)
{
    const double badDoubles[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), 1.0e300, -1.0e300 };
    for (auto bad : badDoubles)
    {
        QXVMorphingLFO lfo;
        lfo.mRandom.setSeed (5);
        lfo.prepareToPlay (96000.0f, 512.0f);
        lfo.mRandomAmount = 0.5f;
        lfo.mShape = 0.2f;

        lfo.mRate = bad;
        ASSERT_TRUE (std::isfinite (lfo.getNextSample (512.0))) << bad;
        lfo.mRate = 1.0;
        ASSERT_TRUE (std::isfinite (lfo.getNextSample (bad))) << bad;
        lfo.mPhaseOffset = bad;
        const auto v = lfo.getNextSample (512.0);
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << bad;
        ASSERT_TRUE (std::isfinite (lfo.mPhase)) << bad;

        for (auto badFloat : orbitone::test::hostileInputs())
        {
            lfo.mShape = badFloat;
            lfo.mRandomAmount = badFloat;
            lfo.mDepth = badFloat;
            const auto w = lfo.getNextSample (512.0);
            ASSERT_TRUE (std::isfinite (w) && w >= 0.0f && w <= 1.0f) << badFloat;
        }

        // Nothing non-finite stayed behind: with sane settings the LFO gives its exact shape again.
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE (std::isfinite (lfo.mRandomA[k]) && std::isfinite (lfo.mPreviousRandomB[k]));
        ASSERT_TRUE (std::isfinite (lfo.mFadeGain));
        lfo.mShape = 0.33333334f; // pure triangle
        lfo.mRandomAmount = 0.0f;
        lfo.mDepth = 1.0f;
        lfo.mPhaseOffset = 0.0;
        lfo.mRate = 0.0;
        lfo.mPhase = 0.125;
        EXPECT_FLOAT_EQ (lfo.getNextSample (0.0), 0.75f) << bad;
    }
}
} // namespace
