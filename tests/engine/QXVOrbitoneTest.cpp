#include "ShifterCoreSteps.h"
#include "SignalAnalysis.h"

#include <engine/dsp/QXVOrbitoneTestAccess.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace orbitone::test;
using namespace QXVOrbitoneDefines;
using Access = QXVOrbitoneTestAccess;

namespace
{
constexpr double RATE = 96000.0;

struct Render
{
    std::vector<float> left, right;
};

// A prepared core with the shift frequencies, phase offsets, FM amount and ratio jumped to fixed
// values, a style and a source, and no feedback.
std::unique_ptr<QXVOrbitone> makeCore (int style, float shiftHz, int source = SineSource, float fmAmount = 0.0f, float fmRatio = 1.0f,
                                       double rate = RATE)
{
    auto core = std::make_unique<QXVOrbitone>();
    core->prepareToPlay ((float) rate, 512.0f);
    Access::settings (*core).mShiftStyle = style;
    Access::settings (*core).mFMSource = source;
    Access::ampModulator (*core).mRingMode = style == RingModulation;
    Access::ramps (*core)[QXVOrbitone::LeftFrequencyRamp].jump (shiftHz);
    Access::ramps (*core)[QXVOrbitone::RightFrequencyRamp].jump (shiftHz);
    Access::ramps (*core)[QXVOrbitone::LeftPhaseOffsetRamp].jump (0.0f);
    Access::ramps (*core)[QXVOrbitone::RightPhaseOffsetRamp].jump (0.0f);
    Access::ramps (*core)[QXVOrbitone::DriveRamp].jump (0.0f);
    Access::ramps (*core)[QXVOrbitone::FMAmountRamp].jump (fmAmount);
    Access::ramps (*core)[QXVOrbitone::FMRatioRamp].jump (fmRatio);
    Access::shifter (*core).setAntiFoldCutoffs (shiftHz, shiftHz, true);
    Access::fmFilter (*core).setParameters (LowPass, true, 5000.0f, 0.3417f);
    core->reset (true);
    return core;
}

Render render (QXVOrbitone& core, const std::vector<float>& input, int settle, const std::vector<float>* sidechain = nullptr)
{
    Render out;
    for (size_t i = 0; i < input.size(); ++i)
    {
        float l = input[i], r = input[i];
        const auto sc = sidechain != nullptr ? (*sidechain)[i] : 0.0f;
        processCoreSample (core, l, r, sc, sc);
        if ((int) i >= settle)
        {
            out.left.push_back (l);
            out.right.push_back (r);
        }
    }
    return out;
}
} // namespace

TEST (QXVOrbitone, FrequencyShiftRingAndAmplitudeModulationLevels)
{
    struct Case
    {
        int style;
        float shiftHz;
        std::vector<std::pair<double, double>> tones; // frequency, expected level in dB (below -70: absent)
    };
    const Case cases[] = {
        { FrequencyShift, 200.0f, { { 1200.0, 0.0 }, { 800.0, -200.0 }, { 1000.0, -200.0 } } },
        { FrequencyShift, -200.0f, { { 800.0, 0.0 }, { 1200.0, -200.0 }, { 1000.0, -200.0 } } },
        // Ring: both sidebands at half amplitude, no carrier.
        { RingModulation, 200.0f, { { 800.0, -6.02 }, { 1200.0, -6.02 }, { 1000.0, -200.0 } } },
        // Amplitude: the input at half amplitude plus sidebands at a quarter.
        { AmplitudeModulation, 200.0f, { { 1000.0, -6.02 }, { 800.0, -12.04 }, { 1200.0, -12.04 } } },
    };
    const int settle = (int) (0.25 * RATE), n = (int) (0.2 * RATE);
    const auto input = makeSine (1000.0, RATE, settle + n);
    for (const auto& c : cases)
    {
        auto core = makeCore (c.style, c.shiftHz);
        const auto out = render (*core, input, settle);
        for (const auto& [frequency, expectedDb] : c.tones)
        {
            const auto level = toneLevelDb (out.left, frequency, RATE);
            if (expectedDb < -70.0)
                EXPECT_LT (level, -70.0) << c.style << " " << c.shiftHz << " " << frequency;
            else
                EXPECT_NEAR (level, expectedDb, 0.1) << c.style << " " << c.shiftHz << " " << frequency;
        }
        EXPECT_EQ (out.left, out.right);
    }
}

