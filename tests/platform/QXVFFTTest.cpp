/*
 * Checks QXVFFT's ordered real forward transform against a direct double-precision DFT. It runs
 * four sizes, input aligned and one float off alignment, and both separate and in-place output. It
 * checks that the global setup pool shares one setup per size, however many transforms use it. It
 * also checks that QXVResampler refuses zero, negative, NaN or infinite rates without writing any
 * output, and it gives one length example.
 */
#include "platform/QXVFFT.h"
#include "platform/QXVResampler.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <limits>

namespace
{
// Computes one bin as the sum of x[n]·e^(-2πi·bin·n/N) in double; each bin costs O(N), so only a
// few bins are checked.
std::complex<double> dftBin (const std::vector<float>& input, int bin)
{
    std::complex<double> sum;
    const auto size = (double) input.size();
    for (size_t n = 0; n < input.size(); ++n)
        sum += (double) input[n] * std::polar (1.0, -juce::MathConstants<double>::twoPi * bin * (double) n / size);
    return sum;
}
} // namespace

TEST (FFTTest, OrderedOutputMatchesADirectTransformWhateverTheAlignment)
{
    juce::Random random (7);
    for (const int order : { 1, 4, 10, 14 })
    {
        QXVFFT fft (order);
        const int size = fft.getSize();
        ASSERT_EQ (size, 1 << order);

        // The 8 extra floats leave room for the one-float offset that moves the input off
        // alignment.
        QXVAlignedFloats storage ((size_t) size + 8);
        std::vector<float> input ((size_t) size);
        for (auto& sample : input)
            sample = random.nextFloat() * 2.0f - 1.0f;

        // Aligned input, input one float off alignment, and the transform in place.
        for (const int offset : { 0, 1 })
        {
            for (const bool inPlace : { false, true })
            {
                float* in = storage.data() + offset;
                std::copy (input.begin(), input.end(), in);
                std::vector<float> separate ((size_t) size);
                float* out = inPlace ? in : separate.data();
                // Ordered output holds the DC real part in slot 0 and the Nyquist real part in
                // slot 1, both purely real for real input. Bins 1 to N/2 - 1 follow as real and
                // imaginary pairs from slot 2.
                fft.performRealForwardOrdered (in, out);

                // Rounding error in float sums grows with the length, so the tolerance scales with
                // size.
                const double tolerance = 1.0e-4 * size;
                EXPECT_NEAR (out[0], dftBin (input, 0).real(), tolerance) << order;
                EXPECT_NEAR (out[1], dftBin (input, size / 2).real(), tolerance) << "Nyquist in slot 1, order " << order;
                for (const int bin : { 1, size / 4, size / 2 - 1 })
                {
                    // For order 1, size 2 gives candidates 1, 0 and 0, and none lies in 1 to
                    // size/2 - 1, so only DC and Nyquist are checked there.
                    if (bin < 1 || bin >= size / 2)
                        continue;
                    const auto expected = dftBin (input, bin);
                    EXPECT_NEAR (out[2 * bin], expected.real(), tolerance) << order << " bin " << bin << " offset " << offset;
                    EXPECT_NEAR (out[2 * bin + 1], expected.imag(), tolerance) << order << " bin " << bin << " offset " << offset;
                }
            }
        }
    }
}

TEST (FFTTest, SetupsAreMadeOncePerSize)
{
    auto& pool = QXVFFT::QXVGlobalFFTSetupPool::getInstance();
    QXVFFT first (9);
    // The count is taken after the first transform exists, so the check holds whether or not an
    // earlier test already made a setup of size 512.
    const int setups = pool.getNumSetups();
    QXVFFT second (9);
    EXPECT_EQ (first.getSetup(), second.getSetup());
    EXPECT_EQ (pool.getNumSetups(), setups);
    // The pool is keyed by size, and 512 is 1 << 9.
    EXPECT_EQ (pool.getSetup (512), first.getSetup());
}

TEST (ResamplerTest, RefusesUnusableRatesBeforeConverting)
{
    const float input[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    float output[8] = { 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f };
    const double nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();
    for (const auto& [source, target] : { std::pair { 0.0, 48000.0 }, { 48000.0, 0.0 }, { -44100.0, 48000.0 }, { 44100.0, -1.0 },
                                         { nan, 48000.0 }, { 44100.0, infinity } })
    {
        // Each pair has at least one rate that is zero, negative, NaN or infinite. The length is
        // -1, resample returns false, and the 9.0 fill shows that no sample was written.
        EXPECT_EQ (QXVResampler::getResampledLength (4, source, target), -1) << source << " to " << target;
        EXPECT_FALSE (QXVResampler::resample (input, 4, source, target, output, 8)) << source << " to " << target;
        for (const float sample : output)
            ASSERT_EQ (sample, 9.0f) << "output untouched";
    }
    // 1000 · 48000 / 44100 is about 1088.4, and the expected 1089 shows this fraction is rounded
    // up, not to the nearest.
    EXPECT_EQ (QXVResampler::getResampledLength (1000, 44100.0, 48000.0), 1089);
}
