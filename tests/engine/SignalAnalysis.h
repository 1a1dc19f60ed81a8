#pragma once

// Measuring rendered signals in the engine tests: tone levels through a windowed Goertzel filter,
// peaks, RMS and test signals. Header-only so every engine test file can use it.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace orbitone::test
{
constexpr double PI = 3.14159265358979323846;

// 4-term Blackman-Harris window: side lobes below -92 dB, so tones 70 dB down stay measurable
// next to a full-scale one, provided they are more than 4 bins (4 * sampleRate / n Hz) apart.
// The window of the latest length asked for is kept, since a measurement sweeps many frequencies.
inline const std::vector<double>& blackmanHarris (int n)
{
    static thread_local std::vector<double> w;
    if ((int) w.size() != n)
    {
        w.resize ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const auto t = 2.0 * PI * i / (n - 1);
            w[(size_t) i] = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
        }
    }
    return w;
}

// The sine component at frequency in x[0..n) as a phasor: magnitude is the amplitude (1.0 for a
// full-scale sine), the argument its phase (same reference for every signal of the same length).
inline std::complex<double> tonePhasor (const float* x, int n, double frequency, double sampleRate)
{
    const auto& w = blackmanHarris (n);
    double windowSum = 0.0;
    std::complex<double> sum = 0.0;
    const auto omega = 2.0 * PI * frequency / sampleRate;
    for (int i = 0; i < n; ++i)
    {
        windowSum += w[(size_t) i];
        sum += (double) x[i] * w[(size_t) i] * std::polar (1.0, -omega * i);
    }
    return 2.0 * sum / windowSum;
}

inline std::complex<double> tonePhasor (const std::vector<float>& x, double frequency, double sampleRate)
{
    return tonePhasor (x.data(), (int) x.size(), frequency, sampleRate);
}

// Amplitude (peak, not RMS) of the sine component at frequency in x[0..n): 1.0 for a full-scale sine.
inline double toneAmplitude (const float* x, int n, double frequency, double sampleRate)
{
    const auto& w = blackmanHarris (n);
    double windowSum = 0.0;
    for (auto v : w)
        windowSum += v;

    // Goertzel recursion: cheap enough to sweep many frequencies.
    const auto omega = 2.0 * PI * frequency / sampleRate;
    const auto coeff = 2.0 * std::cos (omega);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const auto s0 = (double) x[i] * w[(size_t) i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const auto re = s1 - s2 * std::cos (omega);
    const auto im = s2 * std::sin (omega);
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

inline double toneAmplitude (const std::vector<float>& x, double frequency, double sampleRate)
{
    return toneAmplitude (x.data(), (int) x.size(), frequency, sampleRate);
}

inline double toDb (double amplitude) { return 20.0 * std::log10 (std::max (amplitude, 1.0e-30)); }

inline double toneLevelDb (const std::vector<float>& x, double frequency, double sampleRate)
{
    return toDb (toneAmplitude (x, frequency, sampleRate));
}

// Frequency of the strongest tone between fMin and fMax, searched in steps of stepHz.
inline double peakFrequency (const std::vector<float>& x, double sampleRate, double fMin, double fMax, double stepHz)
{
    double best = fMin, bestAmp = -1.0;
    for (double f = fMin; f <= fMax; f += stepHz)
    {
        const auto a = toneAmplitude (x, f, sampleRate);
        if (a > bestAmp)
        {
            bestAmp = a;
            best = f;
        }
    }
    return best;
}

inline double rms (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return n > 0 ? std::sqrt (sum / n) : 0.0;
}

inline double rms (const std::vector<float>& x) { return rms (x.data(), (int) x.size()); }

inline float peakAbs (const float* x, int n)
{
    float p = 0.0f;
    for (int i = 0; i < n; ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

inline float peakAbs (const std::vector<float>& x) { return peakAbs (x.data(), (int) x.size()); }

inline bool allFinite (const float* x, int n)
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (x[i]))
            return false;
    return true;
}

inline bool allFinite (const std::vector<float>& x) { return allFinite (x.data(), (int) x.size()); }

inline std::vector<float> makeSine (double frequency, double sampleRate, int n, double amplitude = 1.0, double phase = 0.0)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (2.0 * PI * frequency * i / sampleRate + phase));
    return x;
}

// Uniform white noise in [-amplitude, amplitude), reproducible from its seed.
inline std::vector<float> makeNoise (int n, std::uint32_t seed, float amplitude = 1.0f)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = dist (gen);
    return x;
}

// Inputs every block must survive: its output stays finite and it recovers afterwards.
inline std::vector<float> hostileInputs()
{
    return { 0.0f,
             1.0e30f,
             -1.0e30f,
             3.4e38f,
             -3.4e38f,
             std::numeric_limits<float>::quiet_NaN(),
             std::numeric_limits<float>::infinity(),
             -std::numeric_limits<float>::infinity(),
             std::numeric_limits<float>::denorm_min(),
             -std::numeric_limits<float>::denorm_min() };
}
} // namespace orbitone::test
