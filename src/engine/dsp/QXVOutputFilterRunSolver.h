#pragma once

#include "QXVDSPInline.h"
#include "QXVLinearStepTables.h"
#include "QXVMultiFilter.h"
#include "QXVLanes.h"
#include "QXVRunSolverBase.h"

#include <array>

// The frequency shifter's output filters (a stereo biquad and a second one after it, transposed
// direct form II in double precision) over a run, eight samples at a time, for settled
// coefficients. The pair is linear: each step's eight outputs and the four states after it are
// fixed sums of the four states before it and its eight inputs, with tables worked out once per
// set of coefficients. The step-to-step chain of the recursion becomes independent multiply-adds;
// the results differ from stepping in the last bits (the first filter's output is not rounded to
// single precision on its way to the second). The states are the filters' own.
// Audio thread: prepareFor and solve allocate nothing and take no lock.
namespace QXVOutputFilterRunSolverTypes
{
struct Coefficients
{
    std::array<double, 10> values {}; // b0, b1, b2, a1, a2 of the first filter, then the second
    bool operator== (const Coefficients& other) const noexcept { return values == other.values; }
};

// One channel's tables over a step of eight samples and four states (s1 and s2 of the first filter,
// then of the second): what a state before the step adds to each of the step's outputs and to each
// state after it (less the state itself); what input q of the step adds to each output and each state.
struct Tables
{
    std::array<std::array<double, 8>, 4> stateToOutput {};
    std::array<std::array<double, 4>, 4> stateChange {};
    std::array<std::array<double, 8>, 8> inputToOutput {};
    std::array<std::array<double, 4>, 8> inputToState {};
};
} // namespace QXVOutputFilterRunSolverTypes

class QXVOutputFilterRunSolver
    : public QXVRunSolverBase<std::array<QXVOutputFilterRunSolverTypes::Coefficients, 2>, std::array<QXVOutputFilterRunSolverTypes::Tables, 2>>
{
public:
    typedef QXVMultiFilter<0> Filter;
    static constexpr int STEP_LENGTH = 8;
    static constexpr int STATES = 4; // s1 and s2 of the first filter, then of the second

    // Whether both filters run settled (no update due, states of their order), and then makes the
    // tables fit their coefficients. Tables are built for a set of coefficients only once it has
    // been seen twice in a row, so coefficients that move from run to run pay nothing. False while
    // the tables do not fit.
    bool prepareFor (const Filter& first, const Filter& second) noexcept;

    // A run of a whole number of steps in place through both filters; the states go from and to
    // the filters' mS1 and mS2.
    QXV_DSP_INLINE void solve (Filter& first, Filter& second, float* left, float* right, int numSamples) const noexcept
    {
        typedef QXVLanes::Double4 Quad;
        float* const data[] = { left, right };
        Quad states[2];
        for (size_t c = 0; c < 2; ++c)
            states[c] = Quad { first.mFilters[c].mS1, first.mFilters[c].mS2, second.mFilters[c].mS1, second.mFilters[c].mS2 };
        // Both channels in the same step: each channel's states form a chain from step to step,
        // and the two chains overlap.
        for (int k = 0; k < numSamples; k += STEP_LENGTH)
            for (size_t c = 0; c < 2; ++c)
                stepThroughLinearTables<STATES> (mTables[c], states[c], data[c] + k, data[c] + k);
        for (size_t c = 0; c < 2; ++c)
        {
            first.mFilters[c].mS1 = states[c][0];
            first.mFilters[c].mS2 = states[c][1];
            second.mFilters[c].mS1 = states[c][2];
            second.mFilters[c].mS2 = states[c][3];
        }
    }

private:
    typedef QXVOutputFilterRunSolverTypes::Coefficients Coefficients;
    typedef QXVOutputFilterRunSolverTypes::Tables Tables;

    static Coefficients _coefficientsOf (const Filter& first, const Filter& second, size_t channel) noexcept;
};