TEST (QXVOrbitone, FeedbackRepeatsEveryDelayPlusOneSampleWithTheLoopGain)
{
    // Ring modulation at 0 Hz with the carrier at its peak passes the signal unchanged, so the loop
    // holds nothing but the delay and the gain.
    auto core = makeCore (RingModulation, 0.0f);
    Access::feedbackFilterActive (*core) = false;
    constexpr int delay = 480;
    constexpr float gain = 0.5f;
    Access::delay (*core).mRamps[QXVSimpleDelay::LeftTimeRamp].jump ((float) delay / (float) RATE);
    Access::delay (*core).mRamps[QXVSimpleDelay::RightTimeRamp].jump ((float) delay / (float) RATE);
    Access::delay (*core).mRamps[QXVSimpleDelay::FeedbackGainRamp].jump (gain);

    std::vector<float> impulse (5 * (delay + 1) + 10, 0.0f);
    impulse[0] = 1.0f;
    const auto out = render (*core, impulse, 0);
    for (int k = 0; k <= 4; ++k)
        EXPECT_NEAR (out.left[(size_t) (k * (delay + 1))], std::pow (gain, (float) k), 1.0e-5f) << k;

    double between = 0.0;
    for (size_t i = 1; i < out.left.size(); ++i)
        if (i % (delay + 1) != 0)
            between += std::abs (out.left[i]);
    EXPECT_LT (between, 1.0e-4);

    // Cross feedback swaps the channels in the loop: an impulse on the left echoes on the right.
    auto crossed = makeCore (RingModulation, 0.0f);
    Access::feedbackFilterActive (*crossed) = false;
    crossed->setCrossFeedback (true);
    Access::delay (*crossed).mRamps[QXVSimpleDelay::LeftTimeRamp].jump ((float) delay / (float) RATE);
    Access::delay (*crossed).mRamps[QXVSimpleDelay::RightTimeRamp].jump ((float) delay / (float) RATE);
    Access::delay (*crossed).mRamps[QXVSimpleDelay::FeedbackGainRamp].jump (gain);
    float l = 1.0f, r = 0.0f;
    processCoreSample (*crossed, l, r, 0.0f, 0.0f);
    for (int i = 1; i <= delay + 1; ++i)
    {
        l = r = 0.0f;
        processCoreSample (*crossed, l, r, 0.0f, 0.0f);
    }
    EXPECT_NEAR (r, gain, 1.0e-5f);
    EXPECT_NEAR (l, 0.0f, 1.0e-6f);
}

TEST (QXVOrbitone, FMSidebandsSitAtMultiplesOfTheRatioTimesTheShift)
{
    const int settle = (int) (0.25 * RATE), n = (int) (0.2 * RATE);
    const auto input = makeSine (1000.0, RATE, settle + n);
    struct Case
    {
        int source;
        float ratio;
    };
    for (const auto& c : { Case { SineSource, 1.0f }, Case { EvenSource, 0.5f }, Case { DirtySource, 2.0f } })
    {
        // 1 kHz shifted up by 400 Hz: the modulator runs at ratio x 400 Hz.
        const auto sideband = 400.0 * c.ratio;
        auto plain = makeCore (FrequencyShift, 400.0f, c.source, 0.0f, c.ratio);
        const auto without = render (*plain, input, settle);
        auto modulated = makeCore (FrequencyShift, 400.0f, c.source, 1.0f, c.ratio);
        const auto with = render (*modulated, input, settle);

        EXPECT_LT (toneLevelDb (without.left, 1400.0 + sideband, RATE), -70.0) << c.source;
        EXPECT_GT (toneLevelDb (with.left, 1400.0 + sideband, RATE), -40.0) << c.source;
        EXPECT_GT (toneLevelDb (with.left, 1400.0 - sideband, RATE), -40.0) << c.source;
        EXPECT_EQ (with.left, with.right) << c.source;
    }
}

TEST (QXVOrbitone, SidechainSourceModulatesByTheSidechainSignal)
{
    const int settle = (int) (0.25 * RATE), n = (int) (0.2 * RATE);
    const auto input = makeSine (1000.0, RATE, settle + n);
    const auto sidechain = makeSine (300.0, RATE, settle + n, 0.25);
    const std::vector<float> silence (input.size(), 0.0f);

    auto core = makeCore (FrequencyShift, 200.0f, SidechainSource, 1.0f);
    const auto with = render (*core, input, settle, &sidechain);
    auto quiet = makeCore (FrequencyShift, 200.0f, SidechainSource, 1.0f);
    const auto without = render (*quiet, input, settle, &silence);

    EXPECT_GT (toneLevelDb (with.left, 1500.0, RATE), -40.0);
    EXPECT_GT (toneLevelDb (with.left, 900.0, RATE), -40.0);
    EXPECT_LT (toneLevelDb (without.left, 1500.0, RATE), -70.0);
    EXPECT_NEAR (toneLevelDb (without.left, 1200.0, RATE), 0.0, 0.1);
}

