#include "SignalAnalysis.h"

#include <engine/dsp/QXVPeakFollower.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
struct ModeCase
{
    int mode;
    float attack, release;
    std::vector<float> input, expected;
};

TEST (QXVPeakFollower, ModesFollowTheirRecurrences)
{
    const ModeCase cases[] = {
        { 0, 0.0f, 0.5f, { 1.0f, 0.0f, 0.0f }, { 1.0f, 0.5f, 0.25f } },
        // Attack 0.5 in mode 0: rises half-way per sample, falls at the release rate.
        { 0, 0.5f, 0.0f, { 1.0f, 1.0f, 0.0f }, { 0.5f, 0.75f, 0.0f } },
        { 1, 0.0f, 0.5f, { -1.0f, 0.0f }, { 1.0f, 0.5f } },
        { 2, 0.0f, 0.5f, { 1.0f, 0.0f, 0.0f }, { 1.0f, 0.5f, 0.25f } },
        // Mode 2 with attack 0.5: the envelope smooths the decaying hold.
        { 2, 0.5f, 0.5f, { 1.0f, 0.0f }, { 0.5f, 0.5f } },
        { 3, 0.0f, 0.5f, { 1.0f, 0.0f, 0.0f, -2.0f }, { 1.0f, 0.5f, 0.25f, 2.0f } },
        // Mode 3: the hold follows a one-pole release but never drops below the input.
        { 3, 0.0f, 0.5f, { 1.0f, 0.6f }, { 1.0f, 0.8f } },
    };

    for (const auto& c : cases)
    {
        QXVPeakFollower f;
        f.prepare (48000.0f);
        f.setMode (c.mode);
        f.mAttackCoefficient = c.attack;
        f.mReleaseCoefficient = c.release;
        for (size_t i = 0; i < c.input.size(); ++i)
            EXPECT_FLOAT_EQ (f.processSampleAbs (c.input[i]), c.expected[i]) << "mode " << c.mode << " sample " << i;
    }
}

TEST (QXVPeakFollower, DefaultCoefficientsPassTheMagnitudeAndUnknownModesHold)
{
    for (int mode : { 0, 1, 2, 3 })
    {
        QXVPeakFollower f;
        f.prepare (44100.0f);
        f.setMode (mode);
        for (float x : { 0.3f, -0.7f, 0.1f })
            EXPECT_FLOAT_EQ (f.processSampleAbs (x), std::abs (x)) << mode;
    }

    QXVPeakFollower f;
    f.prepare (44100.0f);
    f.setMode (0);
    f.processSampleAbs (0.5f);
    f.setMode (7);
    EXPECT_EQ (f.processSampleAbs (1.0f), 0.5f);
    EXPECT_EQ (f.processSampleAbs (0.0f), 0.5f);
}

TEST (QXVPeakFollower, CoefficientsComeFromTimesInSamples)
{
    QXVPeakFollower f;
    // Before preparation the rate is 0: every time gives coefficient 0.
    f.setAttackTime (0.1f);
    EXPECT_EQ (f.mAttackCoefficient, 0.0f);

    f.prepare (48000.0f);
    f.setTimeFactor (-2.0f);
    f.setAttackTime (0.1f);
    f.setReleaseTime (0.025f);
    EXPECT_FLOAT_EQ (f.mAttackSamples, 4800.0f);
    EXPECT_FLOAT_EQ (f.mAttackCoefficient, std::exp (-2.0f / 4800.0f));
    EXPECT_FLOAT_EQ (f.mReleaseCoefficient, std::exp (-2.0f / 1200.0f));

    // The same time again recomputes nothing (shown by a coefficient left as the owner changed it).
    f.mAttackCoefficient = 0.25f;
    f.setAttackTime (0.1f);
    EXPECT_EQ (f.mAttackCoefficient, 0.25f);
    f.setAttackTime (0.0f);
    EXPECT_EQ (f.mAttackCoefficient, 0.0f);
    EXPECT_EQ (f.mAttackSamples, 0.0f);

    // With factor -1 the envelope covers 1 - 1/e of a step in one time constant.
    QXVPeakFollower g;
    g.prepare (1000.0f);
    g.setMode (0);
    g.setAttackTime (0.1f);
    float env = 0.0f;
    for (int i = 0; i < 100; ++i)
        env = g.processSampleAbs (1.0f);
    EXPECT_NEAR (env, 1.0f - std::exp (-1.0f), 1.0e-4f);
}

