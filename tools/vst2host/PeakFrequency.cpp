/*
 * Finds the dominant sine frequency by windowing the tail of the signal and testing one frequency
 * at a time with a Goertzel filter. A coarse logarithmic sweep comes first, then a fine linear
 * sweep around the winner.
 */
#include "PeakFrequency.h"

#include <algorithm>
#include <cmath>

namespace
{
// Goertzel recurrence; the result is the squared magnitude at frequency, which need not fall on a
// DFT bin.
double magnitudeAt (const std::vector<double>& x, double frequency, double sampleRate)
{
    const double omega = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
    const double coeff = 2.0 * std::cos (omega);
    double s1 = 0.0, s2 = 0.0;
    for (double v : x)
    {
        const double s0 = v + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}
} // namespace

double peakFrequency (const std::vector<float>& samples, double sampleRate)
{
    // Takes the last n samples, so the tail of the signal decides.
    const size_t n = std::min<size_t> (samples.size(), 16384);
    if (n < 256 || sampleRate <= 0.0)
        return 0.0;

    std::vector<double> x (n);
    const size_t offset = samples.size() - n;
    for (size_t i = 0; i < n; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * (double) i / (double) (n - 1));
        // Non-finite samples count as silence.
        x[i] = std::isfinite (samples[offset + i]) ? (double) samples[offset + i] * window : 0.0;
    }

    double best = 0.0, bestMagnitude = 0.0;
    const double step = std::pow (2.0, 1.0 / 96.0);
    for (double f = 20.0; f < 0.45 * sampleRate; f *= step)
    {
        const double m = magnitudeAt (x, f, sampleRate);
        if (m > bestMagnitude)
        {
            bestMagnitude = m;
            best = f;
        }
    }
    if (bestMagnitude <= 0.0)
        return 0.0;

    // The fine search spans one coarse step on each side. Around 1000 Hz it runs from about 992.8
    // to 1007.2 Hz, some 290 evaluations.
    const double low = best / step, high = best * step;
    for (double f = low; f <= high; f += 0.05)
    {
        const double m = magnitudeAt (x, f, sampleRate);
        // Only a strictly larger magnitude moves the answer, so a tie keeps the coarse step.
        if (m > bestMagnitude)
        {
            bestMagnitude = m;
            best = f;
        }
    }
    return best;
}
