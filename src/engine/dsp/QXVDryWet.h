#pragma once

#include "QXVDSPBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Mixes the wet signal (in place) with the dry copy the owner keeps in mDryBuffer.
// Ramp 0: the mix, 0 dry to 1 wet.
class QXVDryWet : public QXVDSPBase<1>
{
public:
    enum Curve : int
    {
        LinearCurve = 0,
        // Keeps the level of uncorrelated signals up in the middle: 0.75 dry and 0.75 wet at 0.5.
        PowerCurve = 1
    };

    void prepareToPlay (float sampleRate, float maxBlockSize) override;

    // Once per block: the owner's rule (ramping, or at once when immediate).
    void setMix (float mix, bool immediate = false) noexcept { setRampValue (0, mix, immediate); }

    // Copies the dry signal of a block (up to the prepared block size) into mDryBuffer.
    void copyDry (const float* left, const float* right, int numSamples) noexcept;

    // Audio thread: mixes the wet block in place with mDryBuffer, advancing the ramp once per
    // sample. Non-finite samples come out as 0.
    void processBlock (float* left, float* right, int numSamples) noexcept;

    // The dry and wet weights of a mix value for a curve.
    static void _weights (int curve, float mix, float& dryWeight, float& wetWeight) noexcept;

    juce::AudioBuffer<float> mDryBuffer;
    int mCurve = LinearCurve;
    float mCurrentMix = 0.0f;
};
