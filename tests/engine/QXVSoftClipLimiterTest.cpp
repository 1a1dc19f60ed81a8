#include "SignalAnalysis.h"

#include <engine/dsp/QXVSoftClipLimiter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float fs = 48000.0f;

std::vector<float> limit (QXVSoftClipLimiter& limiter, std::vector<float> x)
{
    auto r = x;
    limiter.processBlock (x.data(), r.data(), (int) x.size());
    EXPECT_EQ (x, r);
    return x;
}

QXVSoftClipLimiter makeLimiter (int mode)
{
    QXVSoftClipLimiter limiter;
    limiter.prepareToPlay (fs, 512.0f);
    limiter.setMode (mode);
    return limiter;
}

TEST (QXVSoftClipLimiter, SamplePeakStaysAtOrBelowTheCeilingUpToPlusTwentyDbfs)
{
    for (int mode : { 1, 2 })
        for (double levelDb : { -6.0, 0.0, 6.0, 12.0, 20.0 })
            for (double f : { 50.0, 997.0, 9000.0 })
            {
                auto limiter = makeLimiter (mode);
                const double amplitude = std::pow (10.0, levelDb / 20.0);
                // Silence first, then the tone at once: the detector has not seen it coming.
                auto x = orbitone::test::makeSine (f, fs, 24000, amplitude);
                x.insert (x.begin(), 480, 0.0f);
                const auto y = limit (limiter, x);
                EXPECT_LE (orbitone::test::peakAbs (y), QXVSoftClipLimiter::CEILING)
                    << "mode " << mode << " " << levelDb << " dBFS " << f << " Hz";
            }

    // Worst case for a peak detector: full-scale steps and noise at +20 dBFS.
    for (int mode : { 1, 2 })
    {
        auto limiter = makeLimiter (mode);
        auto noise = orbitone::test::makeNoise (48000, 11, 10.0f);
        for (size_t i = 0; i < noise.size(); i += 997)
            noise[i] = (i / 997) % 2 == 0 ? 10.0f : -10.0f;
        EXPECT_LE (orbitone::test::peakAbs (limit (limiter, noise)), QXVSoftClipLimiter::CEILING) << mode;
    }
}

TEST (QXVSoftClipLimiter, QuietSignalsPassNearlyUnchanged)
{
    // -20 dBFS is below both thresholds: only the +-0.5 dB trims and the clip's gentle curve act.
    auto limiter = makeLimiter (1);
    const auto x = orbitone::test::makeSine (997.0, fs, 9600, 0.1);
    const auto y = limit (limiter, x);
    EXPECT_NEAR (orbitone::test::toneLevelDb (y, 997.0, fs), -20.0, 0.05);
}

TEST (QXVSoftClipLimiter, ModeZeroAndUnknownModesLeaveTheSignal)
{
    for (int mode : { 0, 3, -1 })
    {
        auto limiter = makeLimiter (mode);
        const auto x = orbitone::test::makeNoise (512, 5, 8.0f);
        EXPECT_EQ (limit (limiter, x), x) << mode;
    }
}

