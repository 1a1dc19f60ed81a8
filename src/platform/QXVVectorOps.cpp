/*
 * Vector arithmetic on sample arrays. Most calls pass straight through to JUCE's
 * FloatVectorOperations with the same arguments, and two are written here. findMaximumAbs keeps
 * sixteen independent maxima and merges them at the end. isSilent ORs sample bits together a piece
 * at a time. Neither of the two allocates.
 */
#include "QXVVectorOps.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using FVO = juce::FloatVectorOperations;

void QXVVectorOps::clear (float* dest, int numSamples) noexcept { FVO::clear (dest, numSamples); }
void QXVVectorOps::clear (double* dest, int numSamples) noexcept { FVO::clear (dest, numSamples); }
void QXVVectorOps::fill (float* dest, float value, int numSamples) noexcept { FVO::fill (dest, value, numSamples); }

void QXVVectorOps::copy (float* dest, const float* src, int numSamples) noexcept { FVO::copy (dest, src, numSamples); }
void QXVVectorOps::copy (double* dest, const double* src, int numSamples) noexcept { FVO::copy (dest, src, numSamples); }

void QXVVectorOps::copyWithMultiply (float* dest, const float* src, float gain, int numSamples) noexcept
{
    FVO::copyWithMultiply (dest, src, gain, numSamples);
}

void QXVVectorOps::add (float* dest, const float* src, int numSamples) noexcept { FVO::add (dest, src, numSamples); }
void QXVVectorOps::add (double* dest, const double* src, int numSamples) noexcept { FVO::add (dest, src, numSamples); }
void QXVVectorOps::add (float* dest, float value, int numSamples) noexcept { FVO::add (dest, value, numSamples); }

void QXVVectorOps::addWithMultiply (float* dest, const float* src, float gain, int numSamples) noexcept
{
    FVO::addWithMultiply (dest, src, gain, numSamples);
}

void QXVVectorOps::subtract (float* dest, const float* src, int numSamples) noexcept { FVO::subtract (dest, src, numSamples); }

void QXVVectorOps::multiply (float* dest, const float* src, int numSamples) noexcept { FVO::multiply (dest, src, numSamples); }
void QXVVectorOps::multiply (float* dest, float gain, int numSamples) noexcept { FVO::multiply (dest, gain, numSamples); }
void QXVVectorOps::negate (float* dest, const float* src, int numSamples) noexcept { FVO::negate (dest, src, numSamples); }

void QXVVectorOps::clip (float* dest, const float* src, float low, float high, int numSamples) noexcept
{
    FVO::clip (dest, src, low, high, numSamples);
}

float QXVVectorOps::findMaximumAbs (const float* src, int numSamples) noexcept
{
    // Sixteen running maxima side by side: no comparison waits for the one before it. A NaN
    // compares false and leaves its lane as it was.
    constexpr int LANES = 16;
    // Lanes start at zero, so zero or negative numSamples gives 0 and the result is never
    // negative.
    float lanes[LANES] = {};
    int i = 0;
    for (; i + LANES <= numSamples; i += LANES)
        for (int k = 0; k < LANES; ++k)
        {
            const auto magnitude = std::abs (src[i + k]);
            lanes[k] = magnitude > lanes[k] ? magnitude : lanes[k];
        }
    // At most 15 samples remain, so k stays inside the lanes, and sample 16n + k lands in lane k
    // as in the main loop.
    for (int k = 0; i < numSamples; ++i, ++k)
    {
        const auto magnitude = std::abs (src[i]);
        lanes[k] = magnitude > lanes[k] ? magnitude : lanes[k];
    }
    float peak = 0.0f;
    for (auto lane : lanes)
        peak = lane > peak ? lane : peak;
    return peak;
}

bool QXVVectorOps::isSilent (const float* src, int numSamples) noexcept
{
    // In pieces, so that sound (the usual case) is found at the first piece, and each piece is
    // one pass without a branch per sample.
    constexpr int PIECE = 64;
    for (int start = 0; start < numSamples; start += PIECE)
    {
        const int end = std::min (numSamples, start + PIECE);
        // The raw bits are ORed rather than compared as floats, so the inner loop has no branch.
        std::uint32_t bits = 0;
        for (int i = start; i < end; ++i)
        {
            std::uint32_t sample;
            std::memcpy (&sample, src + i, sizeof (sample));
            bits |= sample;
        }
        // Masking the sign bit lets -0.0 count as silence, while any other set bit counts as
        // sound, a denormal or NaN included. A 100-sample buffer is checked as 64 then 36.
        if ((bits & 0x7fffffffu) != 0)
            return false;
    }
    // Zero or negative numSamples runs no piece and reports silence.
    return true;
}