TEST (QXVOrbitone, SoftSyncNoiseAndInputSources)
{
    // Soft sync on silent (+0) input keeps the shift frequencies positive; on negative input they
    // turn negative.
    auto core = makeCore (RingModulation, 100.0f);
    Access::settings (*core).mSoftSyncActive = true;
    float l = 0.0f, r = -0.0f;
    processCoreSample (*core, l, r, 0.0f, 0.0f);
    EXPECT_GT (Access::ampModulator (*core).mOscillators[0].mFrequency, 0.0f);
    EXPECT_LT (Access::ampModulator (*core).mOscillators[1].mFrequency, 0.0f);

    // Noise is the same in both channels.
    auto noisy = makeCore (FrequencyShift, 100.0f, NoiseSource, 1.0f);
    for (int i = 0; i < 1000; ++i)
    {
        l = r = 0.3f;
        processCoreSample (*noisy, l, r, 0.0f, 0.0f);
        ASSERT_EQ (Access::fmSignal (*noisy)[0], Access::fmSignal (*noisy)[1]);
    }
    EXPECT_NE (Access::fmSignal (*noisy)[0], 0.0f);
}

TEST (QXVOrbitone, NonFiniteStateResetsTheCoreAndTheLongestDelayNeverReadsItsOwnWrite)
{
    auto core = makeCore (FrequencyShift, 200.0f);
    Access::delay (*core).mRamps[QXVSimpleDelay::FeedbackGainRamp].jump (0.9f);
    const auto inputs = hostileInputs();
    for (int rep = 0; rep < 200; ++rep)
        for (auto x : inputs)
        {
            float l = x, r = -x;
            processCoreSample (*core, l, r, x, x);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << x;
        }
    // A non-finite value in the loop's state does not survive one sample.
    for (bool filtered : { true, false })
    {
        Access::feedbackFilterActive (*core) = filtered;
        Access::delay (*core).mOutput = { { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() } };
        Access::fmSignal (*core) = { { std::numeric_limits<float>::quiet_NaN(), 1.0f } };
        float l = 0.5f, r = 0.5f;
        processCoreSample (*core, l, r, 0.0f, 0.0f);
        EXPECT_TRUE (std::isfinite (l) && std::isfinite (r)) << filtered;
        EXPECT_TRUE (std::isfinite (Access::delay (*core).mOutput[0]) && std::isfinite (Access::delay (*core).mOutput[1])) << filtered;
        EXPECT_TRUE (std::isfinite (Access::fmSignal (*core)[0]) && std::isfinite (Access::fmSignal (*core)[1])) << filtered;
    }

    // At 100 Hz the line holds 24 s = 2400 samples plus headroom; the longest delay returns an
    // impulse 2400 steps later and never the sample written in the same step.
    QXVSimpleDelay delay;
    delay.prepareToPlay (100.0f, 64.0f);
    for (auto ramp : { QXVSimpleDelay::LeftTimeRamp, QXVSimpleDelay::RightTimeRamp })
        delay.mRamps[ramp].jump (1000.0f);
    delay.step (1.0f, 1.0f);
    EXPECT_EQ (delay.mOutput[0], 0.0f);
    int arrival = -1;
    for (int i = 1; i < 5000 && arrival < 0; ++i)
    {
        delay.step (0.0f, 0.0f);
        if (delay.mOutput[0] != 0.0f)
            arrival = i;
    }
    EXPECT_EQ (arrival, 2400);
}

