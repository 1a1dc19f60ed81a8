#pragma once

#include "QXVDSPInline.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <tuple>

// The tables of a linear recursion over a step of several samples, from its single-sample step
// (double precision): what each state before the step adds to each of the step's outputs and to
// each state after it (less the state itself), and what each input of the step adds to each output
// and each state. Rows of states may be wider than the states (lanes of a vector): the extra lanes
// stay zero. Tables needs stateToOutput, stateChange, inputToOutput and inputToState; step takes
// the states (std::array<double, States>) and an input and returns the output.
template <std::size_t States, typename Tables, typename Step>
void buildLinearStepTables (Tables& tables, Step&& step) noexcept
{
    constexpr std::size_t stepLength = std::tuple_size<decltype (Tables::inputToOutput)>::value;
    typedef std::array<double, States> StateValues;

    // Each state alone, with no input.
    for (std::size_t j = 0; j < States; ++j)
    {
        StateValues s {};
        s[j] = 1.0;
        for (std::size_t n = 0; n < stepLength; ++n)
            tables.stateToOutput[j][n] = step (s, 0.0);
        tables.stateChange[j].fill (0.0);
        for (std::size_t i = 0; i < States; ++i)
            tables.stateChange[j][i] = s[i] - (i == j ? 1.0 : 0.0);
    }

    // A unit impulse from silence: the impulse response within a step, and after each sample the
    // states an input that many samples before the step's end leaves.
    StateValues s {};
    for (auto& row : tables.inputToOutput)
        row.fill (0.0);
    for (std::size_t n = 0; n < stepLength; ++n)
    {
        const auto y = step (s, n == 0 ? 1.0 : 0.0);
        for (std::size_t q = 0; q + n < stepLength; ++q)
            tables.inputToOutput[q][q + n] = y;
        auto& row = tables.inputToState[stepLength - 1 - n];
        row.fill (0.0);
        for (std::size_t i = 0; i < States; ++i)
            row[i] = s[i];
    }
}

// One step of eight samples through such tables, with rows of states four wide (Quad: a vector of
// four doubles): the step's inputs in, its outputs out, the states carried on. Every input is read
// before an output is written, so the two may be the same samples. Returns the step's last output
// before its rounding to single precision. Forced inline, and the states are passed by reference:
// no vector crosses a call.
template <std::size_t States, typename Quad, typename Tables>
QXV_DSP_INLINE double stepThroughLinearTables (const Tables& t, Quad& state, const float* input, float* output) noexcept
{
    constexpr std::size_t stepLength = std::tuple_size<decltype (Tables::inputToOutput)>::value;
    static_assert (stepLength == 8, "a step is two vectors of four outputs");

    // (Vectors are loaded in place and never returned.)
    Quad column;
    Quad early {}, late {}, change {}, driven {};
    for (std::size_t j = 0; j < States; ++j)
    {
        std::memcpy (&column, t.stateToOutput[j].data(), sizeof (Quad));
        early += column * state[j];
        std::memcpy (&column, t.stateToOutput[j].data() + 4, sizeof (Quad));
        late += column * state[j];
        std::memcpy (&column, t.stateChange[j].data(), sizeof (Quad));
        change += column * state[j];
    }
    for (std::size_t q = 0; q < stepLength; ++q)
    {
        const auto value = (double) input[q];
        // An input reaches only the outputs from its own sample on.
        if (q < 4)
        {
            std::memcpy (&column, t.inputToOutput[q].data(), sizeof (Quad));
            early += column * value;
        }
        std::memcpy (&column, t.inputToOutput[q].data() + 4, sizeof (Quad));
        late += column * value;
        std::memcpy (&column, t.inputToState[q].data(), sizeof (Quad));
        driven += column * value;
    }
    state += change + driven;
    for (int l = 0; l < 4; ++l)
    {
        output[l] = (float) early[l];
        output[4 + l] = (float) late[l];
    }
    return late[3];
}
