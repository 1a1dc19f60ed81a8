#include "QXVAntiFoldRunSolver.h"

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
} // namespace

QXVAntiFoldRunSolver::CoefficientSet QXVAntiFoldRunSolver::_coefficientsOf (const QXVMonoTPTFilter* sections) noexcept
{
    CoefficientSet set;
    for (size_t s = 0; s < (size_t) SECTIONS; ++s)
        set[s] = { sections[s].mCoefficients.g, sections[s].mCoefficients.h, sections[s].mCoefficients.R2 };
    return set;
}

bool QXVAntiFoldRunSolver::prepareFor (const QXVMonoTPTFilter* sections) noexcept
{
    // The usual case first, without copies: the tables fit.
    bool fits = mHasTables;
    for (size_t s = 0; s < (size_t) SECTIONS && fits; ++s)
    {
        const auto& c = sections[s].mCoefficients;
        fits = c.g == mBuilt[s].g && c.h == mBuilt[s].h && c.R2 == mBuilt[s].r2;
    }
    if (fits)
    {
        mGate.tablesFit();
        return true;
    }

    const auto current = _coefficientsOf (sections);
    if (! mGate.seenTwice (current))
        return false;
    _build (current);
    mGate.tablesFit();
    return true;
}

void QXVAntiFoldRunSolver::_build (const CoefficientSet& coefficients) noexcept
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
                mStepStateToOutput[j][n] = (float) y;
            if (n + 1 == (size_t) STEP_LENGTH)
                for (size_t i = 0; i < (size_t) STATES; ++i)
                    mStepStateChange[j][i] = (float) (states[i] - (i == j ? 1.0 : 0.0));
        }
        for (size_t i = 0; i < (size_t) STATES; ++i)
            mStateChange[j][i] = (float) (states[i] - (i == j ? 1.0 : 0.0));
    }

    // A unit impulse from silence: after each step the states an input that many samples before
    // the end of a step or of the run leaves, and the impulse response within a step.
    States states {};
    for (size_t n = 0; n < (size_t) RUN_LENGTH; ++n)
    {
        const auto y = stepCascade (coefficients, states, n == 0 ? 1.0 : 0.0);
        for (size_t i = 0; i < (size_t) STATES; ++i)
            mInputToState[(size_t) RUN_LENGTH - 1 - n][i] = (float) states[i];
        if (n < (size_t) STEP_LENGTH)
        {
            // Input q of a step reaches outputs q onwards.
            for (size_t q = 0; q + n < (size_t) STEP_LENGTH; ++q)
                mStepInputToOutput[q][q + n] = (float) y;
            for (size_t i = 0; i < (size_t) STATES; ++i)
                mStepInputToState[(size_t) STEP_LENGTH - 1 - n][i] = (float) states[i];
        }
    }

    mBuilt = coefficients;
    mHasTables = true;
}