TEST (QXVOrbitone, TimelinePositionPlacesLfoAndOscillatorPhases)
{
    auto core = makeCore (FrequencyShift, 100.0f);
    Access::lfos (*core)[0].mRate = 1.0;
    Access::lfos (*core)[1].mRate = 4.0;
    float l = 0.0f, r = 0.0f;
    processCoreSample (*core, l, r, 0.0f, 0.0f); // the shifter takes its frequencies
    const double position = 0.3 * RATE;
    const auto runningPhase = Access::shifter (*core).mPhase[0];
    core->setTimeInSamples (position, false);
    EXPECT_NEAR (Access::lfos (*core)[0].mPhase, 0.3, 1.0e-9);
    EXPECT_NEAR (Access::lfos (*core)[1].mPhase, 0.2, 1.0e-9);
    EXPECT_EQ (Access::shifter (*core).mPhase[0], runningPhase); // oscillators left alone

    core->setTimeInSamples (position, true);
    EXPECT_NEAR (Access::shifter (*core).mPhase[0], 0.0f, 1.0e-4f); // 30 whole cycles at 100 Hz
    core->setTimeInSamples (position + 0.0025 * RATE, true);
    EXPECT_NEAR (Access::shifter (*core).mPhase[0], 0.25f, 1.0e-4f);
    // The carriers keep their last frequency (440 Hz here): 133.1 cycles plus the start phase.
    EXPECT_NEAR (Access::ampModulator (*core).mOscillators[0].mPhase, 0.35f, 1.0e-3f);
}

// The block processing (staged runs where the feedback delay allows, sample by sample elsewhere)
// gives what processSample gives, through moving ramps, feedback with saturation, delays that cross
// from long to a single sample and back, every style and source, and both delay read modes. With
// settled filters' runs solved at once the rounding differs, and the feedback (0.9, saturated)
// carries it on: within 1e-5 of the peak then, 1e-6 stepping.
TEST (QXVOrbitone, BlockProcessingMatchesSampleBySampleProcessing)
{
    for (const bool solve : { false, true })
    {
        SCOPED_TRACE (solve ? "settled filters' runs solved" : "every run stepped");
        struct Case
        {
            int style;
            int source;
            int interpolate;
            bool crossFeedback;
            bool softSync;
        };
        const Case cases[] = {
            { FrequencyShift, SineSource, 1, false, false },   { FrequencyShift, EvenSource, 1, true, false },
            { FrequencyShift, DirtySource, 1, false, false },  { FrequencyShift, NoiseSource, 0, false, false },
            { FrequencyShift, InputSource, 1, false, true },   { FrequencyShift, OutputSource, 0, true, false },
            { FrequencyShift, SidechainSource, 1, false, true }, { RingModulation, SineSource, 1, false, false },
            { AmplitudeModulation, SidechainSource, 0, true, false }, { RingModulation, NoiseSource, 1, false, true },
            { RingModulation, DirtySource, 1, true, true },  { AmplitudeModulation, OutputSource, 0, false, false },
        };

        const auto input = makeNoise (24000, 11u, 0.5f);
        auto sidechain = makeNoise (24000, 12u, 0.5f);

        for (const auto& c : cases)
        {
            std::array<std::unique_ptr<QXVOrbitone>, 2> cores;
            for (auto& core : cores)
            {
                core = makeCore (c.style, -150.0f, c.source, 0.6f, 2.0f);
                Access::noiseRandom (*core).setSeed (7);
                Access::delay (*core).mInterpolate = c.interpolate;
                Access::settings (*core).mSoftSyncActive = c.softSync;
                core->setCrossFeedback (c.crossFeedback);
                Access::feedbackFilter (*core).setBand (900.0f, 0.6f, true);
                // Delay times glide in 2 ms, so each segment reaches its delay and holds it.
                for (auto& ramp : Access::delay (*core).mRamps)
                    ramp.resetRamp (RATE, 0.002);
                Access::delay (*core).mRamps[QXVSimpleDelay::FeedbackGainRamp].jump (0.9f);
                Access::ramps (*core)[QXVOrbitone::DriveRamp].jump (0.7f);
            }
            Access::solveSettledFilters (*cores[1]) = solve;

            std::array<std::vector<float>, 2> left, right;
            for (size_t k = 0; k < 2; ++k)
            {
                left[k] = input;
                right[k] = input;
                std::reverse (right[k].begin(), right[k].end());
            }

            // Every 1000 samples new targets: shift frequencies across 0 Hz, phase offsets, FM amount,
            // and delay times between 0.02 s (staged) and 0 (one sample, sample by sample).
            const float delayTimes[] = { 0.02f, 0.0f, 0.0013f, 0.00015f, 0.01f, 0.0002f };
            for (int start = 0, step = 0; start < (int) input.size(); start += 1000, ++step)
            {
                for (auto& core : cores)
                {
                    Access::ramps (*core)[QXVOrbitone::LeftFrequencyRamp].setTargetValue (step % 2 == 0 ? 300.0f : -40.0f);
                    Access::ramps (*core)[QXVOrbitone::RightFrequencyRamp].setTargetValue (step % 3 == 0 ? -500.0f : 5.0f);
                    Access::ramps (*core)[QXVOrbitone::LeftPhaseOffsetRamp].setTargetValue (0.1f * (float) step);
                    Access::ramps (*core)[QXVOrbitone::FMAmountRamp].setTargetValue (step % 2 == 0 ? 0.9f : 0.1f);
                    Access::shifter (*core).setAntiFoldCutoffs (step % 2 == 0 ? 300.0f : -40.0f, step % 3 == 0 ? -500.0f : 5.0f, false);
                    Access::delay (*core).mRamps[QXVSimpleDelay::LeftTimeRamp].setTargetValue (delayTimes[step % 6]);
                    Access::delay (*core).mRamps[QXVSimpleDelay::RightTimeRamp].setTargetValue (delayTimes[(step + 2) % 6]);
                }
                const int length = std::min (1000, (int) input.size() - start);
                for (int i = start; i < start + length; ++i)
                    processCoreSample (*cores[0], left[0][(size_t) i], right[0][(size_t) i], sidechain[(size_t) i], sidechain[(size_t) i]);
                // Host-like pieces of uneven lengths.
                for (int i = start, piece = 0; i < start + length; ++piece)
                {
                    const int n = std::min (start + length - i, piece % 2 == 0 ? 333 : 97);
                    processCoreBlock (*cores[1], left[1].data() + i, right[1].data() + i, sidechain.data() + i, sidechain.data() + i, n);
                    i += n;
                }
            }

            float largest = 0.0f, difference = 0.0f;
            for (size_t i = 0; i < input.size(); ++i)
            {
                largest = std::max ({ largest, std::abs (left[0][i]), std::abs (right[0][i]) });
                difference = std::max ({ difference, std::abs (left[0][i] - left[1][i]), std::abs (right[0][i] - right[1][i]) });
            }
            EXPECT_GT (largest, 0.05f) << c.style << " " << c.source;
            // Stepped, every rule is the same expression in both paths: the same numbers. Solved, the
            // solvers' sums round in another order.
            if (solve)
                EXPECT_LE (difference, 1.0e-5f * std::max (1.0f, largest)) << c.style << " " << c.source << " largest " << largest;
            else
                EXPECT_EQ (difference, 0.0f) << c.style << " " << c.source << " largest " << largest;
        }
    }
}

