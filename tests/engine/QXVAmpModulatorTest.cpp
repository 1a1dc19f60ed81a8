/*
 * Checks the stereo amplitude modulator and its table-read sine oscillator by running mono test
 * signals through processStereo and measuring output spectra, first samples and phases. modulate()
 * is the shared path: it sets the mode, prepares at 96 kHz, sets the frequency of each oscillator,
 * then feeds one sample at a time to both channels. In ring mode the input is multiplied by the
 * bipolar carrier, and in the other mode by 0.5 * carrier + 0.5. The expected levels and first
 * samples therefore differ between the two modes. The oscillator tests hold the jumped and batched
 * phase arithmetic bit for bit to repeated wrapPhase steps.
 */
#include "SignalAnalysis.h"

#include <engine/dsp/QXVAmpModulator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace orbitone::test;

namespace
{
constexpr double RATE = 96000.0;
constexpr int LENGTH = 19200; // 0.2 s: 5 Hz bins, tones 200 Hz apart sit 40 bins apart

std::vector<float> modulate (bool ringMode, float carrierHz, const std::vector<float>& input)
{
    QXVAmpModulator mod;
    mod.mRingMode = ringMode;
    mod.prepareToPlay ((float) RATE, 512.0f);
    for (auto& osc : mod.mOscillators)
        osc.mFrequency = carrierHz;

    std::vector<float> out (input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        float l = input[i], r = input[i];
        mod.processStereo (l, r);
        // Both channels get the same input, so their outputs must match exactly; only the left one
        // is kept.
        EXPECT_EQ (l, r);
        out[i] = l;
    }
    return out;
}

TEST (QXVAmpModulator, RingModulationGivesTwoSidebandsAtHalfAmplitudeAndNoCarrier)
{
    const auto out = modulate (true, 200.0f, makeSine (1000.0, RATE, LENGTH));
    // A unit sine times a unit carrier splits into two tones of amplitude 0.5 at 1000 ± 200 Hz,
    // and 20·log10(0.5) ≈ -6.02 dB; neither the input nor the carrier frequency may remain.
    EXPECT_NEAR (toneLevelDb (out, 800.0, RATE), -6.02, 0.02);
    EXPECT_NEAR (toneLevelDb (out, 1200.0, RATE), -6.02, 0.02);
    EXPECT_LT (toneLevelDb (out, 1000.0, RATE), -90.0);
    EXPECT_LT (toneLevelDb (out, 200.0, RATE), -90.0);
}

TEST (QXVAmpModulator, AmplitudeModulationKeepsTheCarrierWithHalfLevelSidebands)
{
    // Here x · (0.5c + 0.5) leaves the 1000 Hz input at 0.5 (-6.02 dB) and gives sidebands of
    // 0.25, a further 6.02 dB down.
    const auto out = modulate (false, 200.0f, makeSine (1000.0, RATE, LENGTH));
    const auto carrier = toneLevelDb (out, 1000.0, RATE);
    EXPECT_NEAR (carrier, -6.02, 0.02);
    EXPECT_NEAR (toneLevelDb (out, 800.0, RATE) - carrier, -6.02, 0.02);
    EXPECT_NEAR (toneLevelDb (out, 1200.0, RATE) - carrier, -6.02, 0.02);
    EXPECT_LT (toneLevelDb (out, 200.0, RATE), -90.0);
}

TEST (QXVAmpModulator, CarrierStartsAtItsPeakPlusThePhaseOffset)
{
    struct Case
    {
        bool ring;
        float offset, frequency, expectedFirst;
    };
    const Case cases[] = {
        { true, 0.0f, 200.0f, 1.0f },   // a quarter cycle: the carrier's peak
        { false, 0.0f, 200.0f, 1.0f },  // 0.5 * 1 + 0.5
        { true, 0.25f, 200.0f, 0.0f },  // half a cycle
        { true, 0.5f, 200.0f, -1.0f },  // three quarters
        { false, 0.5f, 200.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        QXVAmpModulator mod;
        mod.mRingMode = c.ring;
        for (auto& osc : mod.mOscillators)
        {
            osc.mPhaseOffset = c.offset;
            osc.mFrequency = c.frequency;
        }
        // Offset and frequency are set before preparation, and mCarrier[0] already holds the
        // starting carrier before any sample is processed.
        mod.prepareToPlay ((float) RATE, 64.0f);
        // mCarrier[0] is the bipolar carrier, while the expected AM output is 0.5c + 0.5;
        // inverting that gives c = 2·expected − 1, so an offset of 0.5 in AM mode expects a
        // carrier of −1.
        EXPECT_NEAR (mod.mCarrier[0], c.ring ? c.expectedFirst : 2.0f * c.expectedFirst - 1.0f, 1.0e-6f);
        // An input of 1 makes the first output equal to the gain applied to it.
        float l = 1.0f, r = 1.0f;
        mod.processStereo (l, r);
        EXPECT_NEAR (l, c.expectedFirst, 1.0e-6f) << c.offset;
    }
}

// A carrier that never moves stays at its starting peak of 1, so the gain is 1 in ring mode and
// 0.5·1 + 0.5 = 1 in AM mode.
TEST (QXVAmpModulator, ZeroHertzCarrierPassesTheSignalUnchanged)
{
    for (bool ring : { true, false })
    {
        const auto input = makeNoise (4096, 7);
        const auto out = modulate (ring, 0.0f, input);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_FLOAT_EQ (out[i], input[i]) << ring << " " << i;
    }
}

TEST (QXVAmpModulator, RestartReturnsBothCarriersToTheStartPhase)
{
    QXVAmpModulator mod;
    mod.mRingMode = true;
    mod.prepareToPlay ((float) RATE, 64.0f);
    mod.mOscillators[0].mFrequency = 123.0f;
    // A negative frequency runs the phase backwards, so the two oscillators drift apart before the
    // restart.
    mod.mOscillators[1].mFrequency = -321.0f;
    for (int i = 0; i < 1000; ++i)
    {
        float l = 1.0f, r = 1.0f;
        mod.processStereo (l, r);
    }
    mod.mStartPhase = 2.5f; // wraps to half a cycle
    mod.restartCarriers();
    // Both phases return to 0.5, whatever their frequency or direction.
    EXPECT_FLOAT_EQ (mod.mOscillators[0].mPhase, 0.5f);
    EXPECT_FLOAT_EQ (mod.mOscillators[1].mPhase, 0.5f);
    // The sine read at phase 0.5 is zero, and in ring mode the carrier equals that read.
    EXPECT_NEAR (mod.mCarrier[0], 0.0f, 1.0e-6f);
}

TEST (QXVOptimizedSineOsc, StepsReadTheTableAndRunBothWays)
{
    QXVOptimizedSineOsc osc;
    osc.prepareToPlay ((float) RATE, 64.0f);
    osc.mFrequency = 1000.0f;
    // The single-precision phase drifts by about 1e-7 cycles per sample; over 500 samples that stays
    // well inside 1e-4 of amplitude.
    for (int i = 0; i < 500; ++i)
        ASSERT_NEAR (osc.processSample(), std::sin (2.0 * PI * 1000.0 * i / RATE), 1.0e-4) << i;

    QXVOptimizedSineOsc backwards;
    backwards.prepareToPlay ((float) RATE, 64.0f);
    backwards.mFrequency = -1000.0f;
    // A negative frequency steps the phase downwards, so the output is the mirrored sine.
    for (int i = 0; i < 500; ++i)
        ASSERT_NEAR (backwards.processSample(), -std::sin (2.0 * PI * 1000.0 * i / RATE), 1.0e-4) << i;

    // Just below a whole cycle the read interpolates between the last entry and entry 0.
    const auto& table = QXVOscLookupTables::sine_table;
    EXPECT_FLOAT_EQ (osc.valueAt (1.0f - 1.0f / 4096.0f), 0.5f * (table[2047] + table[0]));
    // −0.75 wraps to 0.25, a quarter cycle, which reads the table's peak of 1.
    EXPECT_FLOAT_EQ (osc.valueAt (-0.75f), 1.0f);
    // At this magnitude a float's spacing is 0.0625, so the fraction 0.25 survives exactly and
    // still reads the peak.
    EXPECT_FLOAT_EQ (osc.valueAt (1000000.25f), 1.0f);
}

TEST (QXVOptimizedSineOsc, PhaseWrapSurvivesHugeAndNonFiniteValues)
{
    const float bad[] = { 1.0e30f, -1.0e30f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN() };
    for (auto value : bad)
    {
        QXVOptimizedSineOsc osc;
        osc.prepareToPlay ((float) RATE, 64.0f);
        osc.mPhaseOffset = value;
        // The offset is only added at the read, so it is cleared before the bad frequency is
        // tested on its own.
        ASSERT_TRUE (std::isfinite (osc.processSample())) << value;
        osc.mPhaseOffset = 0.0f;
        osc.mFrequency = value;
        ASSERT_TRUE (std::isfinite (osc.processSample())) << value;
        ASSERT_TRUE (std::isfinite (osc.mPhase)) << value;
        ASSERT_GE (osc.mPhase, 0.0f);
        ASSERT_LT (osc.mPhase, 1.0f);

        // Back to a normal frequency, the oscillator runs on from a valid phase.
        osc.mFrequency = 1000.0f;
        const auto before = osc.mPhase;
        osc.processSample();
        // After the bad step the oscillator takes an ordinary wrapped step from whatever valid
        // phase it was left at.
        EXPECT_NEAR (osc.mPhase, QXVOptimizedSineOsc::wrapPhase (before + 1000.0f / (float) RATE), 1.0e-6f);
    }
}

// Jumping the phase ahead lands bit for bit where stepping it lands, and the phases worked out for
// a run are the steps' own: increments of every size and both signs (among them ones halfway
// between two representable steps, where rounding goes to even, and ones too small to move the
// phase), from phases near 0, near binade edges and just below 1, over runs of every length, and
// from phases and increments that are not valid at all.
TEST (QXVOptimizedSineOsc, AdvancedPhaseLandsWhereTheStepsLand)
{
    // Reference for both phase helpers: wrapPhase applied once per step.
    const auto stepped = [] (float phase, float increment, int steps) {
        for (int i = 0; i < steps; ++i)
            phase = QXVOptimizedSineOsc::wrapPhase (phase + increment);
        return phase;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Besides edge values in [0, 1), this list has phases outside the valid range: negative, above
    // 1, infinite and NaN.
    std::vector<float> phases = { 0.0f, -0.0f, 1.0e-30f, 1.0e-40f, 0.25f, std::nextafter (0.5f, 0.0f), 0.5f, 0.999f, QXVOscDefines::MAX_PHASE,
                                  -0.3f, 3.7f, inf, std::numeric_limits<float>::quiet_NaN() };
    std::vector<float> increments = { 0.0f, 1.0e-9f, -1.0e-9f, 200.0f / 88200.0f, -350.0f * 3.0f / 96000.0f, 0.0625f, -0.0625f, 0.3f, 1.5f, inf,
                                      // Half a unit of the binade [0.5, 1) and of [0.25, 0.5): ties.
                                      std::ldexp (1.0f, -25), 3.0f * std::ldexp (1.0f, -26), -std::ldexp (1.0f, -25) };
    std::mt19937 random (9);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f), small (-0.02f, 0.02f);
    for (int i = 0; i < 100; ++i)
    {
        phases.push_back (unit (random));
        increments.push_back (small (random));
    }
    int checked = 0;
    for (auto phase : phases)
        for (auto increment : increments)
            for (int steps : { 0, 1, 2, 7, 64, 1000 })
            {
                const auto expected = stepped (phase, increment, steps);
                const auto actual = QXVOptimizedSineOsc::advancedPhase (phase, increment, steps);
                // memcmp compares bits, so NaN must match NaN and −0.0 is told apart from 0.0,
                // which == would not do.
                ASSERT_EQ (std::memcmp (&expected, &actual, sizeof (float)), 0)
                    << "phase " << phase << " increment " << increment << " steps " << steps << ": " << expected << " " << actual;

                std::vector<float> run ((size_t) steps + 1);
                // The run holds steps + 1 phases, and entry 0 must be the start phase unchanged,
                // even 3.7 or NaN.
                QXVOptimizedSineOsc::steppedPhases (phase, increment, run.data(), steps + 1);
                auto expectedAtK = phase;
                for (int k = 0; k <= steps; ++k)
                {
                    ASSERT_EQ (std::memcmp (&expectedAtK, &run[(size_t) k], sizeof (float)), 0)
                        << "phase " << phase << " increment " << increment << " phase " << k << " of a run: " << expectedAtK << " " << run[(size_t) k];
                    expectedAtK = stepped (expectedAtK, increment, 1);
                }
                ++checked;
            }
    // 13 fixed plus 100 random phases, 13 fixed plus 100 random increments and 6 run lengths give
    // 113 · 113 · 6 = 76,614 checks.
    EXPECT_GT (checked, 50000);
}

TEST (QXVAmpModulator, HostileInputsGiveFiniteOutputAndLeaveNoTrace)
{
    for (bool ring : { true, false })
    {
        QXVAmpModulator mod;
        mod.mRingMode = ring;
        mod.prepareToPlay ((float) RATE, 64.0f);
        for (auto& osc : mod.mOscillators)
            osc.mFrequency = 300.0f;
        for (auto bad : hostileInputs())
        {
            // Left and right get opposite signs, so each hostile value is tried in both
            // polarities.
            float l = bad, r = -bad;
            mod.processStereo (l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << bad;
            ASSERT_LE (std::abs (l), QXVDSPDefines::MAX_SIGNAL_MAGNITUDE);
        }

        const auto noise = makeNoise (2048, 3);
        for (auto x : noise)
        {
            float l = x, r = x;
            // The expected gain is read from oscillator 0 at its current phase before
            // processStereo steps it, using the same ring or AM formula as the modulator.
            const auto carrier = ring ? mod.mOscillators[0].valueAt (mod.mOscillators[0].mPhase)
                                      : 0.5f * mod.mOscillators[0].valueAt (mod.mOscillators[0].mPhase) + 0.5f;
            mod.processStereo (l, r);
            // Exact products right after the hostile inputs show that they left nothing behind in
            // the modulator's state.
            ASSERT_FLOAT_EQ (l, x * carrier);
        }
    }
}
} // namespace
