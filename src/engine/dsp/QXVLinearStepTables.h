#pragma once

#include <array>
#include <cstddef>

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