TEST (QXVSoftClipLimiter, ModeSettingsShapeTheCurve)
{
    auto limiter = makeLimiter (1);
    auto& d = limiter.mDynamics;
    EXPECT_FLOAT_EQ (d.mSlope, -0.99999988f);
    EXPECT_FLOAT_EQ (d.mKneeLowDb, -6.0f);
    EXPECT_FLOAT_EQ (d.mKneeHighDb, 6.0f);
    // Mode 1: 6 dB and above is brought to 0 dB, the knee is quadratic, below -6 dB nothing happens.
    EXPECT_NEAR (d.calcCurve (6.0f), 0.0f, 1.0e-5f);
    EXPECT_NEAR (d.calcCurve (20.0f), 0.0f, 1.0e-5f);
    EXPECT_NEAR (d.calcCurve (0.0f), 0.0f + d.mSlope * 36.0f / 24.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (d.calcCurve (-6.5f), -6.5f);
    EXPECT_FLOAT_EQ (d.calcCurve (-30.0f), -30.0f);
    // Attack 0.1 s, release 0.025 s, time factor -2.
    EXPECT_NEAR (d.mFollowers[0].mAttackCoefficient, std::exp (-2.0 / (0.1 * fs)), 1.0e-7);
    EXPECT_NEAR (d.mFollowers[1].mReleaseCoefficient, std::exp (-2.0 / (0.025 * fs)), 1.0e-7);

    limiter.setMode (2);
    // Mode 2: ratio 4 from a knee between 0 and 24 dB; nothing below 0 dB.
    EXPECT_FLOAT_EQ (d.mRatio, 4.0f);
    EXPECT_FLOAT_EQ (d.calcCurve (-3.0f), -3.0f);
    EXPECT_FLOAT_EQ (d.calcCurve (0.0f), 0.0f);
    EXPECT_NEAR (d.calcCurve (30.0f), 12.0f + 18.0f / 4.0f, 1.0e-5f);
    EXPECT_NEAR (d.mFollowers[0].mAttackCoefficient, std::exp (-2.0 / (0.2 * fs)), 1.0e-7);

    d.mCurveType = QXVDynamicsLegacy::HardCeiling;
    limiter.setMode (2);
    EXPECT_FLOAT_EQ (d.mRatio, 10000000.0f);
    EXPECT_FLOAT_EQ (d.calcCurve (30.0f), 12.0f);
}

TEST (QXVDynamicsLegacy, CurveTypesFollowTheirLaws)
{
    QXVDynamicsLegacy d;
    d.setCurve (-10.0f, 2.0f, 0.0f, 6.0f);
    struct Case
    {
        int type;
        float in, out;
    };
    const Case cases[] = {
        { QXVDynamicsLegacy::Compressor, 0.0f, -5.0f },       { QXVDynamicsLegacy::Compressor, -20.0f, -20.0f },
        { QXVDynamicsLegacy::HardCeiling, 0.0f, -10.0f },     { QXVDynamicsLegacy::Expander, -20.0f, -15.0f },
        { QXVDynamicsLegacy::Expander, 0.0f, 0.0f },          { QXVDynamicsLegacy::UpwardCompressor, -20.0f, -30.0f },
        { QXVDynamicsLegacy::UpwardExpander, -5.0f, 0.0f },   { QXVDynamicsLegacy::UpwardExpander, -20.0f, -20.0f },
        { 9, -5.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        d.mCurveType = c.type;
        EXPECT_FLOAT_EQ (d.calcCurve (c.in), c.out) << "type " << c.type << " at " << c.in;
    }
}

TEST (QXVDynamicsLegacy, LinkedGainFollowsTheLouderChannel)
{
    QXVDynamicsLegacy d;
    d.prepare (fs);
    d.setFollowers (0, 0.0f, 0.0f); // instant detector
    d.setCurve (-20.0f, 10000000.0f, 0.0f, 6.0f);
    d.mStereoLink = true;
    float l = 1.0f, r = 0.01f;
    d.processSample (l, r);
    EXPECT_NEAR (l, 0.1f, 1.0e-5f);
    EXPECT_NEAR (r, 0.001f, 1.0e-7f);
    EXPECT_FLOAT_EQ (d.mLevelDb[0], 0.0f);
    EXPECT_NEAR (d.mLevelDb[1], -40.0f, 1.0e-4f);

    d.mStereoLink = false;
    l = 1.0f;
    r = 0.01f;
    d.processSample (l, r);
    EXPECT_NEAR (l, 0.1f, 1.0e-5f);
    EXPECT_FLOAT_EQ (r, 0.01f);
}

TEST (QXVSoftClipLimiter, HostileInputGivesFiniteOutputAndRecovers)
{
    for (int mode : { 1, 2 })
    {
        auto limiter = makeLimiter (mode);
        const auto y = limit (limiter, orbitone::test::hostileInputs());
        EXPECT_TRUE (orbitone::test::allFinite (y)) << mode;
        EXPECT_LE (orbitone::test::peakAbs (y), QXVSoftClipLimiter::CEILING);

        // Once the detector has released (a second of silence), a quiet tone passes as before.
        limit (limiter, std::vector<float> (48000, 0.0f));
        auto fresh = makeLimiter (mode);
        const auto x = orbitone::test::makeSine (997.0, fs, 4800, 0.1);
        const auto a = limit (limiter, x);
        const auto b = limit (fresh, x);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR (a[i], b[i], 1.0e-6f) << "mode " << mode << " sample " << i;
    }
}
} // namespace

namespace
{
// The static curve of the limiter's dynamics (compressor curve with a soft knee) in dB.
double curveDb (double x, double threshold, double kneeHalfWidth, double ratio)
{
    const double slope = 1.0 / ratio - 1.0;
    if (x >= threshold - kneeHalfWidth && x <= threshold + kneeHalfWidth)
        return x + slope * std::pow (x - threshold + kneeHalfWidth, 2.0) / (4.0 * kneeHalfWidth);
    return x > threshold + kneeHalfWidth ? threshold + (x - threshold) / ratio : x;
}
} // namespace

// A loud square tone (its rectified level is constant, so the detector's envelope is an exact
// exponential) switched on after silence, held, then dropped to a quiet one: the gain reduction
// follows the mode's curve, rises with its attack time and falls with its release time.
TEST (QXVSoftClipLimiter, GainReductionFollowsTheCurveTheAttackAndTheReleaseOfEachMode)
{
    struct Mode
    {
        int mode;
        double attackSeconds, releaseSeconds, threshold, knee, ratio;
    };
    const Mode modes[] = { { 1, 0.1, 0.025, 0.0, 6.0, 10000000.0 }, { 2, 0.2, 0.025, 12.0, 12.0, 4.0 } };
    constexpr double inputTrim = 1.0592537;
    constexpr double loud = 4.0, quiet = 0.25; // +12 and -12 dBFS
    constexpr int silence = 480, held = 72000, released = 4800;

    for (const auto& m : modes)
    {
        auto limiter = makeLimiter (m.mode);
        std::vector<float> gain, output;
        for (int n = 0; n < silence + held + released; ++n)
        {
            const double amplitude = n < silence ? 0.0 : n < silence + held ? loud : quiet;
            float left = (float) (((n / 24) % 2 == 0) ? amplitude : -amplitude);
            float right = left;
            limiter.processBlock (&left, &right, 1);
            gain.push_back (limiter.mDynamics.mGain[0]);
            output.push_back (left);
        }

        const auto reductionDb = [&] (int n) { return -20.0 * std::log10 ((double) gain[(size_t) n]); };
        const auto predictedDb = [&] (double envelope) {
            const double level = 20.0 * std::log10 (envelope);
            return level - curveDb (level, m.threshold, m.knee, m.ratio);
        };
        const double attack = std::exp (-2.0 / (m.attackSeconds * fs));
        const double release = std::exp (-2.0 / (m.releaseSeconds * fs));
        const double loudLevel = loud * inputTrim, quietLevel = quiet * inputTrim;

        // Attack: the envelope rises from silence as 1 - attack^n.
        for (const double fraction : { 0.5, 1.0, 2.0 })
        {
            const int n = (int) std::lround (fraction * m.attackSeconds * fs);
            EXPECT_NEAR (reductionDb (silence + n - 1), predictedDb (loudLevel * (1.0 - std::pow (attack, n))), 0.05)
                << "mode " << m.mode << " attack at " << fraction << " time constants";
        }

        // Held: the full reduction of the curve (12.5 dB for mode 1, 2.5 dB in mode 2's wide knee).
        EXPECT_NEAR (reductionDb (silence + held - 1), predictedDb (loudLevel), 0.02) << "mode " << m.mode;
        EXPECT_GT (reductionDb (silence + held - 1), m.mode == 1 ? 12.0 : 2.0);

        // Release: the envelope falls from the loud level towards the quiet one as release^n.
        for (const double fraction : { 0.5, 1.0, 2.0 })
        {
            const int n = (int) std::lround (fraction * m.releaseSeconds * fs);
            const double envelope = quietLevel + (loudLevel - quietLevel) * std::pow (release, n);
            EXPECT_NEAR (reductionDb (silence + held + n - 1), predictedDb (envelope), 0.05)
                << "mode " << m.mode << " release at " << fraction << " time constants";
        }
    }

    // The reduction reaches the output: held at +12 dBFS, mode 1 brings the clip's input down to
    // 1.0, which the clip maps to 28/36 before the -0.5 dB trim (an unreduced tone would sit at the
    // clip's ceiling instead).
    auto limiter = makeLimiter (1);
    auto x = std::vector<float> ((size_t) held, (float) loud);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (i / 24) % 2 == 0 ? (float) loud : (float) -loud;
    const auto y = limit (limiter, x);
    EXPECT_NEAR (std::abs (y.back()), QXVSoftClipLimiter::CEILING * 28.0f / 36.0f, 2.0e-3f);
}
