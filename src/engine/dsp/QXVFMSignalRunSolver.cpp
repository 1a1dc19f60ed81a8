#include "QXVFMSignalRunSolver.h"

#include "QXVLinearStepTables.h"

namespace
{
typedef std::array<double, QXVFMSignalRunSolver::STATES> FMSignalStates;

// One sample of the FM signal's recursion in double precision, the filter stepped as
// QXVIIRFilter::processSample steps (without its guard); returns the new signal.
template <typename Values>
double stepFMSignal (const Values& c, FMSignalStates& s, double u) noexcept
{
    const double b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    const double x = 0.5 * (s[0] + u);
    const double y = b0 * x + s[1];
    s[1] = b1 * x + s[2] - a1 * y;
    s[2] = b2 * x - a2 * y;
    s[0] = y;
    return y;
}

bool fmFilterSettled (const QXVFMSignalRunSolver::Filter& filter) noexcept
{
    return ! filter.mNeedsUpdate && filter.mUpdateState == 1 && filter.mFilters[0].mLastOrder == filter.mCoefficients[0].order
           && filter.mFilters[1].mLastOrder == filter.mCoefficients[1].order;
}
} // namespace

QXVFMSignalRunSolver::Coefficients QXVFMSignalRunSolver::_coefficientsOf (const Filter& filter, size_t channel) noexcept
{
    const auto& set = filter.mCoefficients[channel];
    return Coefficients { { { set.b0, set.b1, set.b2, set.a1, set.a2 } } };
}

bool QXVFMSignalRunSolver::prepareFor (const Filter& filter) noexcept
{
    if (! fmFilterSettled (filter))
        return false;

    // The usual case first, without copies: the tables fit.
    bool fits = mHasTables;
    for (size_t c = 0; c < 2 && fits; ++c)
    {
        const auto& set = filter.mCoefficients[c];
        const auto& built = mBuilt[c].values;
        fits = set.b0 == built[0] && set.b1 == built[1] && set.b2 == built[2] && set.a1 == built[3] && set.a2 == built[4];
    }
    if (fits)
    {
        mGate.tablesFit();
        return true;
    }

    const std::array<Coefficients, 2> current { { _coefficientsOf (filter, 0), _coefficientsOf (filter, 1) } };
    if (! mGate.seenTwice (current))
        return false;
    for (size_t c = 0; c < 2; ++c)
        _build (current[c], mTables[c]);
    mBuilt = current;
    mHasTables = true;
    mSharedTables = current[0] == current[1];
    mGate.tablesFit();
    return true;
}

void QXVFMSignalRunSolver::_build (const Coefficients& coefficients, Tables& tables) noexcept
{
    buildLinearStepTables<STATES> (tables, [&coefficients] (FMSignalStates& s, double input) { return stepFMSignal (coefficients.values, s, input); });
}