// Noise, then digital silence long enough for every state to settle to zero, then sound that starts
// inside a run of 64 samples (after a silent first half): runs of silence into stages at rest are
// passed over, and block processing must still give exactly what sample-by-sample processing
// gives, the onset and its tail included.
TEST (QXVOrbitone, SoundAfterSettledSilenceMatchesSampleBySampleProcessing)
{
    for (const float shiftHz : { -150.0f, 0.0f, 300.0f })
    {
        std::array<std::unique_ptr<QXVOrbitone>, 2> cores { { makeCore (FrequencyShift, shiftHz), makeCore (FrequencyShift, shiftHz) } };
        Access::solveSettledFilters (*cores[1]) = false;
        auto input = makeNoise (4000, 21u, 0.5f);
        input.resize (200000, 0.0f);
        const int onset = 4000 + 150000 + 40; // mid-run
        for (int i = onset; i < onset + 3000; ++i)
            input[(size_t) i] = 0.3f * std::sin (0.05f * (float) i);

        std::array<std::vector<float>, 2> left { { input, input } }, right { { input, input } };
        for (size_t i = 0; i < input.size(); ++i)
            processCoreSample (*cores[0], left[0][i], right[0][i], 0.0f, 0.0f);
        for (int i = 0; i < (int) input.size(); i += 512)
            processCoreBlock (*cores[1], left[1].data() + i, right[1].data() + i, nullptr, nullptr, std::min (512, (int) input.size() - i));

        int mismatches = 0;
        for (size_t i = 0; i < input.size(); ++i)
            mismatches += (std::memcmp (&left[0][i], &left[1][i], sizeof (float)) != 0 || std::memcmp (&right[0][i], &right[1][i], sizeof (float)) != 0) ? 1 : 0;
        EXPECT_EQ (mismatches, 0) << shiftHz;
        float onsetLevel = 0.0f;
        for (int i = onset; i < onset + 3000; ++i)
            onsetLevel = std::max (onsetLevel, std::abs (left[1][(size_t) i]));
        EXPECT_GT (onsetLevel, 0.05f) << shiftHz;
    }
}

