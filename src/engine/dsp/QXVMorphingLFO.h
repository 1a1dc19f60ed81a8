#pragma once

#include "QXVDSPBase.h"

#include <engine/QXVEngineTables.h>

#include <juce_core/juce_core.h>

#include <array>

// The modulation source of the shift frequency: a unipolar 0..1 value that morphs through sine,
// triangle, ramp and square (or is snapped to one of them) and blends towards a randomised variant
// whose random points move on every cycle. Evaluated once per block by the effect node; the random
// points live in fixed storage, so nothing allocates after construction.
class QXVMorphingLFO : public QXVDSPBase<0>
{
public:
    enum Mode
    {
        FREE_RUNNING = 0,
        ONE_SHOT = 1
    };

    enum SnapShape
    {
        SINE = 0,
        TRIANGLE = 1,
        RAMP = 2,
        SQUARE = 3
    };

    // Random points of the previous, current and next cycle (slots 0, 1, 2); pushing drops the oldest.
    struct RandomPoints
    {
        static constexpr int SIZE = 3;

        float operator[] (int slot) const noexcept { return mValues[(size_t) slot]; }
        float& operator[] (int slot) noexcept { return mValues[(size_t) slot]; }
        float newest() const noexcept { return mValues[SIZE - 1]; }
        void push (float v) noexcept
        {
            mValues[0] = mValues[1];
            mValues[1] = mValues[2];
            mValues[2] = v;
        }
        bool operator== (const RandomPoints& other) const noexcept { return mValues == other.mValues; }

        std::array<float, SIZE> mValues { { 0.0f, 0.0f, 0.0f } };
    };

    static const std::array<float, QXVEngineTables::LFO_SINE_TABLE_SIZE> mSineTable;

    // Draws all twelve random points anew.
    void prepareToPlay (float sampleRate, float maxBlockSize) override;

    // Advances the phase by numSamples samples and returns the output, 0..1. Audio thread, once per block.
    float getNextSample (double numSamples) noexcept;

    // Moves the random points on by one cycle.
    void shuffleRandom() noexcept;

    // The sine shape with its random variant.
    float _sine (float phase, float randomAmount) const noexcept;
    float _triangle (float x) const noexcept;
    float _ramp (float x) const noexcept;
    float _square (float x) const noexcept;

    // The phase reduced to one cycle by the mode's rule.
    float _wrap (float phase) const noexcept;

    // Rational sine approximation for t in -pi..pi.
    static float _fastSine (float t) noexcept;

    bool mRandomChanged = false;
    double mPhase = 0.0;
    float mLastValue = 0.5f;
    double mRate = 1.0;
    double mPhaseOffset = 0.0;
    float mShape = 0.0f;
    float mRandomAmount = 0.0f;
    float mDepth = 1.0f;
    int mFadeLength = 0;
    bool mFadeActive = false;
    bool mFadeOut = false;
    int mFadeCounter = 0;
    float mFadeGain = 1.0f;
    bool mSnap = false;
    int mSnapShape = SINE;
    juce::Random mRandom; // seeded randomly at construction
    int mRandomIndex = 0;
    RandomPoints mRandomA, mRandomB;
    RandomPoints mPreviousRandomA, mPreviousRandomB;
    int mMode = FREE_RUNNING;
};
