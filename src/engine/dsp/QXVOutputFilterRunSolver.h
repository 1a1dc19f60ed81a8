#pragma once

#include "QXVDSPBase.h"
#include "QXVDSPInline.h"
#include "QXVLinearStepTables.h"
#include "QXVMultiFilter.h"
#include "QXVLanes.h"
#include "QXVRunSolverBase.h"

#include <algorithm>
#include <array>
#include <cmath>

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

    // A settled pair of filters (first, then second) over a run of whole solver steps solved at
    // once, where the input is loud enough and bounded, so the filters' guards (states near the
    // denormal range or beyond any a signal builds, a non-finite sample) cannot come into play.
    // False (nothing changed) where the run must be stepped instead; keepL/R hold the input
    // meanwhile.
    QXV_DSP_INLINE bool solveWhereSafe (Filter& first, Filter& second, float* left, float* right, int n, float* keepL, float* keepR) noexcept
    {
        constexpr auto limit = QXVDSPDefines::MAX_SIGNAL_MAGNITUDE;
        float loudestL = 0.0f, loudestR = 0.0f;
        int bounded = 1; // NaN fails too
        for (int i = 0; i < n; ++i)
        {
            const auto l = std::abs (left[i]), r = std::abs (right[i]);
            loudestL = std::max (loudestL, l);
            loudestR = std::max (loudestR, r);
            bounded &= (int) (l <= limit) & (int) (r <= limit);
        }
        if (! (bounded != 0 && loudestL >= OUTPUT_SOLVED_MIN_INPUT && loudestR >= OUTPUT_SOLVED_MIN_INPUT))
            return false;
        if (! prepareFor (first, second))
            return false;

        std::copy (left, left + n, keepL);
        std::copy (right, right + n, keepR);
        std::array<double, 8> start;
        for (size_t c = 0; c < 2; ++c)
        {
            start[4 * c] = first.mFilters[c].mS1;
            start[4 * c + 1] = first.mFilters[c].mS2;
            start[4 * c + 2] = second.mFilters[c].mS1;
            start[4 * c + 3] = second.mFilters[c].mS2;
        }
        solve (first, second, left, right, n);

        // States that end outside the guarded range by a wide margin are stepped instead, guard
        // and all.
        bool inRange = true;
        for (auto* filter : { &first, &second })
            for (const auto& channel : filter->mFilters)
            {
                const auto size = std::abs (channel.mS1) + std::abs (channel.mS2);
                inRange = inRange && size >= OUTPUT_SOLVED_MIN_STATE && size <= OUTPUT_SOLVED_MAX_STATE;
            }
        if (QXV_LIKELY (inRange))
            return true;
        for (size_t c = 0; c < 2; ++c)
        {
            first.mFilters[c].mS1 = start[4 * c];
            first.mFilters[c].mS2 = start[4 * c + 1];
            second.mFilters[c].mS1 = start[4 * c + 2];
            second.mFilters[c].mS2 = start[4 * c + 3];
        }
        std::copy (keepL, keepL + n, left);
        std::copy (keepR, keepR + n, right);
        return false;
    }

    // Far inside the output filters' guarded range (1e-30 to 1e200).
    static constexpr float OUTPUT_SOLVED_MIN_INPUT = 1.0e-6f;
    static constexpr double OUTPUT_SOLVED_MIN_STATE = 1.0e-20;
    static constexpr double OUTPUT_SOLVED_MAX_STATE = 1.0e100;

private:
    typedef QXVOutputFilterRunSolverTypes::Coefficients Coefficients;
    typedef QXVOutputFilterRunSolverTypes::Tables Tables;

    static Coefficients _coefficientsOf (const Filter& first, const Filter& second, size_t channel) noexcept;
};
