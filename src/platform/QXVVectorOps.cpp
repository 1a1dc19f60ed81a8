#include "QXVVectorOps.h"

#include <juce_audio_basics/juce_audio_basics.h>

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
    if (numSamples <= 0)
        return 0.0f;

    const auto range = FVO::findMinAndMax (src, numSamples);
    return juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
}