// An FM oscillator step that lands between the largest wrapped phase and 1 (1 - 2^-24, which the
// wrap holds at 1 - 2^-23): block processing takes the same step as sample-by-sample processing,
// for the sources whose oscillators run staged (Sine) and stepped after the output (Dirty).
TEST (QXVOrbitone, OscillatorStepsAtTheEdgeOfTheCycleMatchSampleBySampleProcessing)
{
    // 375 Hz at 96 kHz is a step of 2^-8 exactly, so the first step lands on 1 - 2^-24.
    const float start = 1.0f - std::ldexp (1.0f, -8) - std::ldexp (1.0f, -24);
    for (const int source : { SineSource, DirtySource })
    {
        std::array<std::unique_ptr<QXVOrbitone>, 2> cores { { makeCore (FrequencyShift, 375.0f, source, 0.5f),
                                                              makeCore (FrequencyShift, 375.0f, source, 0.5f) } };
        for (auto& core : cores)
            for (auto& osc : Access::fmOscillators (*core))
                osc.mPhase = start;
        Access::solveSettledFilters (*cores[1]) = false;

        const auto input = makeNoise (256, 31u, 0.5f);
        std::array<std::vector<float>, 2> left { { input, input } }, right { { input, input } };
        for (size_t i = 0; i < input.size(); ++i)
            processCoreSample (*cores[0], left[0][i], right[0][i], 0.0f, 0.0f);
        processCoreBlock (*cores[1], left[1].data(), right[1].data(), nullptr, nullptr, (int) input.size());

        int mismatches = 0;
        for (size_t i = 0; i < input.size(); ++i)
            mismatches += (std::memcmp (&left[0][i], &left[1][i], sizeof (float)) != 0 || std::memcmp (&right[0][i], &right[1][i], sizeof (float)) != 0) ? 1 : 0;
        EXPECT_EQ (mismatches, 0) << source;
        EXPECT_EQ (Access::fmOscillators (*cores[0])[0].mPhase, Access::fmOscillators (*cores[1])[0].mPhase) << source;
    }
}

// Noise and then silence through a downward shift: as the anti-fold sections decay, their guard
// clears each state where it falls below the denormal range. Run a block at a time, the sections
// must hold exactly the states of sample-by-sample processing after every block, through the
// moment the guard fires, with the shift settled and with it gliding (the sections' coefficients
// moving from sample to sample). Where settled runs are solved at once, the states follow within
// the rounding (stepping itself strays by about 1e-5 of the largest state from exact arithmetic)
// and the guard still clears them in the silence.
TEST (QXVOrbitone, AntiFoldStatesFollowSampleBySampleProcessingIntoSilence)
{
    for (const bool solve : { false, true })
        for (const bool gliding : { false, true })
        {
            SCOPED_TRACE (gliding ? "gliding shift" : "settled shift");
            SCOPED_TRACE (solve ? "settled runs solved" : "every run stepped");
            std::array<std::unique_ptr<QXVOrbitone>, 2> cores { { makeCore (FrequencyShift, -150.0f), makeCore (FrequencyShift, -150.0f) } };
            Access::solveSettledFilters (*cores[1]) = solve;
            auto input = makeNoise (4096, 5u, 0.5f);
            input.resize ((size_t) RATE, 0.0f);

            constexpr int block = 64;
            int blocksWithClearedStates = 0, mismatchedBlocks = 0, glidingBlocks = 0;
            std::vector<float> left = input, right = input;
            for (int start = 0, b = 0; start < (int) input.size(); start += block, ++b)
            {
                if (gliding && b % 5 == 0)
                    for (auto& core : cores)
                        Access::shifter (*core).setAntiFoldCutoffs (b % 10 == 0 ? -400.0f : -150.0f, b % 15 == 0 ? -90.0f : -700.0f, false);
                glidingBlocks += Access::shifter (*cores[1]).mAntiFoldFilters[0].mNeedsUpdate ? 1 : 0;
                for (int i = start; i < start + block; ++i)
                {
                    float l = input[(size_t) i], r = input[(size_t) i];
                    processCoreSample (*cores[0], l, r, 0.0f, 0.0f);
                }
                processCoreBlock (*cores[1], left.data() + start, right.data() + start, nullptr, nullptr, block);

                bool same = true, cleared = true;
                float largest = 0.0f;
                for (const auto& section : Access::shifter (*cores[0]).mAntiFoldFilters)
                    largest = std::max ({ largest, std::abs (section.mS1), std::abs (section.mS2) });
                const auto near = [solve, largest] (float expected, float actual) {
                    return solve ? std::abs (expected - actual) <= 1.0e-4f * largest + 1.0e-14f : expected == actual;
                };
                for (size_t s = 0; s < Access::shifter (*cores[0]).mAntiFoldFilters.size(); ++s)
                {
                    const auto& expected = Access::shifter (*cores[0]).mAntiFoldFilters[s];
                    const auto& actual = Access::shifter (*cores[1]).mAntiFoldFilters[s];
                    const bool actualCleared = actual.mS1 == 0.0f && actual.mS2 == 0.0f;
                    same = same && near (expected.mS1, actual.mS1) && near (expected.mS2, actual.mS2) && expected.mCoefficients.g == actual.mCoefficients.g
                           && expected.mCoefficients.h == actual.mCoefficients.h && expected.mNeedsUpdate == actual.mNeedsUpdate
                           && expected.mRamps[QXVMonoTPTFilter::CutoffRamp].getCurrentValue() == actual.mRamps[QXVMonoTPTFilter::CutoffRamp].getCurrentValue();
                    cleared = cleared && expected.mS1 == 0.0f && expected.mS2 == 0.0f && actualCleared;
                }
                mismatchedBlocks += same ? 0 : 1;
                blocksWithClearedStates += cleared ? 1 : 0;
            }
            EXPECT_EQ (mismatchedBlocks, 0);
            // The fixture reaches the guard: the sample-by-sample states end cleared.
            EXPECT_GT (blocksWithClearedStates, 0);
            if (gliding)
                EXPECT_GT (glidingBlocks, 100);
        }
}