TEST (QXVPeakFollower, FloorEasesSmallValuesToZero)
{
    EXPECT_NEAR (QXVPeakFollower::applyFloor (1.0e-5f), 6.25e-6f, 1.0e-11f);
    EXPECT_EQ (QXVPeakFollower::applyFloor (1.0e-39f), 0.0f);
    EXPECT_EQ (QXVPeakFollower::applyFloor (FLT_MIN), 0.0f);
    EXPECT_EQ (QXVPeakFollower::applyFloor (2.0e-5f), 2.0e-5f);
    EXPECT_NEAR (QXVPeakFollower::applyFloor (1.6e-5f), 1.6e-5f, 1.0e-11f);

    QXVPeakFollower f;
    f.prepare (48000.0f);
    f.setMode (0);
    f.mReleaseCoefficient = 0.5f;
    f.processSampleAbs (2.0e-5f);
    EXPECT_NEAR (f.processSampleAbs (0.0f), 1.0e-5f * 1.0e-5f / 1.6e-5f, 1.0e-11f);
}

TEST (QXVPeakFollower, PreparationResetsEnvelopeAndHold)
{
    QXVPeakFollower f;
    f.prepare (48000.0f);
    f.mReleaseCoefficient = 0.9f;
    f.processSampleAbs (1.0f);
    f.mResetValue = 0.125f;
    f.prepare (96000.0f);
    EXPECT_EQ (f.mEnvelope, 0.125f);
    EXPECT_EQ (f.mPeak, 0.125f);
    EXPECT_EQ (f.mSampleRate, 96000.0f);
    EXPECT_EQ (f.mReleaseCoefficient, 0.9f);
}

TEST (QXVPeakFollower, HostileInputsKeepTheEnvelopeFiniteAndItRecovers)
{
    for (int mode : { 0, 2, 3 })
    {
        QXVPeakFollower f;
        f.prepare (96000.0f);
        f.setMode (mode);
        f.setAttackTime (0.001f);
        f.setReleaseTime (0.01f);
        for (float bad : orbitone::test::hostileInputs())
            ASSERT_TRUE (std::isfinite (f.processSampleAbs (bad))) << mode << " " << bad;

        // One second of silence later the envelope is back to exactly 0.
        float env = 1.0f;
        for (int i = 0; i < 96000; ++i)
            env = f.processSampleAbs (0.0f);
        EXPECT_EQ (env, 0.0f) << mode;
        EXPECT_EQ (f.mPeak, 0.0f) << mode;
    }
}

// A run of pairs gives exactly what feeding each pair's larger magnitude in turn gives, in every
// mode: through noise, a decay into the floor's range and on to zero, and hostile samples on
// either side (a NaN on one side must lose to the other side's magnitude, as a comparison does).
TEST (QXVPeakFollower, PairRunsFollowTheSampleStepExactly)
{
    std::vector<float> left, right;
    for (int i = 0; i < 3000; ++i)
    {
        const auto level = i < 1000 ? 0.8f : 0.8f * std::pow (0.97f, (float) (i - 1000));
        left.push_back (level * std::sin (0.37f * (float) i));
        right.push_back (level * std::cos (0.11f * (float) i));
    }
    for (const auto bad : orbitone::test::hostileInputs())
    {
        // Each after a decay of its own, so a huge sample before it does not hide it.
        left.resize (left.size() + 2000, 0.0f);
        right.resize (left.size(), 0.0f);
        left.insert (left.end(), { bad, 0.25f, 1.0e-5f, bad, 0.0f });
        right.insert (right.end(), { 0.5f, bad, bad, bad, 3.0e-6f });
    }
    left.resize (left.size() + 8000, 0.0f);
    right.resize (left.size(), 0.0f);

    for (int mode : { 0, 1, 2, 3 })
    {
        QXVPeakFollower stepped, run;
        for (auto* f : { &stepped, &run })
        {
            f->prepare (96000.0f);
            f->setTimeFactor (-2.2f);
            f->setMode (mode);
            f->setAttackTime (0.0005f);
            f->setReleaseTime (0.002f);
        }
        std::vector<float> envelopes (left.size());
        int floored = 0;
        // Uneven pieces, so states carry across runs.
        for (size_t start = 0, piece = 0; start < left.size(); ++piece)
        {
            const auto count = std::min<size_t> (piece % 2 == 0 ? 64 : 37, left.size() - start);
            run.processPairRunAbs (left.data() + start, right.data() + start, envelopes.data() + start, (int) count);
            start += count;
        }
        for (size_t i = 0; i < left.size(); ++i)
        {
            const auto expected = stepped.processSampleAbs (std::max (std::abs (left[i]), std::abs (right[i])));
            ASSERT_EQ (envelopes[i], expected) << "mode " << mode << " at " << i;
            floored += expected > 0.0f && expected <= 1.6e-5f ? 1 : 0;
        }
        EXPECT_GT (floored, 0) << mode;
        EXPECT_EQ (run.mPeak, stepped.mPeak) << mode;
        EXPECT_EQ (run.mEnvelope, 0.0f) << mode;
    }
}
} // namespace
