#pragma once

#include "QXVDSPInline.h"
#include "QXVMonoTPTFilter.h"
#include "QXVLanes.h"
#include "QXVRunSolverBase.h"

#include <array>
#include <cstring>
#include <tuple>

// One channel's anti-fold cascade (four high-pass sections) over a whole run of RUN_LENGTH samples
// at once, for settled coefficients. The cascade is linear and its coefficients stay put, so its
// states after the run and its outputs are fixed sums of the states before the run and the run's
// input: tables worked out once per set of coefficients (in double precision, from the sections'
// own step) turn the step-to-step chain into independent multiply-adds that run many lanes at once.
// The sums round in another order than the step does: the results differ from stepping in the last
// bits only. The states are the sections' own (mS1, mS2), so stepping and solving can take turns.
// Audio thread: solve and prepareFor allocate nothing and take no lock.
namespace QXVAntiFoldRunSolverTypes
{
struct SectionCoefficients
{
    float g = 0.0f, h = 0.0f, r2 = 0.0f;
    bool operator== (const SectionCoefficients& other) const noexcept { return g == other.g && h == other.h && r2 == other.r2; }
};

typedef std::array<float, 8> Column;

// What one state's value before a run or a step adds to each state after it (less the state itself),
// what input sample k adds to each state after it, and over a step what a state before it and input
// sample q of it add to each of the step's outputs.
struct Tables
{
    std::array<Column, 8> stateChange {};
    std::array<Column, 64> inputToState {};
    std::array<Column, 8> stepStateChange {};
    std::array<Column, 8> stepInputToState {};
    std::array<Column, 8> stepStateToOutput {};
    std::array<Column, 8> stepInputToOutput {};
};
} // namespace QXVAntiFoldRunSolverTypes

class QXVAntiFoldRunSolver
    : public QXVRunSolverBase<std::array<QXVAntiFoldRunSolverTypes::SectionCoefficients, 4>, QXVAntiFoldRunSolverTypes::Tables>
{
public:
    static constexpr int SECTIONS = 4;
    static constexpr int STATES = 2 * SECTIONS;
    static constexpr int RUN_LENGTH = 64;
    // Where outputs are wanted the run goes in steps of this many samples.
    static constexpr int STEP_LENGTH = 8;

    typedef QXVLanes::Float8 Lanes;

    // Makes the tables fit the sections' present coefficients. Tables are built for a set of
    // coefficients only once it has been seen twice in a row, so coefficients that move from run
    // to run do not pay for tables they never use. False while the tables do not fit.
    bool prepareFor (const QXVMonoTPTFilter* sections) noexcept;

    // The run's states and, where output is not null, the last section's output for each sample.
    // The states go from and to the sections' mS1 and mS2.
    QXV_DSP_INLINE void solve (QXVMonoTPTFilter* sections, const float* input, float* output) const noexcept
    {
        Lanes state {};
        for (int s = 0; s < SECTIONS; ++s)
        {
            state[2 * s] = sections[s].mS1;
            state[2 * s + 1] = sections[s].mS2;
        }

        // (Vectors are loaded in place and never returned: no vector crosses a call.)
        Lanes column;
        if (output == nullptr)
        {
            // The whole run in one step. Four sums side by side, so the multiply-adds do not wait
            // on one another.
            Lanes sums[4] = {};
            for (int j = 0; j < STATES; ++j)
            {
                QXVLanes::load (column, mTables.stateChange[(size_t) j].data());
                sums[j & 3] += column * state[j];
            }
            for (int k = 0; k < RUN_LENGTH; k += 4)
                for (int q = 0; q < 4; ++q)
                {
                    QXVLanes::load (column, mTables.inputToState[(size_t) (k + q)].data());
                    sums[q] += column * input[k + q];
                }
            // The states' own values added last: the change over a run is small beside them.
            state += (sums[0] + sums[1]) + (sums[2] + sums[3]);
        }
        else
        {
            // Eight samples at a time: their outputs from the states before them and their inputs
            // (each input reaching only the outputs from its own sample on), then the states after.
            for (int k = 0; k < RUN_LENGTH; k += STEP_LENGTH)
            {
                Lanes out[2] = {}, change[2] = {};
                for (int j = 0; j < STATES; ++j)
                {
                    QXVLanes::load (column, mTables.stepStateToOutput[(size_t) j].data());
                    out[j & 1] += column * state[j];
                    QXVLanes::load (column, mTables.stepStateChange[(size_t) j].data());
                    change[j & 1] += column * state[j];
                }
                for (int q = 0; q < STEP_LENGTH; ++q)
                {
                    QXVLanes::load (column, mTables.stepInputToOutput[(size_t) q].data());
                    out[q & 1] += column * input[k + q];
                    QXVLanes::load (column, mTables.stepInputToState[(size_t) q].data());
                    change[q & 1] += column * input[k + q];
                }
                const Lanes y = out[0] + out[1];
                QXVLanes::store (output + k, y);
                state += change[0] + change[1];
            }
        }

        for (int s = 0; s < SECTIONS; ++s)
        {
            sections[s].mS1 = state[2 * s];
            sections[s].mS2 = state[2 * s + 1];
        }
    }

private:
    typedef QXVAntiFoldRunSolverTypes::SectionCoefficients SectionCoefficients;
    typedef QXVAntiFoldRunSolverTypes::Tables Tables;
    typedef std::array<SectionCoefficients, SECTIONS> CoefficientSet;
    static_assert (sizeof (QXVAntiFoldRunSolverTypes::Column) == sizeof (Lanes) && STEP_LENGTH == STATES, "a column is one vector");
    static_assert (std::tuple_size<decltype (Tables::inputToState)>::value == RUN_LENGTH, "a run's inputs");

    static void _build (const CoefficientSet& coefficients, Tables& tables) noexcept;
};
