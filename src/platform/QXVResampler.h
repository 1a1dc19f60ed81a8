#pragma once

// Whole-signal sample-rate conversion held in memory. A thin layer over the platform's
// high-quality one-shot converter; allocates, so never for the audio thread.
class QXVResampler
{
public:
    // The length a signal of `length` samples has after conversion: ceil (length × target ÷ source).
    // -1 when a rate is not positive and finite, the length is negative, or the result does not fit an int.
    static int getResampledLength (int length, double sourceRate, double targetRate) noexcept;

    // Converts one channel of `inputLength` samples from `sourceRate` to `targetRate` and writes
    // exactly `outputLength` samples: the converter's output is cut or padded with silence to
    // that length. Returns false, leaving `output` untouched, when the conversion cannot be made.
    static bool resample (const float* input, int inputLength, double sourceRate, double targetRate, float* output, int outputLength);
};
