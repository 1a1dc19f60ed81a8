/*
 * Unit tests for a fade-out and fade-in gain stage, prepared at 48 kHz with a 512 block size. The
 * fixture feeds blocks of ones through both channels, so each output sample is the gain in effect
 * at that sample. Tests walk the stage from open, through a linear fall, to silence, then through
 * a delayed rise back to open. They also cover restarts in the middle of a fade, a zero fade time
 * and hostile input, setting private fields directly to reach some states.
 */
#include "SignalAnalysis.h"

#include <engine/dsp/QXVFunctionalFadeOut.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
class QXVFunctionalFadeOutTest : public ::testing::Test
{
protected:
    static constexpr int length = 1920; // 0.04 s at 48 kHz

    void SetUp() override { fade.prepareToPlay (48000.0f, 512.0f); }

    // With an input of ones the left output is the gain curve itself, and the equality check shows
    // that both channels received the same gain.
    std::vector<float> render (int n)
    {
        std::vector<float> l ((size_t) n, 1.0f), r ((size_t) n, 1.0f);
        fade.processBlock (l.data(), r.data(), n);
        EXPECT_EQ (l, r);
        return l;
    }

    QXVFunctionalFadeOut fade;
};

TEST_F (QXVFunctionalFadeOutTest, StartsOpenAndPassesAudio)
{
    EXPECT_TRUE (fade.isOpen());
    EXPECT_EQ (fade.getFadeLength(), length);
    for (float v : render (100))
        EXPECT_EQ (v, 1.0f);

    QXVFunctionalFadeOut unprepared;
    // The unprepared length, 0.04 s × 44100 = 1764, shows the fade time is kept in seconds and
    // turned into samples from the current rate.
    EXPECT_EQ (unprepared.getFadeLength(), 1764); // 44.1 kHz until prepared
}

TEST_F (QXVFunctionalFadeOutTest, FadeOutFallsLinearlyThenStaysSilent)
{
    fade.startFadeOut();
    const auto out = render (length + 100);
    // The gain at sample i is 1 - i/1920, so i = 960 gives 0.5 and i = 1919 gives about 0.00052.
    // The last fade sample is therefore not yet zero, and zero first appears at i = length.
    for (int i : { 0, 1, length / 2, length - 1 })
        EXPECT_FLOAT_EQ (out[(size_t) i], 1.0f - (float) i / length) << i;
    EXPECT_TRUE (fade.mFadeFinished);
    EXPECT_TRUE (fade.isSilent());
    for (size_t i = length; i < out.size(); ++i)
        ASSERT_EQ (out[i], 0.0f) << i;

    // Still silent later; asking for another fade-out changes nothing.
    fade.startFadeOut();
    EXPECT_EQ (orbitone::test::peakAbs (render (64)), 0.0f);
    EXPECT_TRUE (fade.mFadeFinished);
}

// Splitting the fade into blocks of 1919 and 1 shows that the finished flag is set on exactly the
// 1920th faded sample, whatever the block boundaries.
TEST_F (QXVFunctionalFadeOutTest, FadeOutFinishesOnTheLastFadeSample)
{
    fade.startFadeOut();
    render (length - 1);
    EXPECT_FALSE (fade.mFadeFinished);
    render (1);
    EXPECT_TRUE (fade.mFadeFinished);
}

TEST_F (QXVFunctionalFadeOutTest, FadeInHoldsTheStartDelayThenRises)
{
    fade.startFadeOut();
    render (length);
    constexpr int delay = 300;
    // The start delay is set in samples: 300 samples of silence come before the rise, which then
    // reaches gain 0.5 at sample 300 + 960 = 1260.
    fade.mFadeInDelay = delay;
    fade.startFadeIn();
    EXPECT_TRUE (fade.isFadingIn());

    const auto out = render (delay + length + 50);
    for (int i = 0; i < delay; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << i;
    for (int i : { delay, delay + 1, delay + length / 2, delay + length - 1 })
        EXPECT_FLOAT_EQ (out[(size_t) i], (float) (i - delay) / length) << i;
    for (size_t i = delay + length; i < out.size(); ++i)
        ASSERT_EQ (out[i], 1.0f) << i;
    EXPECT_TRUE (fade.isOpen());
    // A completed fade-in leaves the finished flag cleared, so it reports only a completed
    // fade-out.
    EXPECT_FALSE (fade.mFadeFinished);
}

TEST_F (QXVFunctionalFadeOutTest, RestartsFollowTheStateMachine)
{
    // Fade-in requested while open: stays open (no dip).
    fade.startFadeIn();
    EXPECT_TRUE (fade.isOpen());

    // Fade-in in the middle of a fade-out: jumps to silence and rises from there.
    fade.startFadeOut();
    render (length / 2);
    // The fade-in restarts from zero rather than from the half level the fade-out had reached.
    fade.startFadeIn();
    EXPECT_EQ (render (1)[0], 0.0f);

    // Fade-out in the middle of a fade-in restarts from full level.
    render (length / 4);
    // A quarter of the way into the rise, a new fade-out starts again from 1.0 rather than from
    // about 0.25.
    fade.startFadeOut();
    EXPECT_EQ (render (1)[0], 1.0f);
    EXPECT_FALSE (fade.mFadeFinished);
}

TEST_F (QXVFunctionalFadeOutTest, FadeInModeWhileNotSilentPassesAudio)
{
    // This is a fade-in state that is not silent: it must pass audio unchanged and leave the
    // counter untouched.
    fade.mFadingOut = false;
    fade.mSilent = false;
    fade.mCounter = 17;
    for (float v : render (64))
        EXPECT_EQ (v, 1.0f);
    EXPECT_EQ (fade.mCounter, 17);
}

TEST_F (QXVFunctionalFadeOutTest, ZeroFadeTimeCompletesAtOnceWithoutNaN)
{
    // With no fade length, the 1 - i/length step would divide by zero; the output must stay finite
    // and reach its end state on the first sample.
    fade.mFadeTime = 0.0f;
    fade.startFadeOut();
    auto out = render (4);
    EXPECT_TRUE (orbitone::test::allFinite (out));
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_TRUE (fade.isSilent());
    fade.startFadeIn();
    out = render (4);
    EXPECT_TRUE (orbitone::test::allFinite (out));
    EXPECT_TRUE (fade.isOpen());
}

TEST_F (QXVFunctionalFadeOutTest, HostileInputGivesFiniteOutput)
{
    // State carries across iterations: open, then fading out, then a fade-in requested after a
    // hostile block has already run through the fade-out.
    for (int state = 0; state < 3; ++state)
    {
        if (state == 1)
            fade.startFadeOut();
        if (state == 2)
            fade.startFadeIn();
        auto l = orbitone::test::hostileInputs();
        auto r = l;
        fade.processBlock (l.data(), r.data(), (int) l.size());
        EXPECT_TRUE (orbitone::test::allFinite (l) && orbitone::test::allFinite (r)) << state;
    }
}
} // namespace
