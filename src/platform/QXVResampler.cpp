/*
 * Converts a whole channel between sample rates with soxr's one-shot call after checking arguments
 * the way getResampledLength does. The result goes first into a zeroed scratch vector of exactly
 * outputLength floats and is copied to output only on success.
 */
#include "QXVResampler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <soxr.h>
#include <vector>

int QXVResampler::getResampledLength (int length, double sourceRate, double targetRate) noexcept
{
    if (length < 0 || ! std::isfinite (sourceRate) || ! std::isfinite (targetRate) || sourceRate <= 0.0 || targetRate <= 0.0)
        return -1;

    // Multiplying first keeps whole-number results exact for the usual integer rates.
    const double resampled = std::ceil ((double) length * targetRate / sourceRate);
    // The negated test also rejects an infinite product from a huge rate. For example, 10 samples
    // from 48000 to 44100 give ceil (9.1875) = 10.
    if (! (resampled <= (double) std::numeric_limits<int>::max()))
        return -1;
    return (int) resampled;
}

bool QXVResampler::resample (const float* input, int inputLength, double sourceRate, double targetRate, float* output, int outputLength)
{
    if (input == nullptr || output == nullptr || inputLength < 0 || outputLength < 0)
        return false;
    if (! std::isfinite (sourceRate) || ! std::isfinite (targetRate) || sourceRate <= 0.0 || targetRate <= 0.0)
        return false;
    if (outputLength == 0)
        return true;

    // Zero-filled, so when soxr yields fewer than outputLength samples the rest stays silent.
    std::vector<float> converted ((size_t) outputLength, 0.0f);
    size_t done = 0;
    // With no input soxr is not called and output becomes all zeros.
    if (inputLength > 0)
    {
        const auto quality = soxr_quality_spec (SOXR_VHQ, 0);
        const auto ioSpec = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_error_t error = soxr_oneshot (sourceRate, targetRate, 1, input, (size_t) inputLength, nullptr, converted.data(),
                                                 (size_t) outputLength, &done, &ioSpec, &quality, nullptr);
        if (error != nullptr)
            return false;
    }

    std::copy (converted.begin(), converted.end(), output);
    return true;
}
