#include "engine/dsp/QXVFMSignalRunSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using Filter = QXVFMSignalRunSolver::Filter;

// spread moves the channels' cutoffs apart (the effect keeps it at 0).
void prepare (Filter& filter, float rate, float cutoff, float q, float spread = 0.0f)
{
    filter.prepareToPlay (rate, 512.0f);
    filter.setParameters (LowPass, true, cutoff, q);
    filter.mRamps[Filter::SpreadRamp].jump (spread);
    // One step settles the coefficients.
    float l = 0.0f, r = 0.0f;
    filter.processRun (&l, &r, 1);
    filter.reset();
}

// The FM signal's recursion in double precision: the reference both the core's single-precision
// step and the solved runs are held to.
struct ExactSignal
{
    explicit ExactSignal (const Filter& filter)
    {
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto& c = filter.mCoefficients[ch];
            coefficients[ch] = { c.b0, c.b1, c.b2, c.a1, c.a2 };
        }
    }

    double step (size_t channel, double u)
    {
        const auto [b0, b1, b2, a1, a2] = coefficients[channel];
        auto& s = states[channel];
        const double x = 0.5 * (s[0] + u);
        const double y = b0 * x + s[1];
        s[1] = b1 * x + s[2] - a1 * y;
        s[2] = b2 * x - a2 * y;
        s[0] = y;
        return y;
    }

    std::array<std::array<double, 5>, 2> coefficients {};
    std::array<std::array<double, 3>, 2> states {};
};
} // namespace

// Runs solved eight samples at a time stay as close to the exact recursion as the core's step
// (signal rounded to single precision every sample) does, or closer: the oscillator sources'
// filter, the widest and the lowest signal filters, at the oversampled rates, and channels with
// cutoffs of their own, over many runs.
TEST (QXVFMSignalRunSolver, SolvedRunsStayAsCloseToTheExactSignalAsSteppingDoes)
{
    struct Case
    {
        float rate;
        float cutoff;
        float q;
        float spread;
    };
    const Case cases[] = { { 88200.0f, 5000.0f, 0.3417f, 0.0f },
                           { 96000.0f, 20000.0f, 0.25f, 0.0f },
                           { 192000.0f, 20.0f, 0.7071f, 0.0f },
                           { 88200.0f, 2000.0f, 0.5f, 0.6f } };
    constexpr int n = 64;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.cutoff << " Hz at " << c.rate << ", spread " << c.spread);
        Filter stepped, solved;
        prepare (stepped, c.rate, c.cutoff, c.q, c.spread);
        prepare (solved, c.rate, c.cutoff, c.q, c.spread);
        ASSERT_EQ (c.spread == 0.0f, stepped.mCoefficients[0].b0 == stepped.mCoefficients[1].b0);
        ExactSignal exact (stepped);
        QXVFMSignalRunSolver solver;
        // Tables are built on the second sight of a set of coefficients.
        EXPECT_FALSE (solver.prepareFor (solved));
        ASSERT_TRUE (solver.prepareFor (solved));

        std::mt19937 random (9);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        std::array<float, 2> steppedSignal { { 0.0f, 0.0f } }, solvedSignal { { 0.0f, 0.0f } };
        double steppedError = 0.0, solvedError = 0.0, largest = 0.0;
        for (int run = 0; run < 300; ++run)
        {
            std::array<float, n> inputL, inputR, outputL, outputR;
            for (int i = 0; i < n; ++i)
            {
                // A slow tone under the noise: the low filter carries something.
                const auto slow = 0.4f * std::sin (0.0003f * (float) (run * n + i));
                inputL[(size_t) i] = noise (random) + slow;
                inputR[(size_t) i] = noise (random) - slow;
            }
            solver.solve (solved, solvedSignal, inputL.data(), inputR.data(), outputL.data(), outputR.data(), n);
            for (int i = 0; i < n; ++i)
            {
                steppedSignal[0] = 0.5f * (steppedSignal[0] + inputL[(size_t) i]);
                steppedSignal[1] = 0.5f * (steppedSignal[1] + inputR[(size_t) i]);
                stepped.processSample (steppedSignal[0], steppedSignal[1]);
                const float outputs[] = { outputL[(size_t) i], outputR[(size_t) i] };
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    const auto y = exact.step (ch, ch == 0 ? inputL[(size_t) i] : inputR[(size_t) i]);
                    largest = std::max (largest, std::abs (y));
                    steppedError = std::max (steppedError, std::abs (steppedSignal[ch] - y));
                    solvedError = std::max (solvedError, std::abs (outputs[ch] - y));
                }
            }
        }
        EXPECT_GT (largest, 0.2);
        EXPECT_LE (solvedError, std::max (steppedError, 1.0e-7 * largest));
        // What the next run starts from: the last signal and the filter's states.
        for (size_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (solvedSignal[ch], exact.states[ch][0], 1.0e-7 * largest);
            EXPECT_NEAR (solved.mFilters[ch].mS1, exact.states[ch][1], 1.0e-6 * largest);
            EXPECT_NEAR (solved.mFilters[ch].mS2, exact.states[ch][2], 1.0e-6 * largest);
        }
    }
}

// No tables while the filter still has an update due; new coefficients wait for a second sight,
// and the tables then built follow them (an impulse comes out as the stepped recursion's).
TEST (QXVFMSignalRunSolver, TablesFollowSettledCoefficients)
{
    Filter filter;
    prepare (filter, 88200.0f, 5000.0f, 0.3417f);
    QXVFMSignalRunSolver solver;
    EXPECT_FALSE (solver.prepareFor (filter));
    EXPECT_TRUE (solver.prepareFor (filter));

    filter.setParameters (LowPass, false, 900.0f, 0.6f);
    EXPECT_FALSE (solver.prepareFor (filter)) << "a ramp is running";
    std::vector<float> l (20000, 0.0f), r (20000, 0.0f);
    filter.processRun (l.data(), r.data(), (int) l.size());
    EXPECT_FALSE (solver.prepareFor (filter)) << "settled, but seen once";
    ASSERT_TRUE (solver.prepareFor (filter));

    constexpr int n = 16;
    std::array<float, n> inputL {}, inputR {}, outputL {}, outputR {};
    inputL[0] = 1.0f;
    inputR[3] = -1.0f;
    std::array<float, 2> signal { { 0.0f, 0.0f } };
    solver.solve (filter, signal, inputL.data(), inputR.data(), outputL.data(), outputR.data(), n);
    Filter reference;
    prepare (reference, 88200.0f, 900.0f, 0.6f);
    ExactSignal exact (reference);
    for (size_t i = 0; i < (size_t) n; ++i)
    {
        EXPECT_NEAR (outputL[i], exact.step (0, inputL[i]), 1.0e-7) << i;
        EXPECT_NEAR (outputR[i], exact.step (1, inputR[i]), 1.0e-7) << i;
    }
}
