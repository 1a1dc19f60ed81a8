#include "engine/dsp/QXVAntiFoldRunSolver.h"
#include "engine/dsp/QXVFrequencyShifter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace
{
using Sections = std::array<QXVMonoTPTFilter, QXVAntiFoldRunSolver::SECTIONS>;

// A channel's anti-fold cascade at a cutoff, as the frequency shifter sets it up.
Sections makeSections (float rate, float cutoff)
{
    Sections sections;
    for (size_t s = 0; s < sections.size(); ++s)
    {
        sections[s].prepareToPlay (rate, 512.0f);
        sections[s].setParameters (HighPass, cutoff, QXVFrequencyShifterDefines::ANTI_FOLD_Q[s], true);
        sections[s].coefficientsForNextSample();
    }
    return sections;
}

float largestState (const Sections& sections)
{
    float largest = 0.0f;
    for (const auto& s : sections)
        largest = std::max ({ largest, std::abs (s.mS1), std::abs (s.mS2) });
    return largest;
}
} // namespace

// The cascade in double precision, stepped as QXVMonoTPTFilter steps a high-pass section: the
// reference both the single-precision step and the solved runs are held to.
struct ExactCascade
{
    explicit ExactCascade (const Sections& sections)
    {
        for (size_t s = 0; s < sections.size(); ++s)
            coefficients[s] = { sections[s].mCoefficients.g, sections[s].mCoefficients.h, sections[s].mCoefficients.R2 };
    }

    double step (double x)
    {
        for (size_t s = 0; s < coefficients.size(); ++s)
        {
            const auto [g, h, r2] = coefficients[s];
            auto& s1 = states[2 * s];
            auto& s2 = states[2 * s + 1];
            const auto hp = x * h - ((g + r2) * s1 + s2) * h;
            const auto bp = s1 + g * hp;
            s1 = bp + g * hp;
            s2 = s2 + 2.0 * g * bp;
            x = hp;
        }
        return x;
    }

    // The largest distance of the sections' states from these, relative to the largest of these.
    double stateError (const Sections& sections) const
    {
        double largest = 0.0, error = 0.0;
        for (size_t s = 0; s < sections.size(); ++s)
        {
            largest = std::max ({ largest, std::abs (states[2 * s]), std::abs (states[2 * s + 1]) });
            error = std::max ({ error, std::abs (states[2 * s] - sections[s].mS1), std::abs (states[2 * s + 1] - sections[s].mS2) });
        }
        return error / largest;
    }

    std::array<std::array<double, 3>, QXVAntiFoldRunSolver::SECTIONS> coefficients {};
    std::array<double, QXVAntiFoldRunSolver::STATES> states {};
};

// Runs solved at once stay as close to the exact cascade as stepping the sections in single
// precision does, or closer: from a low cutoff (poles next to 1, where a careless form loses its
// precision; there stepping itself strays by about 1e-5 of the states) to one near Nyquist, over
// many runs in a row, with and without outputs.
TEST (QXVAntiFoldRunSolver, SolvedRunsStayAsCloseToTheExactCascadeAsSteppingDoes)
{
    struct Case
    {
        float rate;
        float cutoff;
    };
    const Case cases[] = { { 88200.0f, 5.0f }, { 96000.0f, 5.0f }, { 88200.0f, 562.5f }, { 44100.0f, 9000.0f }, { 96000.0f, 40000.0f } };
    constexpr int n = QXVAntiFoldRunSolver::RUN_LENGTH;

    for (const auto& c : cases)
        for (const bool withOutput : { false, true })
        {
            SCOPED_TRACE (testing::Message() << c.cutoff << " Hz at " << c.rate << (withOutput ? ", with outputs" : ", states only"));
            auto stepped = makeSections (c.rate, c.cutoff);
            auto solved = stepped;
            ExactCascade exact (stepped);
            QXVAntiFoldRunSolver solver;
            // Tables are built on the second sight of a set of coefficients.
            EXPECT_FALSE (solver.prepareFor (solved.data()));
            ASSERT_TRUE (solver.prepareFor (solved.data()));

            std::mt19937 random (3);
            std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
            double steppedState = 0.0, solvedState = 0.0, steppedOutput = 0.0, solvedOutput = 0.0;
            for (int run = 0; run < 400; ++run)
            {
                std::array<float, n> input, output;
                // A slow tone under the noise keeps the low sections' states busy.
                for (int i = 0; i < n; ++i)
                    input[(size_t) i] = noise (random) + 0.5f * std::sin (0.002f * (float) (run * n + i));
                solver.solve (solved.data(), input.data(), withOutput ? output.data() : nullptr);
                for (int i = 0; i < n; ++i)
                {
                    float x = input[(size_t) i];
                    for (auto& section : stepped)
                        x = section.processSampleUnchecked (x);
                    const auto y = exact.step (input[(size_t) i]);
                    steppedOutput = std::max (steppedOutput, std::abs (x - y));
                    if (withOutput)
                        solvedOutput = std::max (solvedOutput, std::abs (output[(size_t) i] - y));
                }
                steppedState = std::max (steppedState, exact.stateError (stepped));
                solvedState = std::max (solvedState, exact.stateError (solved));
            }
            EXPECT_GT (largestState (stepped), 1.0e-3f);
            EXPECT_LE (solvedState, std::max (steppedState, 1.0e-6));
            EXPECT_LE (solvedOutput, std::max (steppedOutput, 1.0e-6));
        }
}

// New coefficients are not solved with the old tables: the solver waits for them to settle (a
// second sight) and then builds tables that fit.
TEST (QXVAntiFoldRunSolver, TablesFollowTheCoefficients)
{
    auto low = makeSections (88200.0f, 5.0f);
    auto middle = makeSections (88200.0f, 300.0f);
    auto high = makeSections (88200.0f, 800.0f);
    QXVAntiFoldRunSolver solver;
    EXPECT_FALSE (solver.prepareFor (low.data()));
    EXPECT_TRUE (solver.prepareFor (low.data()));
    // Coefficients that move from run to run build no tables; the old ones still fit their own.
    EXPECT_FALSE (solver.prepareFor (high.data()));
    EXPECT_FALSE (solver.prepareFor (middle.data()));
    EXPECT_TRUE (solver.prepareFor (low.data()));
    EXPECT_FALSE (solver.prepareFor (high.data()));
    ASSERT_TRUE (solver.prepareFor (high.data()));

    // The tables now fit the higher cutoff: an impulse comes out as the stepped cascade's.
    auto stepped = high;
    std::array<float, QXVAntiFoldRunSolver::RUN_LENGTH> input {}, output {};
    input[0] = 1.0f;
    solver.solve (high.data(), input.data(), output.data());
    for (size_t i = 0; i < input.size(); ++i)
    {
        float x = input[i];
        for (auto& section : stepped)
            x = section.processSampleUnchecked (x);
        EXPECT_NEAR (output[i], x, 1.0e-6f) << i;
    }
}
