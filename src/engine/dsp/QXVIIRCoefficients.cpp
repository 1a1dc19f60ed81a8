/*
 * Works out one coefficient set of a biquad or first-order filter for a mode from sample rate,
 * frequency, Q and linear gain, writing a1, a2, b0, b1, b2 and order in place. The bilinear modes
 * take tan (pi f / fs) from the rational approximation below; peak and shelf modes take sine and
 * cosine of 2 pi f / fs and divide through by their leading denominator term. Every set it builds
 * has its leading denominator term at 1, the form the header's transfer function assumes.
 */
#include "QXVIIRCoefficients.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
} // namespace

double QXVIIRCoefficients::_tanApprox (double x) noexcept
{
    // Odd in x: x times a ratio of even polynomials, so a small x gives back nearly x (135135 /
    // 135135 at 0).
    const double x2 = x * x;
    return x * (135135.0 - 17325.0 * x2 + 378.0 * x2 * x2 - x2 * x2 * x2)
           / (135135.0 - 62370.0 * x2 + 3150.0 * x2 * x2 - 28.0 * x2 * x2 * x2);
}

double QXVIIRCoefficients::_sinApprox (double x) noexcept
{
    // Odd like the sine; the cosine below is even and gives 1 at 0.
    const double x2 = x * x;
    return x * (11511339840.0 - 1640635920.0 * x2 + 52785432.0 * x2 * x2 - 479249.0 * x2 * x2 * x2)
           / (11511339840.0 + 277920720.0 * x2 + 3177720.0 * x2 * x2 + 18361.0 * x2 * x2 * x2);
}

double QXVIIRCoefficients::_cosApprox (double x) noexcept
{
    const double x2 = x * x;
    return (39251520.0 - 18471600.0 * x2 + 1075032.0 * x2 * x2 - 14615.0 * x2 * x2 * x2)
           / (39251520.0 + 1154160.0 * x2 + 16632.0 * x2 * x2 + 127.0 * x2 * x2 * x2);
}

void QXVIIRCoefficients::setCoefficients (QXVFilterMode mode, double sampleRate, double frequency, double q, double gain) noexcept
{
    // Rejected before any field is touched, so a bad mode leaves the previous set running.
    if (mode < LowPass || mode >= NumModes)
        return;

    // Half the normalised angle: f = 1000 at fs = 48000 gives about 0.0654; a frequency under half
    // the rate keeps it below pi/2, where the approximations are meant to be used.
    const double x = kPi * frequency / sampleRate;

    switch (mode)
    {
        case LowPass:
        case BandPassPeakQ:
        case Notch:
        case BandPass:
        case AllPass:
        {
            // The cotangent of x; n scales every term so the denominator's leading term comes to
            // 1.
            const double w = 1.0 / _tanApprox (x);
            const double w2 = w * w;
            const double n = 1.0 / (1.0 + w / q + w2);
            const double a1n = 2.0 * n * (1.0 - w2);
            const double a2n = n * (1.0 - w / q + w2);
            a1 = a1n;
            a2 = a2n;

            if (mode == LowPass)
            {
                b0 = n;
                b1 = 2.0 * n;
                b2 = n;
            }
            else if (mode == BandPassPeakQ)
            {
                b0 = n * w;
                b1 = 0.0;
                b2 = -n * w;
            }
            else if (mode == Notch)
            {
                b0 = n * (1.0 + w2);
                b1 = a1n;
                b2 = b0;
            }
            else if (mode == BandPass)
            {
                b0 = n * w / q;
                b1 = 0.0;
                b2 = -n * w / q;
            }
            else
            {
                // The denominator reversed, so the magnitude stays 1 and only the phase turns.
                b0 = a2n;
                b1 = a1n;
                b2 = 1.0;
            }
            order = 2;
            break;
        }

        case HighPass:
        {
            // Uses the tangent itself: with w = 1 / k the terms are the low-pass ones multiplied
            // through by k2.
            const double k = _tanApprox (x);
            const double k2 = k * k;
            const double n = 1.0 / (1.0 + k / q + k2);
            b0 = n;
            b1 = -2.0 * n;
            b2 = n;
            a1 = 2.0 * n * (k2 - 1.0);
            a2 = n * (1.0 - k / q + k2);
            order = 2;
            break;
        }

        case FirstOrderLowPass:
        case FirstOrderHighPass:
        case FirstOrderAllPass:
        {
            const double k = _tanApprox (x);
            // For k in (0, 1) the pole lies in (-1, 0); at f = fs / 4, k is 1 and the pole 0.
            const double pole = (k - 1.0) / (k + 1.0);
            if (mode == FirstOrderLowPass)
            {
                b0 = k / (k + 1.0);
                b1 = b0;
            }
            else if (mode == FirstOrderHighPass)
            {
                b0 = 1.0 / (k + 1.0);
                b1 = -b0;
            }
            else
            {
                // Numerator mirrors the denominator (1 + pole z^-1), so the gain stays 1.
                b0 = pole;
                b1 = 1.0;
            }
            b2 = 0.0;
            a1 = pole;
            a2 = 0.0;
            order = 1;
            break;
        }

        case Peak:
        case LowShelf:
        case HighShelf:
        {
            // Frequencies under 2 Hz are computed as 2 Hz.
            const double omega = 2.0 * kPi * std::max (2.0, frequency) / sampleRate;
            const double sinW = _sinApprox (omega);
            const double cosW = _cosApprox (omega);
            // amp squared is gain, so a peak's response at its centre frequency comes to gain: 4
            // gives amp 2.
            const double amp = std::sqrt (gain);
            const double alpha = sinW / (2.0 * q);
            double c0, c1, c2, d0, d1, d2;

            if (mode == Peak)
            {
                c0 = 1.0 + alpha * amp;
                c1 = -2.0 * cosW;
                c2 = 1.0 - alpha * amp;
                d0 = 1.0 + alpha / amp;
                d1 = -2.0 * cosW;
                d2 = 1.0 - alpha / amp;
            }
            else
            {
                // Equal to 2 sqrt (amp) alpha.
                const double twoSqrtAAlpha = std::sqrt (amp) * sinW / q;
                const double ap1 = amp + 1.0;
                const double am1 = amp - 1.0;
                if (mode == LowShelf)
                {
                    c0 = amp * (ap1 - am1 * cosW + twoSqrtAAlpha);
                    c1 = 2.0 * amp * (am1 - ap1 * cosW);
                    c2 = amp * (ap1 - am1 * cosW - twoSqrtAAlpha);
                    d0 = ap1 + am1 * cosW + twoSqrtAAlpha;
                    d1 = -2.0 * (am1 + ap1 * cosW);
                    d2 = ap1 + am1 * cosW - twoSqrtAAlpha;
                }
                else
                {
                    c0 = amp * (ap1 + am1 * cosW + twoSqrtAAlpha);
                    c1 = -2.0 * amp * (am1 + ap1 * cosW);
                    c2 = amp * (ap1 + am1 * cosW - twoSqrtAAlpha);
                    d0 = ap1 - am1 * cosW + twoSqrtAAlpha;
                    d1 = 2.0 * (am1 - ap1 * cosW);
                    d2 = ap1 - am1 * cosW - twoSqrtAAlpha;
                }
            }

            // Divides every term by d0, so the denominator's leading term is 1.
            b0 = c0 / d0;
            b1 = c1 / d0;
            b2 = c2 / d0;
            a1 = d1 / d0;
            a2 = d2 / d0;
            order = 2;
            break;
        }

        // Not reached: the range test above already returned.
        case NumModes:
        default:
            break;
    }
}
