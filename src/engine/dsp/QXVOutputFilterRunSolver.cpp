/*
 * Builds the output run solver's tables. Both filters' coefficients are gathered per channel into
 * one ten-value set. prepareFor hands prepareTables three things: the compare, the gather, and the
 * build. The build steps the two biquads in series through buildLinearStepTables.
 */
#include "QXVOutputFilterRunSolver.h"

#include "QXVLinearStepTables.h"
#include "QXVSampleRules.h"

namespace
{
typedef std::array<double, QXVOutputFilterRunSolver::STATES> States;

// One sample through both filters, as QXVIIRFilter::processSample steps (without its guard);
// returns the second filter's output.
template <typename Values>
double stepPair (const Values& c, States& s, double x) noexcept
{
    // The first filter's output x feeds the second directly, still in double precision. States 0
    // and 1 belong to the first filter, and states 2 and 3 to the second.
    for (size_t f = 0; f < 2; ++f)
    {
        double y, n1, n2;
        QXVSampleRules::biquadStep (c[5 * f], c[5 * f + 1], c[5 * f + 2], c[5 * f + 3], c[5 * f + 4], x, s[2 * f], s[2 * f + 1], y, n1, n2);
        s[2 * f] = n1;
        s[2 * f + 1] = n2;
        x = y;
    }
    return x;
}
} // namespace

QXVOutputFilterRunSolver::Coefficients QXVOutputFilterRunSolver::_coefficientsOf (const Filter& first, const Filter& second, size_t channel) noexcept
{
    Coefficients set;
    // The channel selects the per-channel coefficient sets, 0 for the left table and 1 for the
    // right, so the two channels' tables may differ.
    const QXVIIRCoefficients* sets[] = { &first.mCoefficients[channel], &second.mCoefficients[channel] };
    for (size_t f = 0; f < 2; ++f)
    {
        set.values[5 * f] = sets[f]->b0;
        set.values[5 * f + 1] = sets[f]->b1;
        set.values[5 * f + 2] = sets[f]->b2;
        set.values[5 * f + 3] = sets[f]->a1;
        set.values[5 * f + 4] = sets[f]->a2;
    }
    return set;
}

bool QXVOutputFilterRunSolver::prepareFor (const Filter& first, const Filter& second) noexcept
{
    // While either filter is unsettled nothing is compared or recorded, so the seen-twice-in-a-row
    // count only continues once both settle.
    if (! (first.runsSettled() && second.runsSettled()))
        return false;

    return prepareTables (
        [&first, &second] (const std::array<Coefficients, 2>& built) {
            for (size_t c = 0; c < 2; ++c)
                if (! (_coefficientsOf (first, second, c) == built[c]))
                    return false;
            return true;
        },
        [&first, &second] { return std::array<Coefficients, 2> { { _coefficientsOf (first, second, 0), _coefficientsOf (first, second, 1) } }; },
        [] (const std::array<Coefficients, 2>& set, std::array<Tables, 2>& tables) {
            for (size_t c = 0; c < 2; ++c)
                buildLinearStepTables<STATES> (tables[c], [&values = set[c].values] (States& s, double input) { return stepPair (values, s, input); });
        });
}
