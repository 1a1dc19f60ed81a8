#pragma once

#include "QXVDSPInline.h"
#include "QXVLinearStepTables.h"
#include "QXVMultiFilter.h"
#include "QXVLanes.h"
#include "QXVRunSolverBase.h"

#include <array>

// The shifter core's FM signal over a run, eight samples at a time, for a settled FM filter. Per
// channel the signal m follows m = filter (0.5 * (m + u)) from its source u, the filter a biquad in
// transposed direct form II in double precision: linear in the signal and the filter's two states,
// so each step's eight signals and the three states after it are fixed sums of the three states
// before it and its eight inputs, with tables worked out once per set of coefficients. The long
// chain from sample to sample becomes independent multiply-adds; the results differ from stepping
// in the last bits (the signal is not rounded to single precision between samples).
// Audio thread: prepareFor and solve allocate nothing and take no lock.
namespace QXVFMSignalRunSolverTypes
{
struct Coefficients
{
    std::array<double, 5> values {}; // b0, b1, b2, a1, a2
    bool operator== (const Coefficients& other) const noexcept { return values == other.values; }
};

// One channel's tables over a step of eight samples and three states (the FM signal, then the
// filter's s1 and s2); state rows are four wide (the last lane unused) so a row loads as one vector.
// What a state before the step adds to each of the step's outputs and to each state after it (less
// the state itself); what input q of the step adds to each output and each state.
struct Tables
{
    std::array<std::array<double, 8>, 3> stateToOutput {};
    std::array<std::array<double, 4>, 3> stateChange {};
    std::array<std::array<double, 8>, 8> inputToOutput {};
    std::array<std::array<double, 4>, 8> inputToState {};
};
} // namespace QXVFMSignalRunSolverTypes

class QXVFMSignalRunSolver
    : public QXVRunSolverBase<std::array<QXVFMSignalRunSolverTypes::Coefficients, 2>, std::array<QXVFMSignalRunSolverTypes::Tables, 2>>
{
public:
    typedef QXVMultiFilter<0> Filter;
    static constexpr int STEP_LENGTH = 8;
    static constexpr int STATES = 3; // the FM signal, then the filter's s1 and s2

    // Whether the filter runs settled (no update due, states of their order), and then makes the
    // tables fit its coefficients. Tables are built for a set of coefficients only once it has been
    // seen twice in a row, so coefficients that move from run to run pay nothing. False while the
    // tables do not fit.
    bool prepareFor (const Filter& filter) noexcept;

    // A run of a whole number of steps: the sources' inputs in, the FM signal of each sample out.
    // The signal before the run comes from and the last one goes to signal; the filter's states
    // from and to its mS1 and mS2.
    QXV_DSP_INLINE void solve (Filter& filter, std::array<float, 2>& signal, const float* inputL, const float* inputR, float* outputL,
                               float* outputR, int numSamples) const noexcept
    {
        // Both channels mostly share their coefficients: then each column is loaded once for both.
        if (mSharedTables)
            _solve<true> (filter, signal, inputL, inputR, outputL, outputR, numSamples);
        else
            _solve<false> (filter, signal, inputL, inputR, outputL, outputR, numSamples);
    }

private:
    template <bool shared>
    QXV_DSP_INLINE void _solve (Filter& filter, std::array<float, 2>& signal, const float* inputL, const float* inputR, float* outputL,
                                float* outputR, int numSamples) const noexcept
    {
        typedef QXVLanes::Double4 Quad;
        const float* const inputs[] = { inputL, inputR };
        float* const outputs[] = { outputL, outputR };
        // Both channels in the same step, so their chains from step to step overlap.
        Quad state[2] = { { (double) signal[0], filter.mFilters[0].mS1, filter.mFilters[0].mS2, 0.0 },
                          { (double) signal[1], filter.mFilters[1].mS1, filter.mFilters[1].mS2, 0.0 } };
        for (int k = 0; k < numSamples; k += STEP_LENGTH)
            for (size_t c = 0; c < 2; ++c)
                // The signal state is the step's last output itself, so what goes on is what came out.
                state[c][0] = stepThroughLinearTables<STATES> (mTables[shared ? 0 : c], state[c], inputs[c] + k, outputs[c] + k);
        for (size_t c = 0; c < 2; ++c)
        {
            signal[c] = (float) state[c][0];
            filter.mFilters[c].mS1 = state[c][1];
            filter.mFilters[c].mS2 = state[c][2];
        }
    }

    typedef QXVFMSignalRunSolverTypes::Coefficients Coefficients;
    typedef QXVFMSignalRunSolverTypes::Tables Tables;

    static Coefficients _coefficientsOf (const Filter& filter, size_t channel) noexcept;

    bool mSharedTables = false; // both channels' tables the same
};
