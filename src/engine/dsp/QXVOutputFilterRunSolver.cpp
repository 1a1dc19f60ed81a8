#include "QXVOutputFilterRunSolver.h"

#include "QXVLinearStepTables.h"

namespace
{
typedef std::array<double, QXVOutputFilterRunSolver::STATES> States;

// One sample through both filters, as QXVIIRFilter::processSample steps (without its guard);
// returns the second filter's output.
template <typename Values>
double stepPair (const Values& c, States& s, double x) noexcept
{
    for (size_t f = 0; f < 2; ++f)
    {
        const double b0 = c[5 * f], b1 = c[5 * f + 1], b2 = c[5 * f + 2], a1 = c[5 * f + 3], a2 = c[5 * f + 4];
        auto& s1 = s[2 * f];
        auto& s2 = s[2 * f + 1];
        const double y = b0 * x + s1;
        s1 = b1 * x + s2 - a1 * y;
        s2 = b2 * x - a2 * y;
        x = y;
    }
    return x;
}

bool settled (const QXVOutputFilterRunSolver::Filter& filter) noexcept
{
    return ! filter.mNeedsUpdate && filter.mUpdateState == 1 && filter.mFilters[0].mLastOrder == filter.mCoefficients[0].order
           && filter.mFilters[1].mLastOrder == filter.mCoefficients[1].order;
}
} // namespace

QXVOutputFilterRunSolver::Coefficients QXVOutputFilterRunSolver::_coefficientsOf (const Filter& first, const Filter& second, size_t channel) noexcept
{
    Coefficients set;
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
    if (! (settled (first) && settled (second)))
        return false;

    // The usual case first, without copies: the tables fit.
    bool fits = mHasTables;
    for (size_t c = 0; c < 2 && fits; ++c)
    {
        const QXVIIRCoefficients* sets[] = { &first.mCoefficients[c], &second.mCoefficients[c] };
        const auto& built = mBuilt[c].values;
        for (size_t f = 0; f < 2; ++f)
            fits = fits && sets[f]->b0 == built[5 * f] && sets[f]->b1 == built[5 * f + 1] && sets[f]->b2 == built[5 * f + 2]
                   && sets[f]->a1 == built[5 * f + 3] && sets[f]->a2 == built[5 * f + 4];
    }
    if (fits)
    {
        mGate.tablesFit();
        return true;
    }

    const std::array<Coefficients, 2> current { { _coefficientsOf (first, second, 0), _coefficientsOf (first, second, 1) } };
    if (! mGate.seenTwice (current))
        return false;
    for (size_t c = 0; c < 2; ++c)
        _build (current[c], mTables[c]);
    mBuilt = current;
    mHasTables = true;
    mGate.tablesFit();
    return true;
}

void QXVOutputFilterRunSolver::_build (const Coefficients& coefficients, Tables& tables) noexcept
{
    buildLinearStepTables<STATES> (tables, [&coefficients] (States& s, double input) { return stepPair (coefficients.values, s, input); });
}