// The FM signal from the input source through noise, a burst far beyond the FM filter's input
// limit, noise again and silence: run a block at a time with settled runs solved at once, the FM
// signal and its filter's states follow sample-by-sample processing within the rounding after every
// block, the limit still holds the burst, and the filter's guard still clears its states as the
// signal decays in the silence.
TEST (QXVOrbitone, FMSignalFollowsSampleBySampleProcessingThroughItsGuards)
{
    std::array<std::unique_ptr<QXVOrbitone>, 2> cores { { makeCore (FrequencyShift, 150.0f, InputSource, 0.8f),
                                                          makeCore (FrequencyShift, 150.0f, InputSource, 0.8f) } };
    for (auto& core : cores)
        Access::fmFilter (*core).setParameters (LowPass, true, 20000.0f, 0.25f);
    auto input = makeNoise (4096, 8u, 0.5f);
    input.resize (4096 + 128, 1.0e8f);
    const auto more = makeNoise (4096, 9u, 0.5f);
    input.insert (input.end(), more.begin(), more.end());
    input.resize ((size_t) RATE / 4, 0.0f);

    constexpr int block = 64;
    int mismatchedBlocks = 0, clearedBlocks = 0;
    float loudest = 0.0f;
    std::vector<float> left = input, right = input;
    for (int start = 0; start < (int) input.size(); start += block)
    {
        for (int i = start; i < start + block; ++i)
        {
            float l = input[(size_t) i], r = input[(size_t) i];
            processCoreSample (*cores[0], l, r, 0.0f, 0.0f);
        }
        processCoreBlock (*cores[1], left.data() + start, right.data() + start, nullptr, nullptr, block);

        const auto near = [] (double expected, double actual) { return std::abs (expected - actual) <= 1.0e-4 * std::abs (expected); };
        bool same = true, cleared = true;
        for (size_t c = 0; c < 2; ++c)
        {
            const auto& expected = Access::fmFilter (*cores[0]).mFilters[c];
            const auto& actual = Access::fmFilter (*cores[1]).mFilters[c];
            same = same && near (Access::fmSignal (*cores[0])[c], Access::fmSignal (*cores[1])[c]) && near (expected.mS1, actual.mS1) && near (expected.mS2, actual.mS2);
            cleared = cleared && expected.mS1 == 0.0 && expected.mS2 == 0.0 && actual.mS1 == 0.0 && actual.mS2 == 0.0;
            loudest = std::max (loudest, std::abs (Access::fmSignal (*cores[0])[c]));
        }
        mismatchedBlocks += same ? 0 : 1;
        clearedBlocks += cleared ? 1 : 0;
    }
    EXPECT_EQ (mismatchedBlocks, 0);
    // The burst reaches the limit on the filter's input, and the silence the guard.
    EXPECT_GT (loudest, 0.5e6f);
    EXPECT_LT (loudest, 2.0e6f);
    EXPECT_GT (clearedBlocks, 0);
}

