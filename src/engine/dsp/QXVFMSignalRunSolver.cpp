/*
 * Fits the FM signal's step tables to a settled filter. prepareFor passes prepareTables three
 * callbacks. The first tests whether the built coefficients still equal the filter's, the second
 * reads both channels' coefficients, and the third builds each channel's tables by stepping the
 * recursion below.
 */
#include "QXVFMSignalRunSolver.h"

#include "QXVLinearStepTables.h"
#include "QXVSampleRules.h"

namespace
{
typedef std::array<double, QXVFMSignalRunSolver::STATES> FMSignalStates;

// One sample of the FM signal's recursion in double precision, the filter stepped as
// QXVIIRFilter::processSample steps (without its guard); returns the new signal.
template <typename Values>
double stepFMSignal (const Values& c, FMSignalStates& s, double u) noexcept
{
    // The filter's input is half the sum of the last signal and the source sample. Its output is
    // the next signal, which is why the signal counts as a state.
    const double x = QXVSampleRules::fmHalfSum (s[0], u);
    double y, n1, n2;
    QXVSampleRules::biquadStep (c[0], c[1], c[2], c[3], c[4], x, s[1], s[2], y, n1, n2);
    s[1] = n1;
    s[2] = n2;
    s[0] = y;
    return y;
}
} // namespace

QXVFMSignalRunSolver::Coefficients QXVFMSignalRunSolver::_coefficientsOf (const Filter& filter, size_t channel) noexcept
{
    const auto& set = filter.mCoefficients[channel];
    return Coefficients { { { set.b0, set.b1, set.b2, set.a1, set.a2 } } };
}

bool QXVFMSignalRunSolver::prepareFor (const Filter& filter) noexcept
{
    if (! filter.runsSettled())
        return false;

    const bool ready = prepareTables (
        [&filter] (const std::array<Coefficients, 2>& built) {
            for (size_t c = 0; c < 2; ++c)
            {
                const auto& set = filter.mCoefficients[c];
                const auto& values = built[c].values;
                // Exact equality: any change in a coefficient, however small, makes the tables
                // stale.
                if (! (set.b0 == values[0] && set.b1 == values[1] && set.b2 == values[2] && set.a1 == values[3] && set.a2 == values[4]))
                    return false;
            }
            return true;
        },
        [&filter] { return std::array<Coefficients, 2> { { _coefficientsOf (filter, 0), _coefficientsOf (filter, 1) } }; },
        [] (const std::array<Coefficients, 2>& set, std::array<Tables, 2>& tables) {
            for (size_t c = 0; c < 2; ++c)
                buildLinearStepTables<STATES> (tables[c],
                                               [&values = set[c].values] (FMSignalStates& s, double input) { return stepFMSignal (values, s, input); });
        });
    // This is recomputed on each call from the built sets, so solve shares one table only when
    // both channels' coefficients are equal.
    mSharedTables = mBuilt[0] == mBuilt[1];
    return ready;
}
