#include "QXVAntiFoldRunSolver.h"

#include "QXVSampleRules.h"

namespace
{
typedef std::array<double, QXVAntiFoldRunSolver::STATES> States;

// One sample through the cascade, as QXVMonoTPTFilter::processSampleUnchecked steps a high-pass
// section (without its denormal guard); returns the last section's output.
template <typename Coefficients>
double stepCascade (const Coefficients& coefficients, States& states, double x) noexcept
{
    for (size_t s = 0; s < coefficients.size(); ++s)
    {
        const double g = coefficients[s].g, h = coefficients[s].h, r2 = coefficients[s].r2;
        double hp, bp, lp, n1, n2;
        QXVSampleRules::sectionStep (g, r2, h, x, states[2 * s], states[2 * s + 1], hp, bp, lp, n1, n2);
        states[2 * s] = n1;
        states[2 * s + 1] = n2;
        x = hp;
    }
    return x;
}
} // namespace

bool QXVAntiFoldRunSolver::prepareFor (const QXVMonoTPTFilter* sections) noexcept
{
    return prepareTables (
        [sections] (const CoefficientSet& built) {
            for (size_t s = 0; s < (size_t) SECTIONS; ++s)
            {
                const auto& c = sections[s].mCoefficients;
                if (! (c.g == built[s].g && c.h == built[s].h && c.R2 == built[s].r2))
                    return false;
            }
            return true;
        },
        [sections] {
            CoefficientSet set;
            for (size_t s = 0; s < (size_t) SECTIONS; ++s)
                set[s] = { sections[s].mCoefficients.g, sections[s].mCoefficients.h, sections[s].mCoefficients.R2 };
            return set;
        },
        _build);
}

void QXVAntiFoldRunSolver::_build (const CoefficientSet& coefficients, Tables& tables) noexcept
{
    // Each state alone, with no input: its share of the states after a step and after the run,
    // and of each output of a step.
    for (size_t j = 0; j < (size_t) STATES; ++j)
    {
        States states {};
        states[j] = 1.0;
        for (size_t n = 0; n < (size_t) RUN_LENGTH; ++n)
        {
            const auto y = stepCascade (coefficients, states, 0.0);
            if (n < (size_t) STEP_LENGTH)
                tables.stepStateToOutput[j][n] = (float) y;
            if (n + 1 == (size_t) STEP_LENGTH)
                for (size_t i = 0; i < (size_t) STATES; ++i)
                    tables.stepStateChange[j][i] = (float) (states[i] - (i == j ? 1.0 : 0.0));
        }
        for (size_t i = 0; i < (size_t) STATES; ++i)
            tables.stateChange[j][i] = (float) (states[i] - (i == j ? 1.0 : 0.0));
    }

    // A unit impulse from silence: after each step the states an input that many samples before
    // the end of a step or of the run leaves, and the impulse response within a step.
    States states {};
    for (size_t n = 0; n < (size_t) RUN_LENGTH; ++n)
    {
        const auto y = stepCascade (coefficients, states, n == 0 ? 1.0 : 0.0);
        for (size_t i = 0; i < (size_t) STATES; ++i)
            tables.inputToState[(size_t) RUN_LENGTH - 1 - n][i] = (float) states[i];
        if (n < (size_t) STEP_LENGTH)
        {
            // Input q of a step reaches outputs q onwards.
            for (size_t q = 0; q + n < (size_t) STEP_LENGTH; ++q)
                tables.stepInputToOutput[q][q + n] = (float) y;
            for (size_t i = 0; i < (size_t) STATES; ++i)
                tables.stepInputToState[(size_t) STEP_LENGTH - 1 - n][i] = (float) states[i];
        }
    }
}