// Noise into the feedback loop (0.9, through a narrow band-pass), then silence, and a second later
// the loop opens (gain 0): the band-pass rings down until its guard clears its states. Run a block at a time with settled band-pass runs
// solved at once, the band-pass states follow sample-by-sample processing within 1e-5 of their
// peak (the loop carries the rounding on) after every block, the solved runs do differ in the last bits, and
// the guard still clears the states in the silence, as it does stepping (no state is ever left
// between zero and the guard's level).
TEST (QXVOrbitone, FeedbackBandPassStatesFollowSampleBySampleProcessingIntoSilence)
{
    std::array<std::unique_ptr<QXVOrbitone>, 2> cores { { makeCore (FrequencyShift, 30.0f), makeCore (FrequencyShift, 30.0f) } };
    for (auto& core : cores)
    {
        Access::feedbackFilter (*core).setBand (700.0f, 0.3f, true);
        for (auto ramp : { QXVSimpleDelay::LeftTimeRamp, QXVSimpleDelay::RightTimeRamp })
            Access::delay (*core).mRamps[ramp].jump (0.01f);
        Access::delay (*core).mRamps[QXVSimpleDelay::FeedbackGainRamp].jump (0.9f);
        Access::ramps (*core)[QXVOrbitone::DriveRamp].jump (0.5f);
    }
    auto input = makeNoise (8192, 9u, 0.5f);
    input.resize (8 * (size_t) RATE, 0.0f);

    constexpr int block = 64;
    int mismatchedBlocks = 0, inexactBlocks = 0, clearedBlocks = 0, belowTheGuard = 0;
    double largest = 0.0; // the largest state so far: the loop carries the rounding on as it decays
    std::vector<float> left = input, right = input;
    for (int start = 0; start < (int) input.size(); start += block)
    {
        // After a second the loop opens: the band-pass rings down from zero input.
        if (start == (int) RATE)
            for (auto& core : cores)
                Access::delay (*core).mRamps[QXVSimpleDelay::FeedbackGainRamp].jump (0.0f);
        for (int i = start; i < start + block; ++i)
        {
            float l = input[(size_t) i], r = input[(size_t) i];
            processCoreSample (*cores[0], l, r, 0.0f, 0.0f);
        }
        processCoreBlock (*cores[1], left.data() + start, right.data() + start, nullptr, nullptr, block);

        const auto states = [] (QXVOrbitone& core) {
            std::array<double, 8> s {};
            size_t k = 0;
            for (const auto* filter : { &Access::feedbackFilter (core).mUpperFilter, &Access::feedbackFilter (core).mLowerFilter })
                for (const auto& channel : filter->mFilters)
                {
                    s[k++] = channel.mS1;
                    s[k++] = channel.mS2;
                }
            return s;
        };
        const auto expected = states (*cores[0]), actual = states (*cores[1]);
        for (auto v : expected)
            largest = std::max (largest, std::abs (v));
        bool near = true, cleared = true;
        for (size_t k = 0; k < expected.size(); ++k)
        {
            near = near && std::abs (expected[k] - actual[k]) <= 1.0e-5 * largest;
            cleared = cleared && expected[k] == 0.0 && actual[k] == 0.0;
        }
        // Each channel's pair of states is either cleared or above the guard's level.
        for (size_t k = 0; k < actual.size(); k += 2)
        {
            const auto size = std::abs (actual[k]) + std::abs (actual[k + 1]);
            belowTheGuard += size > 0.0 && size < QXVIIRFilter::DENORMAL_GUARD ? 1 : 0;
        }
        mismatchedBlocks += near ? 0 : 1;
        inexactBlocks += expected != actual ? 1 : 0;
        clearedBlocks += cleared && largest > 0.0 ? 1 : 0;
    }
    EXPECT_EQ (mismatchedBlocks, 0);
    EXPECT_EQ (belowTheGuard, 0);
    EXPECT_GT (inexactBlocks, 10);
    EXPECT_GT (clearedBlocks, 0);
}
