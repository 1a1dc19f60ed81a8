#pragma once

#include "QXVDSPBase.h"
#include "QXVOscLookupTables.h"
#include "QXVSampleRules.h"

#include <cmath>

namespace QXVOscDefines
{
constexpr float MAX_PHASE = QXVSampleRules::MAX_PHASE;
} // namespace QXVOscDefines

// Table oscillator with linear interpolation: the carrier of the ring and amplitude modulator and the
// FM oscillator of the shifter core. Stepped inline from its users' per-sample code.
class QXVOptimizedSineOsc : public QXVDSPBase<0>
{
public:
    void prepareToPlay (float sampleRate, float maxBlockSize) override;

    // Fraction of a cycle in 0..MAX_PHASE; a non-finite phase restarts the cycle at 0.
    static QXV_DSP_INLINE float wrapPhase (float x) noexcept
    {
        float wrapped;
        QXVSampleRules::wrappedPhase (x, wrapped);
        return wrapped;
    }

    // The phase step for a frequency at a sample rate, in cycles.
    static QXV_DSP_INLINE float phaseIncrement (float frequency, float sampleRate) noexcept { return frequency / sampleRate; }
    QXV_DSP_INLINE float phaseIncrement() const noexcept { return phaseIncrement (mFrequency, mSampleRate); }

    // One sample on at mFrequency (QXVSampleRules::oscillatorPhaseStep).
    QXV_DSP_INLINE void stepPhase() noexcept { mPhase = QXVSampleRules::oscillatorPhaseStep (mPhase, phaseIncrement()); }

    // What numSteps steps of phase = oscillatorPhaseStep (phase, increment) leave, bit for bit, without taking
    // every step: within a binade of the phase every step adds the same rounded increment, so the
    // steps up to the binade's edge are taken at once, and only the steps across an edge (or a wrap,
    // or where rounding is ambiguous) one by one. For a phase that moves while nothing reads it.
    static float advancedPhase (float phase, float increment, int numSteps) noexcept;

    // phases[0] = first, and each next one oscillatorPhaseStep (previous, increment), bit for bit as the
    // steps give them, the steps within a binade worked out side by side.
    static void steppedPhases (float first, float increment, float* phases, int numPhases) noexcept;

    // The waveform at a phase in cycles (any finite value), without advancing.
    QXV_DSP_INLINE float valueAt (float phase) const noexcept { return valueAtIn (mTable, phase); }

    // The waveform at a phase already wrapped (wrapPhase's result), for callers that wrap many
    // phases at once.
    QXV_DSP_INLINE float valueAtWrapped (float wrapped) const noexcept { return valueAtWrappedIn (mTable, wrapped); }

    // The same for a table held apart from its oscillator (a loop that keeps it in a register).
    static QXV_DSP_INLINE float valueAtIn (const float* table, float phase) noexcept { return valueAtWrappedIn (table, wrapPhase (phase)); }
    static QXV_DSP_INLINE float valueAtWrappedIn (const float* table, float wrapped) noexcept
    {
        const auto y = (float) QXVOscLookupTables::TABLE_SIZE * wrapped;
        const auto i = (int) y;
        const auto t = y - (float) i;
        return (1.0f - t) * table[i & QXVOscLookupTables::TABLE_MASK] + t * table[(i + 1) & QXVOscLookupTables::TABLE_MASK];
    }

    // Next value; then the phase advances by one sample at mFrequency (negative runs backwards).
    QXV_DSP_INLINE float processSample() noexcept
    {
        const auto value = valueAt (mPhase + mPhaseOffset);
        stepPhase();
        return value;
    }

    const float* mTable = QXVOscLookupTables::sine_table.data();
    float mPhase = 0.0f;
    float mPhaseOffset = 0.0f;
    float mFrequency = 440.0f;
};
