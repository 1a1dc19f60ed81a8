#pragma once

#include "QXVDSPInline.h"
#include "QXVMonoTPTFilter.h"
#include "QXVSettledTablesGate.h"

#include <array>
#include <cstring>

// One channel's anti-fold cascade (four high-pass sections) over a whole run of RUN_LENGTH samples
// at once, for settled coefficients. The cascade is linear and its coefficients stay put, so its
// states after the run and its outputs are fixed sums of the states before the run and the run's
// input: tables worked out once per set of coefficients (in double precision, from the sections'
// own step) turn the step-to-step chain into independent multiply-adds that run many lanes at once.
// The sums round in another order than the step does: the results differ from stepping in the last
// bits only. The states are the sections' own (mS1, mS2), so stepping and solving can take turns.
// Audio thread: solve and prepareFor allocate nothing and take no lock.
class QXVAntiFoldRunSolver
{
public:
    static constexpr int SECTIONS = 4;
    static constexpr int STATES = 2 * SECTIONS;
    static constexpr int RUN_LENGTH = 64;
    // Where outputs are wanted the run goes in steps of this many samples.
    static constexpr int STEP_LENGTH = 8;

    typedef float Lanes __attribute__ ((vector_size (32)));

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
                std::memcpy (&column, mStateChange[(size_t) j].data(), sizeof (Lanes));
                sums[j & 3] += column * state[j];
            }
            for (int k = 0; k < RUN_LENGTH; k += 4)
                for (int q = 0; q < 4; ++q)
                {
                    std::memcpy (&column, mInputToState[(size_t) (k + q)].data(), sizeof (Lanes));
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
                    std::memcpy (&column, mStepStateToOutput[(size_t) j].data(), sizeof (Lanes));
                    out[j & 1] += column * state[j];
                    std::memcpy (&column, mStepStateChange[(size_t) j].data(), sizeof (Lanes));
                    change[j & 1] += column * state[j];
                }
                for (int q = 0; q < STEP_LENGTH; ++q)
                {
                    std::memcpy (&column, mStepInputToOutput[(size_t) q].data(), sizeof (Lanes));
                    out[q & 1] += column * input[k + q];
                    std::memcpy (&column, mStepInputToState[(size_t) q].data(), sizeof (Lanes));
                    change[q & 1] += column * input[k + q];
                }
                const Lanes y = out[0] + out[1];
                std::memcpy (output + k, &y, sizeof (Lanes));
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
    struct SectionCoefficients
    {
        float g = 0.0f, h = 0.0f, r2 = 0.0f;
        bool operator== (const SectionCoefficients& other) const noexcept { return g == other.g && h == other.h && r2 == other.r2; }
    };
    typedef std::array<SectionCoefficients, SECTIONS> CoefficientSet;

    static CoefficientSet _coefficientsOf (const QXVMonoTPTFilter* sections) noexcept;
    void _build (const CoefficientSet& coefficients) noexcept;

    typedef std::array<float, STATES> Column;
    static_assert (STEP_LENGTH == STATES, "a step's outputs fill one vector");
    // Over the whole run: what one state's value before it adds to each state after it (less the
    // state itself), and what input sample k adds to each state after it.
    std::array<Column, STATES> mStateChange {};
    std::array<Column, RUN_LENGTH> mInputToState {};
    // The same over a step of STEP_LENGTH samples, and what a state before the step and input
    // sample q of the step add to each of the step's outputs.
    std::array<Column, STATES> mStepStateChange {};
    std::array<Column, STEP_LENGTH> mStepInputToState {};
    std::array<Column, STATES> mStepStateToOutput {};
    std::array<Column, STEP_LENGTH> mStepInputToOutput {};
    CoefficientSet mBuilt {};
    bool mHasTables = false;
    QXVSettledTablesGate<CoefficientSet> mGate;
};
