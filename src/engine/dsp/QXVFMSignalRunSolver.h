#pragma once

#include "QXVDSPInline.h"
#include "QXVLinearStepTables.h"
#include "QXVMultiFilter.h"
#include "QXVLanes.h"
#include "QXVRunSolverBase.h"

#include <algorithm>
#include <array>
#include <cmath>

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

    // The FM signal's recursion over the run's whole steps solved at once, where the sources' inputs
    // are loud enough and bounded and the filter settled, so neither the limit on the filter's input
    // nor its guards (states near the denormal range or beyond any a signal builds) can come into
    // play. Returns how many samples were solved: 0 (nothing changed) where they must be stepped.
    QXV_DSP_INLINE int solveWhereSafe (Filter& filter, std::array<float, 2>& signal, const float* inputL, const float* inputR, float* signalL,
                                       float* signalR, int n) noexcept
    {
        const int length = n - n % STEP_LENGTH;
        float loudestL = 0.0f, loudestR = 0.0f;
        int bounded = (int) (std::abs (signal[0]) <= FM_SOLVED_MAX_SIGNAL) & (int) (std::abs (signal[1]) <= FM_SOLVED_MAX_SIGNAL);
        for (int i = 0; i < length; ++i)
        {
            const auto l = std::abs (inputL[i]), r = std::abs (inputR[i]);
            loudestL = std::max (loudestL, l);
            loudestR = std::max (loudestR, r);
            bounded &= (int) (l <= FM_SOLVED_MAX_SIGNAL) & (int) (r <= FM_SOLVED_MAX_SIGNAL); // NaN fails too
        }
        if (! (length > 0 && bounded != 0 && loudestL >= FM_SOLVED_MIN_INPUT && loudestR >= FM_SOLVED_MIN_INPUT))
            return 0;
        if (! prepareFor (filter))
            return 0;

        auto& filters = filter.mFilters;
        const auto startSignal = signal;
        const std::array<double, 4> startStates { { filters[0].mS1, filters[0].mS2, filters[1].mS1, filters[1].mS2 } };
        solve (filter, signal, inputL, inputR, signalL, signalR, length);

        // Every sample's filter input (half the last signal plus the input) has to stay inside the
        // limit, and the states must end well inside the guarded range; otherwise the run is
        // stepped, guards and all.
        for (int i = 0; i < length; ++i)
            bounded &= (int) (std::abs (signalL[i]) <= FM_SOLVED_MAX_SIGNAL) & (int) (std::abs (signalR[i]) <= FM_SOLVED_MAX_SIGNAL);
        bool inRange = bounded != 0;
        for (const auto& channel : filters)
        {
            const auto size = std::abs (channel.mS1) + std::abs (channel.mS2);
            inRange = inRange && size >= FM_SOLVED_MIN_STATE && size <= FM_SOLVED_MAX_STATE;
        }
        if (QXV_LIKELY (inRange))
            return length;
        signal = startSignal;
        filters[0].mS1 = startStates[0];
        filters[0].mS2 = startStates[1];
        filters[1].mS1 = startStates[2];
        filters[1].mS2 = startStates[3];
        return 0;
    }

    // A tenth of the limit on a filter's input (1e6), and far inside the FM filter's guarded range
    // (1e-30 to 1e200).
    static constexpr float FM_SOLVED_MAX_SIGNAL = 1.0e5f;
    static constexpr float FM_SOLVED_MIN_INPUT = 1.0e-6f;
    static constexpr double FM_SOLVED_MIN_STATE = 1.0e-20;
    static constexpr double FM_SOLVED_MAX_STATE = 1.0e100;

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
