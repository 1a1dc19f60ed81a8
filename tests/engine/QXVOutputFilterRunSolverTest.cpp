#include "engine/dsp/QXVFrequencyShifter.h"
#include "engine/dsp/QXVOutputFilterRunSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using Filter = QXVOutputFilterRunSolver::Filter;

void prepare (Filter& filter, float rate, QXVFilterMode mode, float cutoff)
{
    filter.prepareToPlay (rate, 512.0f);
    filter.setParameters (mode, true, cutoff, QXVFrequencyShifterDefines::OUTPUT_Q);
    // One step settles the coefficients.
    float l = 0.0f, r = 0.0f;
    filter.processRun (&l, &r, 1);
}
} // namespace

// Runs solved eight samples at a time give what stepping both filters gives, to within the
// rounding: the shifter's own pair (22 kHz low-pass, 5 Hz high-pass, whose poles sit next to 1)
// and a resonant pair, at the oversampled and the host rates, over many runs in a row.
TEST (QXVOutputFilterRunSolver, SolvedRunsFollowTheFiltersStepBySample)
{
    struct Case
    {
        float rate;
        QXVFilterMode firstMode;
        float firstCutoff;
        QXVFilterMode secondMode;
        float secondCutoff;
    };
    const Case cases[] = { { 88200.0f, LowPass, 22000.0f, HighPass, 5.0f },
                           { 96000.0f, LowPass, 22000.0f, HighPass, 5.0f },
                           { 44100.0f, HighPass, 300.0f, LowPass, 2000.0f } };
    constexpr int n = 64;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, cutoffs " << c.firstCutoff << " and " << c.secondCutoff);
        Filter steppedFirst, steppedSecond, solvedFirst, solvedSecond;
        prepare (steppedFirst, c.rate, c.firstMode, c.firstCutoff);
        prepare (steppedSecond, c.rate, c.secondMode, c.secondCutoff);
        prepare (solvedFirst, c.rate, c.firstMode, c.firstCutoff);
        prepare (solvedSecond, c.rate, c.secondMode, c.secondCutoff);

        QXVOutputFilterRunSolver solver;
        // Tables are built on the second sight of a set of coefficients.
        EXPECT_FALSE (solver.prepareFor (solvedFirst, solvedSecond));
        ASSERT_TRUE (solver.prepareFor (solvedFirst, solvedSecond));

        std::mt19937 random (5);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        float worst = 0.0f, largest = 0.0f;
        for (int run = 0; run < 300; ++run)
        {
            std::array<float, n> expectedL, expectedR, actualL, actualR;
            for (int i = 0; i < n; ++i)
            {
                // A slow tone under the noise: the high-pass's states carry something.
                const auto slow = 0.5f * std::sin (0.0004f * (float) (run * n + i));
                expectedL[(size_t) i] = actualL[(size_t) i] = noise (random) + slow;
                expectedR[(size_t) i] = actualR[(size_t) i] = noise (random) - slow;
            }
            steppedFirst.processRun (expectedL.data(), expectedR.data(), n);
            steppedSecond.processRun (expectedL.data(), expectedR.data(), n);
            solver.solve (solvedFirst, solvedSecond, actualL.data(), actualR.data(), n);
            for (int i = 0; i < n; ++i)
            {
                largest = std::max ({ largest, std::abs (expectedL[(size_t) i]), std::abs (expectedR[(size_t) i]) });
                worst = std::max ({ worst, std::abs (expectedL[(size_t) i] - actualL[(size_t) i]), std::abs (expectedR[(size_t) i] - actualR[(size_t) i]) });
            }
        }
        EXPECT_GT (largest, 0.3f);
        // The first filter's output goes to the second unrounded: a few units of the last place.
        EXPECT_LT (worst, 1.0e-6f * largest);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (solvedSecond.mFilters[ch].mS1, steppedSecond.mFilters[ch].mS1, 1.0e-6 * std::abs (steppedSecond.mFilters[ch].mS1) + 1.0e-9);
            EXPECT_NEAR (solvedFirst.mFilters[ch].mS2, steppedFirst.mFilters[ch].mS2, 1.0e-6 * std::abs (steppedFirst.mFilters[ch].mS2) + 1.0e-9);
        }
    }
}

// No tables while a filter still has an update due; new coefficients wait for a second sight.
TEST (QXVOutputFilterRunSolver, OnlySettledFiltersAreSolved)
{
    Filter first, second;
    prepare (first, 88200.0f, LowPass, 22000.0f);
    prepare (second, 88200.0f, HighPass, 5.0f);
    QXVOutputFilterRunSolver solver;
    EXPECT_FALSE (solver.prepareFor (first, second));
    EXPECT_TRUE (solver.prepareFor (first, second));

    second.setParameters (HighPass, false, 40.0f, QXVFrequencyShifterDefines::OUTPUT_Q);
    EXPECT_FALSE (solver.prepareFor (first, second)) << "a ramp is running";
    std::vector<float> l (20000, 0.0f), r (20000, 0.0f);
    second.processRun (l.data(), r.data(), (int) l.size());
    EXPECT_FALSE (solver.prepareFor (first, second)) << "settled, but seen once";
    EXPECT_TRUE (solver.prepareFor (first, second));
}
