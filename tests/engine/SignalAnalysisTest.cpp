/*
 * Checks the analysis helpers on signals whose spectrum is known, including a -80 dB tone beside a
 * full-scale one.
 */
#include "SignalAnalysis.h"

#include <gtest/gtest.h>

// The measuring tool every engine test relies on, checked on signals whose spectrum is known.
namespace
{
using namespace orbitone::test;

TEST (SignalAnalysis, MeasuresToneLevelsAndPhasesNextToAStrongTone)
{
    constexpr double rate = 96000.0;
    // 0.2 s at 96 kHz gives 5 Hz bins, so 1200 Hz lies 40 bins from 1000 Hz.
    const int n = 19200;
    auto x = makeSine (1000.0, rate, n, 1.0);
    const auto weak = makeSine (1200.0, rate, n, 1.0e-4, 0.3); // -80 dB, 40 bins away
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += weak[i];

    EXPECT_NEAR (toneLevelDb (x, 1000.0, rate), 0.0, 0.01);
    EXPECT_NEAR (toneLevelDb (x, 1200.0, rate), -80.0, 0.5);
    EXPECT_LT (toneLevelDb (x, 1400.0, rate), -120.0);
    EXPECT_NEAR (peakFrequency (x, rate, 500.0, 2000.0, 5.0), 1000.0, 0.1);

    const auto half = makeSine (440.0, rate, n, 0.5);
    // 20·log10(0.5) ≈ -6.02 dB.
    EXPECT_NEAR (toneLevelDb (half, 440.0, rate), -6.02, 0.01);
    const auto shifted = makeSine (440.0, rate, n, 0.5, PI / 2.0);
    // Dividing the phasors cancels their shared reference, leaving only the π/2 phase offset.
    EXPECT_NEAR (std::arg (tonePhasor (shifted, 440.0, rate) / tonePhasor (half, 440.0, rate)), PI / 2.0, 1.0e-6);

    EXPECT_NEAR (rms (half), 0.5 / std::sqrt (2.0), 1.0e-4);
    EXPECT_FLOAT_EQ (peakAbs (std::vector<float> { 0.1f, -0.7f, 0.3f }), 0.7f);
    EXPECT_FALSE (allFinite (std::vector<float> { 0.0f, std::numeric_limits<float>::quiet_NaN() }));
}
} // namespace
