/*
 * Tests for QXVFrequencyShifter that push sines or noise through a prepared shifter one stereo
 * sample at a time and then measure the output spectrum with the SignalAnalysis helpers. Shift and
 * phase offset are written straight into the shifter's per-channel members rather than set through
 * smoothing. Tests that need a shifter build a fresh one and call prepareToPlay before feeding
 * audio; anti-fold cutoffs are set afterwards, and the anti-fold switch is cleared beforehand. The
 * checks cover tone position and level, image and carrier rejection, the anti-fold high-pass and
 * its blend near zero shift, sinCosOfTurn accuracy, phase wrapping, hostile input, subnormal state
 * and reset.
 */
#include "SignalAnalysis.h"

#include <engine/dsp/QXVFrequencyShifter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace orbitone::test;

namespace
{
// Output kept after the settle period, one vector per channel, each input.size() minus settle
// samples long.
struct Render
{
    std::vector<float> left, right;
};

// Renders input through a prepared shifter with a fixed shift; the first settle samples are dropped.
Render shift (QXVFrequencyShifter& shifter, const std::vector<float>& input, float hz, int settle, float phaseOffset = 0.0f)
{
    // Both channels get the same shift and offset. Because only these members change, a later
    // render on the same shifter carries on from its existing filter and phase state.
    shifter.mFrequency = { { hz, hz } };
    shifter.mPhaseOffset = { { phaseOffset, phaseOffset } };
    Render out;
    out.left.reserve (input.size());
    out.right.reserve (input.size());
    // Settle samples still pass through processStereo so the filters reach steady state; they are
    // only left out of the result.
    for (size_t i = 0; i < input.size(); ++i)
    {
        float l = input[i], r = input[i];
        shifter.processStereo (l, r);
        if ((int) i >= settle)
        {
            out.left.push_back (l);
            out.right.push_back (r);
        }
    }
    return out;
}

// expected is input plus shiftHz; image is input minus shiftHz, the mirror tone on the other side
// of the input.
struct ShiftCase
{
    double rate, input, shiftHz, expected, image;
};

TEST (QXVFrequencyShifter, ShiftsASineUpOrDownWithImageAndCarrierFarBelow)
{
    const ShiftCase cases[] = {
        { 96000.0, 1000.0, 200.0, 1200.0, 800.0 },
        { 96000.0, 1000.0, -200.0, 800.0, 1200.0 },
        { 88200.0, 1000.0, 200.0, 1200.0, 800.0 },
        { 88200.0, 1000.0, -200.0, 800.0, 1200.0 },
        { 96000.0, 5000.0, 1500.0, 6500.0, 3500.0 },
    };
    for (const auto& c : cases)
    {
        QXVFrequencyShifter shifter;
        shifter.prepareToPlay ((float) c.rate, 512.0f);
        shifter.setAntiFoldCutoffs ((float) c.shiftHz, (float) c.shiftHz, true);

        // A quarter-second settle. At 96 kHz, n = 19200 samples gives 96000 / 19200 = 5 Hz bins,
        // which matches the peak search step and tolerance.
        const int settle = (int) (0.25 * c.rate);
        const int n = (int) (0.2 * c.rate); // 5 Hz bins
        const auto out = shift (shifter, makeSine (c.input, c.rate, settle + n), (float) c.shiftHz, settle);

        // The search band runs from half to twice the input (500 Hz to 2 kHz for a 1 kHz input),
        // so both the expected tone and the image fall inside it.
        const auto peak = peakFrequency (out.left, c.rate, c.input / 2.0, c.input * 2.0, 5.0);
        EXPECT_NEAR (peak, c.expected, 5.0) << c.input << " " << c.shiftHz;
        const auto level = toneLevelDb (out.left, c.expected, c.rate);
        EXPECT_NEAR (level, 0.0, 0.1) << c.input << " " << c.shiftHz;
        // Both the mirror image and the unshifted input must sit at least 70 dB below the shifted
        // tone.
        EXPECT_LE (toneLevelDb (out.left, c.image, c.rate), level - 70.0) << "image " << c.image;
        EXPECT_LE (toneLevelDb (out.left, c.input, c.rate), level - 70.0) << "carrier " << c.input;
        // Both channels get the same input and settings, so their outputs must match sample for
        // sample.
        EXPECT_EQ (out.left, out.right);
    }
}

TEST (QXVFrequencyShifter, AntiFoldHighPassRemovesPartialsThatWouldFoldThroughZero)
{
    constexpr double rate = 96000.0;
    const int settle = 48000, n = 19200;
    const auto input = makeSine (100.0, rate, settle + n);

    // Shifted down by 200 Hz the 100 Hz sine would reappear at 100 Hz (folded through 0 Hz). The
    // anti-fold high-pass at 1.125 * 200 = 225 Hz is an eighth-order Butterworth response.
    QXVFrequencyShifter shifter;
    shifter.prepareToPlay ((float) rate, 512.0f);
    shifter.setAntiFoldCutoffs (-200.0f, -200.0f, true);
    const auto out = shift (shifter, input, -200.0f, settle);
    // Worked: 2.25^16 is about 4.3e5, and -10 × log10 of that is about -56.3 dB.
    const auto butterworthDb = -10.0 * std::log10 (1.0 + std::pow (225.0 / 100.0, 16.0)); // -56.3 dB
    EXPECT_NEAR (toneLevelDb (out.left, 100.0, rate), butterworthDb, 1.5);
    // rms × √2 is a sine's peak amplitude, so this also bounds every other partial in the output.
    EXPECT_LT (toDb (rms (out.left) * std::sqrt (2.0)), -50.0);

    // Without the stage the folded partial comes through at full level.
    QXVFrequencyShifter unprotected;
    // Cleared before prepareToPlay so the prepared shifter runs without the anti-fold stage.
    unprotected.mAntiFoldActive = false;
    unprotected.prepareToPlay ((float) rate, 512.0f);
    const auto folded = shift (unprotected, input, -200.0f, settle);
    EXPECT_GT (toneLevelDb (folded.left, 100.0, rate), -1.0);

    // A partial above the cutoff goes down untouched: 1 kHz to 800 Hz.
    const auto passed = shift (shifter, makeSine (1000.0, rate, settle + n), -200.0f, settle);
    EXPECT_NEAR (toneLevelDb (passed.left, 800.0, rate), 0.0, 0.1);
}

TEST (QXVFrequencyShifter, AntiFoldStageCrossFadesBetweenZeroAndTenHertz)
{
    constexpr double rate = 96000.0;
    const int settle = 24000, n = 96000; // 1 Hz bins: the image sits 10 bins away
    struct Case
    {
        float shiftHz;
        double expectedDb;
    };
    // With the sections at 20 kHz the high-passed path holds almost nothing of a 1 kHz sine, so the
    // output level is the plain input's share f / 10 of the mix.
    const Case cases[] = { { 0.0f, -200.0 }, { 2.5f, -12.04 }, { 5.0f, -6.02 }, { 10.0f, 0.0 }, { 20.0f, 0.0 } };
    for (const auto& c : cases)
    {
        QXVFrequencyShifter shifter;
        shifter.prepareToPlay ((float) rate, 512.0f);
        // Each section gets ANTI_FOLD_Q[i % 4], so the Q table repeats every four sections.
        for (size_t i = 0; i < shifter.mAntiFoldFilters.size(); ++i)
            shifter.mAntiFoldFilters[i].setParameters (HighPass, 20000.0f, QXVFrequencyShifterDefines::ANTI_FOLD_Q[i % 4], true);
        const auto out = shift (shifter, makeSine (1000.0, rate, settle + n), c.shiftHz, settle);
        const auto level = toneLevelDb (out.left, 1000.0 + c.shiftHz, rate);
        // An expected level below -100 dB marks the zero-shift case, where only an upper bound is
        // checked.
        if (c.expectedDb < -100.0)
            EXPECT_LT (level, -80.0) << c.shiftHz;
        else
            EXPECT_NEAR (level, c.expectedDb, 0.05) << c.shiftHz;
    }
}

TEST (QXVFrequencyShifter, SineAndCosineOfATurnStayWithinFourTenthsOfAMillionth)
{
    double worst = 0.0;
    // Covers 1,000,001 evenly spaced turns. The last is clamped to 0.99999988f, the largest float
    // below 1, so no turn reaches a full cycle.
    for (int i = 0; i <= 1000000; ++i)
    {
        const auto turn = std::min ((float) i / 1000000.0f, 0.99999988f);
        float sine, cosine;
        QXVFrequencyShifter::sinCosOfTurn (turn, sine, cosine);
        // The reference sine and cosine are computed in double.
        const auto theta = 2.0 * PI * (double) turn;
        worst = std::max ({ worst, std::abs (sine - std::sin (theta)), std::abs (cosine - std::cos (theta)) });
    }
    EXPECT_LT (worst, 4.0e-7);
}

TEST (QXVFrequencyShifter, ZeroShiftPassesThroughPathBAndThePhaseOffsetTurnsTheCarrier)
{
    constexpr double rate = 96000.0;
    const int settle = 48000, n = 19200;
    const auto input = makeSine (1000.0, rate, settle + n);

    QXVFrequencyShifter plain;
    plain.prepareToPlay ((float) rate, 512.0f);
    const auto out = shift (plain, input, 0.0f, settle);
    EXPECT_NEAR (toneLevelDb (out.left, 1000.0, rate), 0.0, 0.05);
    // With zero shift the carrier phase never advances from its prepared value.
    EXPECT_FLOAT_EQ (plain.mPhase[0], 0.0f);

    // A quarter-cycle offset gives -A, a quarter cycle ahead of B.
    QXVFrequencyShifter turned;
    turned.prepareToPlay ((float) rate, 512.0f);
    const auto turnedOut = shift (turned, input, 0.0f, settle, 0.25f);
    // Dividing the two complex phasors leaves their phase difference as the argument, converted
    // here from radians to degrees.
    const auto degrees = std::arg (tonePhasor (turnedOut.left, 1000.0, rate) / tonePhasor (out.left, 1000.0, rate)) * 180.0 / PI;
    EXPECT_NEAR (degrees, 90.0, 0.05);
    EXPECT_NEAR (toneLevelDb (turnedOut.left, 1000.0, rate), 0.0, 0.05);
}

TEST (QXVFrequencyShifter, PhasesFarOutsideOneCycleOrNonFiniteAreWrapped)
{
    constexpr float rate = 96000.0f;
    const auto input = makeNoise (256, 9);
    // Each render uses a fresh shifter that starts at the given phase. Afterwards the stored phase
    // must be finite and within [0, 1.01).
    auto renderFrom = [&] (float phase, float offset) {
        QXVFrequencyShifter s;
        s.prepareToPlay (rate, 512.0f);
        s.mPhase = { { phase, phase } };
        auto out = shift (s, input, 300.0f, 0, offset);
        EXPECT_TRUE (std::isfinite (s.mPhase[0]) && s.mPhase[0] >= 0.0f && s.mPhase[0] < 1.01f);
        return out.left;
    };

    const auto reference = renderFrom (0.25f, 0.0f);
    const auto far = renderFrom (4096.25f, 0.0f);
    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_NEAR (far[i], reference[i], 1.0e-4f) << i;

    // NaN, infinity and huge magnitudes are each tried both as the starting phase and as the phase
    // offset.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f })
    {
        EXPECT_TRUE (allFinite (renderFrom (bad, 0.0f))) << bad;
        EXPECT_TRUE (allFinite (renderFrom (0.0f, bad))) << bad;
    }

    QXVFrequencyShifter s;
    s.prepareToPlay (rate, 512.0f);
    // A NaN or infinite shift frequency must still give finite output and leave a finite phase
    // behind.
    EXPECT_TRUE (allFinite (shift (s, input, std::numeric_limits<float>::quiet_NaN(), 0).left));
    EXPECT_TRUE (allFinite (shift (s, input, std::numeric_limits<float>::infinity(), 0).left));
    EXPECT_TRUE (std::isfinite (s.mPhase[0]));
}

TEST (QXVFrequencyShifter, HostileInputsGiveFiniteOutputAndTheStateRecovers)
{
    QXVFrequencyShifter shifter;
    shifter.prepareToPlay (96000.0f, 512.0f);
    shifter.setAntiFoldCutoffs (-300.0f, -300.0f, true);
    // Every hostile value is fed for eight samples at both shift signs, with the right channel
    // getting its negation.
    for (auto hz : { -300.0f, 300.0f })
    {
        shifter.mFrequency = { { hz, hz } };
        for (auto bad : hostileInputs())
            for (int i = 0; i < 8; ++i)
            {
                float l = bad, r = -bad;
                shifter.processStereo (l, r);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << bad;
            }
    }

    // Two seconds of silence later the limited inputs have died away, and a sine shifts as before.
    const auto quiet = shift (shifter, std::vector<float> (192000, 0.0f), -300.0f, 0);
    ASSERT_TRUE (allFinite (quiet.left) && allFinite (quiet.right));
    EXPECT_LT (peakAbs (quiet.left.data() + 191000, 1000), 1.0e-6f);
    // Settle 9600 samples (0.1 s), then 19200 measured samples; 2000 Hz shifted by -300 Hz lands
    // at 1700 Hz.
    const auto out = shift (shifter, makeSine (2000.0, 96000.0, 19200 + 9600), -300.0f, 9600);
    EXPECT_NEAR (toneLevelDb (out.left, 1700.0, 96000.0), 0.0, 0.1);
}

TEST (QXVFrequencyShifter, SilenceAfterNoiseLeavesNoDenormalState)
{
    QXVFrequencyShifter shifter;
    shifter.prepareToPlay (96000.0f, 512.0f);
    // The two channels get different cutoffs, so each anti-fold chain is set up separately.
    shifter.setAntiFoldCutoffs (-150.0f, -140.0f, true);
    shift (shifter, makeNoise (9600, 8), -150.0f, 0);
    shift (shifter, std::vector<float> (96000 * 3, 0.0f), -150.0f, 0);

    auto isDenormal = [] (auto v) { return std::fpclassify (v) == FP_SUBNORMAL; };
    for (const auto& section : shifter.mAntiFoldFilters)
        EXPECT_FALSE (isDenormal (section.mS1) || isDenormal (section.mS2));
    // Each Hilbert state entry holds four lanes, and every lane is checked.
    for (const auto* states : { &shifter.mHilbert.mW1, &shifter.mHilbert.mW2 })
        for (const auto& w : *states)
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_FALSE (isDenormal (w[lane]));
    for (const auto* filter : { &shifter.mLowpass, &shifter.mHighpass })
        for (const auto& channel : filter->mFilters)
            EXPECT_FALSE (isDenormal (channel.mS1) || isDenormal (channel.mS2));
}

TEST (QXVFrequencyShifter, ResetClearsTheSignalState)
{
    QXVFrequencyShifter shifter;
    shifter.prepareToPlay (96000.0f, 512.0f);
    shift (shifter, makeNoise (4800, 4), 250.0f, 0);
    shifter.reset();
    EXPECT_EQ (shifter.mPhase[0], 0.0f);
    EXPECT_EQ (shifter.mHilbertOut[1][0], 0.0f);
    // Sixty-four silent samples must come out below 1e-12, so no filter or Hilbert state survives
    // the reset.
    const auto after = shift (shifter, std::vector<float> (64, 0.0f), 250.0f, 0);
    EXPECT_LT (peakAbs (after.left), 1.0e-12f);
}
} // namespace
