#include "SignalAnalysis.h"

#include <engine/dsp/QXVIIRCoefficients.h>
#include <engine/dsp/QXVMonoTPTFilter.h>
#include <engine/dsp/QXVMultiFilter.h>
#include <engine/dsp/QXVVariableBandpass.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using cd = std::complex<double>;
using orbitone::test::PI;

// The designed filter's response, evaluated in double precision from its coefficients.
cd digitalResponse (const QXVIIRCoefficients& c, double f, double fs)
{
    const cd z1 = std::polar (1.0, -2.0 * PI * f / fs);
    return (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1);
}

// The analog prototype of each mode, mapped by the bilinear transform with the cutoff pre-warped:
// s = j tan (pi f / fs) / tan (pi fc / fs). This is what each design promises, computed with the
// library tangent rather than the filters' rational approximations.
cd analogResponse (QXVFilterMode mode, double f, double fc, double q, double gain, double fs)
{
    const double warpedF = std::tan (PI * f / fs);
    const double warpedC = std::tan (PI * std::max (mode >= Peak && mode <= HighShelf ? 2.0 : 0.0, fc) / fs);
    const cd s (0.0, warpedF / warpedC);
    const cd one (1.0, 0.0);
    const double a = std::sqrt (gain);
    const double sa = std::sqrt (a);
    switch (mode)
    {
        case LowPass: return one / (s * s + s / q + one);
        case BandPassPeakQ: return s / (s * s + s / q + one);
        case HighPass: return s * s / (s * s + s / q + one);
        case Notch: return (s * s + one) / (s * s + s / q + one);
        case Peak: return (s * s + s * (a / q) + one) / (s * s + s / (a * q) + one);
        case LowShelf: return a * (s * s + (sa / q) * s + a) / (a * s * s + (sa / q) * s + one);
        case HighShelf: return a * (a * s * s + (sa / q) * s + one) / (s * s + (sa / q) * s + a);
        case BandPass: return (s / q) / (s * s + s / q + one);
        case AllPass: return (s * s - s / q + one) / (s * s + s / q + one);
        case FirstOrderLowPass: return one / (s + one);
        case FirstOrderHighPass: return s / (s + one);
        case FirstOrderAllPass: return (one - s) / (one + s);
        case NumModes: break;
    }
    return {};
}

// Response at f of the first n samples of an impulse response (its discrete-time Fourier transform).
cd dtft (const std::vector<float>& h, double f, double fs)
{
    cd sum;
    for (size_t i = 0; i < h.size(); ++i)
        sum += (double) h[i] * std::polar (1.0, -2.0 * PI * f / fs * (double) i);
    return sum;
}

struct CoefficientCase
{
    QXVFilterMode mode;
    double fc, q, gain;
    int order;
};

const CoefficientCase coefficientCases[] = {
    { LowPass, 1000.0, 0.70710677, 1.0, 2 },       { LowPass, 5000.0, 4.0, 1.0, 2 },
    { BandPassPeakQ, 2000.0, 3.0, 1.0, 2 },        { HighPass, 300.0, 0.70710677, 1.0, 2 },
    { HighPass, 8000.0, 2.0, 1.0, 2 },             { Notch, 1000.0, 1.5, 1.0, 2 },
    { Peak, 1500.0, 1.0, 4.0, 2 },                 { Peak, 500.0, 2.0, 0.25, 2 },
    { LowShelf, 200.0, 0.70710677, 2.0, 2 },       { HighShelf, 6000.0, 0.70710677, 0.5, 2 },
    { BandPass, 3000.0, 5.0, 1.0, 2 },             { AllPass, 1200.0, 0.70710677, 1.0, 2 },
    { FirstOrderLowPass, 700.0, 0.70710677, 1.0, 1 }, { FirstOrderHighPass, 2500.0, 0.70710677, 1.0, 1 },
    { FirstOrderAllPass, 900.0, 0.70710677, 1.0, 1 },
};

TEST (QXVIIRCoefficients, EveryModeMatchesItsAnalogPrototype)
{
    constexpr double fs = 48000.0;
    for (const auto& c : coefficientCases)
    {
        QXVIIRCoefficients coefficients;
        coefficients.setCoefficients (c.mode, fs, c.fc, c.q, c.gain);
        EXPECT_EQ (coefficients.order, c.order) << "mode " << c.mode;

        for (double f : { 20.0, 0.25 * c.fc, c.fc, 1.7 * c.fc, 4.0 * c.fc, 15000.0 })
        {
            const auto expected = analogResponse (c.mode, f, c.fc, c.q, c.gain, fs);
            const auto actual = digitalResponse (coefficients, f, fs);
            // The rational tangent, sine and cosine are exact to better than 1e-9 below fs / 4.
            EXPECT_LT (std::abs (actual - expected), 1.0e-7 * std::max (1.0, std::abs (expected)))
                << "mode " << c.mode << " fc " << c.fc << " at " << f << " Hz: " << actual << " vs " << expected;
        }
    }
}

TEST (QXVIIRCoefficients, ModesKeepTheirDefiningPoints)
{
    constexpr double fs = 44100.0;
    QXVIIRCoefficients c;

    c.setCoefficients (BandPassPeakQ, fs, 1000.0, 4.0, 1.0);
    EXPECT_NEAR (std::abs (digitalResponse (c, 1000.0, fs)), 4.0, 1.0e-9); // peak gain equals Q
    c.setCoefficients (BandPass, fs, 1000.0, 4.0, 1.0);
    EXPECT_NEAR (std::abs (digitalResponse (c, 1000.0, fs)), 1.0, 1.0e-9); // 0 dB peak
    c.setCoefficients (Notch, fs, 1000.0, 1.0, 1.0);
    EXPECT_LT (std::abs (digitalResponse (c, 1000.0, fs)), 1.0e-9);
    c.setCoefficients (Peak, fs, 1000.0, 1.0, 2.0);
    EXPECT_NEAR (std::abs (digitalResponse (c, 1000.0, fs)), 2.0, 1.0e-7);
    c.setCoefficients (LowShelf, fs, 1000.0, 0.70710677, 2.0);
    EXPECT_NEAR (std::abs (digitalResponse (c, 5.0, fs)), 2.0, 1.0e-3);
    c.setCoefficients (HighShelf, fs, 1000.0, 0.70710677, 2.0);
    EXPECT_NEAR (std::abs (digitalResponse (c, 20000.0, fs)), 2.0, 1.0e-2);
    for (auto mode : { AllPass, FirstOrderAllPass })
    {
        c.setCoefficients (mode, fs, 1000.0, 0.70710677, 1.0);
        for (double f : { 50.0, 1000.0, 9000.0 })
            EXPECT_NEAR (std::abs (digitalResponse (c, f, fs)), 1.0, 1.0e-9);
    }
}

TEST (QXVIIRCoefficients, PeakAndShelfTreatFrequenciesBelowTwoHertzAsTwo)
{
    for (auto mode : { Peak, LowShelf, HighShelf })
    {
        QXVIIRCoefficients atOne, atTwo;
        atOne.setCoefficients (mode, 48000.0, 0.5, 1.0, 2.0);
        atTwo.setCoefficients (mode, 48000.0, 2.0, 1.0, 2.0);
        EXPECT_EQ (atOne, atTwo) << mode;
    }
}

TEST (QXVIIRCoefficients, ModeOutsideTheEnumerationLeavesTheSet)
{
    QXVIIRCoefficients c;
    c.setCoefficients (LowPass, 48000.0, 1000.0, 1.0, 1.0);
    const auto before = c;
    c.setCoefficients ((QXVFilterMode) 12, 48000.0, 200.0, 3.0, 1.0);
    c.setCoefficients ((QXVFilterMode) -1, 48000.0, 200.0, 3.0, 1.0);
    EXPECT_EQ (c, before);
}

class QXVMultiFilterTest : public ::testing::Test
{
protected:
    static constexpr float fs = 48000.0f;

    void SetUp() override { filter.prepareToPlay (fs, 512.0f); }

    std::vector<float> impulseResponse (int n)
    {
        std::vector<float> h ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            float l = i == 0 ? 1.0f : 0.0f, r = l;
            filter.processSample (l, r);
            h[(size_t) i] = l;
        }
        return h;
    }

    QXVMultiFilter<0, QXVIIRFilter> filter;
};

TEST_F (QXVMultiFilterTest, RenderedImpulseResponseMatchesTheReportedResponse)
{
    for (auto mode : { LowPass, HighPass, BandPass, FirstOrderLowPass, FirstOrderHighPass })
    {
        filter.prepareToPlay (fs, 512.0f);
        filter.setParameters (mode, true, 2000.0f, 0.9f);
        const auto h = impulseResponse (8192);
        for (float f : { 100.0f, 2000.0f, 7000.0f })
        {
            std::complex<float> left, right;
            filter.getComplexResponseForFrequency (f, left, right);
            const auto rendered = dtft (h, f, fs);
            EXPECT_LT (std::abs (rendered - cd (left.real(), left.imag())), 1.0e-5) << "mode " << mode << " at " << f;
            EXPECT_EQ (left, right);
        }
    }
}

TEST_F (QXVMultiFilterTest, FirstTargetAfterPreparationIsTakenAtOnce)
{
    filter.setParameters (LowPass, false, 1000.0f, 0.70710677f);
    float l = 0.0f, r = 0.0f;
    filter.processSample (l, r);

    QXVIIRCoefficients expected;
    expected.setCoefficients (LowPass, fs, 1000.0, 0.70710677f, 1.0);
    EXPECT_EQ (filter.mCoefficients[0], expected);
    EXPECT_FALSE (filter.mNeedsUpdate);
}

TEST_F (QXVMultiFilterTest, LaterChangesRampAndSettle)
{
    filter.setParameters (LowPass, false, 1000.0f, 0.70710677f);
    filter.setParameters (LowPass, false, 4000.0f, 0.70710677f);
    EXPECT_TRUE (filter.mNeedsUpdate);

    float l = 0.0f, r = 0.0f;
    filter.processSample (l, r);
    QXVIIRCoefficients atTarget;
    atTarget.setCoefficients (LowPass, fs, 4000.0, 0.70710677f, 1.0);
    EXPECT_NE (filter.mCoefficients[0], atTarget); // still on the way

    // 278 samples is the default ramp at 48 kHz.
    for (int i = 0; i < 300; ++i)
        filter.processSample (l, r);
    EXPECT_FALSE (filter.mNeedsUpdate);
    EXPECT_NEAR (filter.mCoefficients[0].b0, atTarget.b0, 1.0e-6 * atTarget.b0);
}

TEST_F (QXVMultiFilterTest, JumpsWithSmoothingOffStillUpdateTheCoefficients)
{
    filter.mSmoothingEnabled = false;
    filter.setParameters (HighPass, false, 300.0f, 0.70710677f);
    float l = 0.0f, r = 0.0f;
    filter.processSample (l, r);
    filter.setParameters (HighPass, false, 3000.0f, 0.70710677f);
    filter.processSample (l, r);

    QXVIIRCoefficients expected;
    expected.setCoefficients (HighPass, fs, 3000.0, 0.70710677f, 1.0);
    EXPECT_EQ (filter.mCoefficients[0], expected);
}

TEST_F (QXVMultiFilterTest, CutoffsAreClamped)
{
    // Below 1 Hz the target becomes 1 Hz; the computed channel cutoff never goes below 2.5 Hz.
    filter.setParameters (LowPass, true, 0.25f, 0.70710677f);
    EXPECT_FLOAT_EQ (filter.mRamps[0].getTargetValue(), 1.0f);
    float l = 0.0f, r = 0.0f;
    filter.processSample (l, r);
    QXVIIRCoefficients expected;
    expected.setCoefficients (LowPass, fs, 2.5, 0.70710677f, 1.0);
    EXPECT_EQ (filter.mCoefficients[0], expected);

    // Above 0.995 x Nyquist the computed cutoff is 0.995 x Nyquist.
    filter.setParameters (LowPass, true, 30000.0f, 0.70710677f);
    EXPECT_FLOAT_EQ (filter.mRamps[0].getTargetValue(), 24000.0f);
    filter.processSample (l, r);
    expected.setCoefficients (LowPass, fs, (double) (0.995f * 0.5f * fs), 0.70710677f, 1.0);
    EXPECT_EQ (filter.mCoefficients[0], expected);
}

TEST_F (QXVMultiFilterTest, OrderChangeClearsStateButSecondOrderSwitchKeepsIt)
{
    filter.setParameters (LowPass, true, 1000.0f, 0.70710677f);
    float l = 1.0f, r = 1.0f;
    for (int i = 0; i < 64; ++i)
        filter.processSample (l = 1.0f, r = 1.0f);
    ASSERT_NE (filter.mFilters[0].mS1, 0.0);

    filter.setParameters (BandPass, true, 1000.0f, 0.70710677f);
    filter.processSample (l = 0.0f, r = 0.0f);
    EXPECT_NE (l, 0.0f) << "a second-order to second-order switch keeps ringing";

    filter.setParameters (FirstOrderLowPass, true, 1000.0f, 0.70710677f);
    filter.processSample (l = 0.0f, r = 0.0f);
    EXPECT_EQ (l, 0.0f) << "a switch of order starts from a clean state";
    EXPECT_EQ (r, 0.0f);
}

TEST_F (QXVMultiFilterTest, HostileInputGivesFiniteOutputAndRecovers)
{
    filter.setParameters (BandPassPeakQ, true, 1000.0f, 8.0f);
    const auto sine = orbitone::test::makeSine (1000.0, fs, 4800, 0.5);

    QXVMultiFilter<0, QXVIIRFilter> reference;
    reference.prepareToPlay (fs, 512.0f);
    reference.setParameters (BandPassPeakQ, true, 1000.0f, 8.0f);

    for (float bad : orbitone::test::hostileInputs())
    {
        float l = bad, r = -bad;
        filter.processSample (l, r);
        EXPECT_TRUE (std::isfinite (l) && std::isfinite (r)) << bad;
    }
    // After a second of silence the disturbed filter behaves like a fresh one.
    for (int i = 0; i < 48000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        filter.processSample (l, r);
    }
    float maxDiff = 0.0f;
    for (float x : sine)
    {
        float l = x, r = x, lr = x, rr = x;
        filter.processSample (l, r);
        reference.processSample (lr, rr);
        maxDiff = std::max (maxDiff, std::abs (l - lr));
    }
    EXPECT_LT (maxDiff, 1.0e-5f);
}

// The shifter's output pair (a low-pass into a high-pass) run as one gives exactly what the two
// give one after the other: through runs shorter and longer than the lag between them, hostile
// samples, and silence that takes the states below the guard, where a run is handed back part way.
TEST (QXVMultiFilterPair, RunningTwoFiltersAsOneGivesWhatTheyGiveInTurn)
{
    constexpr float rate = 96000.0f;
    struct Pair
    {
        QXVMultiFilter<0, QXVIIRFilter> first, second;
    };
    std::array<Pair, 2> pairs;
    for (auto& pair : pairs)
    {
        pair.first.prepareToPlay (rate, 512.0f);
        pair.second.prepareToPlay (rate, 512.0f);
        pair.first.setParameters (LowPass, true, 22000.0f, 0.7071f);
        pair.second.setParameters (HighPass, true, 5.0f, 0.7071f);
    }

    // Noise with hostile samples in it, then silence; the right channel's noise is another.
    const auto channel = [] (std::uint32_t seed, int offset) {
        auto x = orbitone::test::makeNoise (6000, seed, 0.5f);
        const auto hostile = orbitone::test::hostileInputs();
        for (size_t k = 0; k < hostile.size(); ++k)
            x[(size_t) offset + 97 * k] = hostile[k];
        x.resize (x.size() + 12000, 0.0f);
        return x;
    };
    const auto input = channel (3u, 1000);
    std::vector<float> left[2] = { input, input }, right[2] = { channel (4u, 3001), channel (4u, 3001) };

    const int lengths[] = { 1, 2, 3, 4, 5, 64, 37, 500 };
    int mismatches = 0;
    for (int start = 0, k = 0; start < (int) input.size(); ++k)
    {
        const int n = std::min (lengths[k % 8], (int) input.size() - start);
        pairs[0].first.processRun (left[0].data() + start, right[0].data() + start, n);
        pairs[0].second.processRun (left[0].data() + start, right[0].data() + start, n);
        pairs[1].first.processRunThen (pairs[1].second, left[1].data() + start, right[1].data() + start, n);
        for (int i = start; i < start + n; ++i)
            mismatches += std::memcmp (&left[0][(size_t) i], &left[1][(size_t) i], sizeof (float)) != 0
                          || std::memcmp (&right[0][(size_t) i], &right[1][(size_t) i], sizeof (float)) != 0;
        for (auto member : { &Pair::first, &Pair::second })
            for (size_t c = 0; c < 2; ++c)
                mismatches += ((pairs[0].*member).mFilters[c].mS1 != (pairs[1].*member).mFilters[c].mS1
                               || (pairs[0].*member).mFilters[c].mS2 != (pairs[1].*member).mFilters[c].mS2);
        start += n;
    }
    EXPECT_EQ (mismatches, 0);
}

// ---------------------------------------------------------------------------------------------

std::vector<float> tptImpulseResponse (QXVMonoTPTFilter& filter, int n)
{
    std::vector<float> h ((size_t) n);
    for (int i = 0; i < n; ++i)
        h[(size_t) i] = filter.processSample (i == 0 ? 1.0f : 0.0f);
    return h;
}

// The section's warped gain for a cutoff at a rate, the clamps out of the way.
float warpedGain (float cutoff, float rate)
{
    float g;
    QXVSampleRules::sectionGainOfCutoff (cutoff, 0.0f, 1.0e30f, rate, g);
    return g;
}

TEST (QXVMonoTPTFilter, EachModeMatchesItsAnalogPrototype)
{
    constexpr double fs = 96000.0;
    struct Case
    {
        QXVFilterMode mode;
        float fc, q;
    };
    const Case cases[] = { { LowPass, 1000.0f, 0.70710677f }, { BandPassPeakQ, 2000.0f, 2.0f }, { HighPass, 500.0f, 0.70710677f },
                           { Notch, 3000.0f, 1.0f },          { AllPass, 1500.0f, 0.70710677f } };

    for (const auto& c : cases)
    {
        QXVMonoTPTFilter filter;
        filter.prepareToPlay ((float) fs, 512.0f);
        filter.setParameters (c.mode, c.fc, c.q, true);
        const auto h = tptImpulseResponse (filter, 32768);

        // The filter's pre-warp uses its own tangent approximation; the prototype takes the same
        // value so the comparison checks the structure, not the approximation.
        const double g = warpedGain (c.fc, (float) fs);
        for (double f : { 50.0, 0.5 * c.fc, (double) c.fc, 3.0 * c.fc, 20000.0 })
        {
            const cd s (0.0, std::tan (PI * f / fs) / g);
            const double r2 = 1.0 / c.q;
            const cd den = s * s + r2 * s + 1.0;
            const cd expected = c.mode == LowPass         ? 1.0 / den
                                : c.mode == BandPassPeakQ ? s / den
                                : c.mode == HighPass      ? s * s / den
                                : c.mode == Notch         ? (s * s + 1.0) / den
                                                          : (s * s - r2 * s + 1.0) / den;
            EXPECT_LT (std::abs (dtft (h, f, fs) - expected), 2.0e-4) << "mode " << c.mode << " at " << f;
        }
    }
}

TEST (QXVMonoTPTFilter, WarpApproximatesTheTangentAndCutoffIsLimited)
{
    for (double wd : { 0.0005, 0.01, 0.1, 0.3, 0.6, 0.8 })
        EXPECT_NEAR (warpedGain ((float) wd, 2.0f) / std::tan (PI * wd / 2.0), 1.0, 5.0e-5) << wd;

    QXVMonoTPTFilter low, atFloor, high, atCeiling;
    for (auto* f : { &low, &atFloor, &high, &atCeiling })
        f->prepareToPlay (48000.0f, 64.0f);
    low.setParameters (LowPass, 1.0f, 0.70710677f, true);
    atFloor.setParameters (LowPass, 5.0f, 0.70710677f, true);
    high.mRamps[0].jump (40000.0f); // beyond what setParameters would ask for
    high.mNeedsUpdate = true;
    atCeiling.mRamps[0].jump (0.4999f * 48000.0f);
    atCeiling.mNeedsUpdate = true;
    for (auto* f : { &low, &atFloor, &high, &atCeiling })
        f->processSample (0.0f);
    EXPECT_FLOAT_EQ (low.mCoefficients.g, atFloor.mCoefficients.g);
    EXPECT_FLOAT_EQ (high.mCoefficients.g, atCeiling.mCoefficients.g);
}

TEST (QXVMonoTPTFilter, OtherModesGiveSilence)
{
    QXVMonoTPTFilter filter;
    filter.prepareToPlay (48000.0f, 64.0f);
    filter.setParameters (Peak, 1000.0f, 1.0f, true);
    for (float x : orbitone::test::makeNoise (256, 7))
        EXPECT_EQ (filter.processSample (x), 0.0f);
}

TEST (QXVMonoTPTFilter, HostileInputGivesFiniteOutputAndRecovers)
{
    QXVMonoTPTFilter filter, reference;
    for (auto* f : { &filter, &reference })
    {
        f->prepareToPlay (48000.0f, 64.0f);
        f->setParameters (HighPass, 200.0f, 3.0f, true);
    }
    for (float bad : orbitone::test::hostileInputs())
        EXPECT_TRUE (std::isfinite (filter.processSample (bad))) << bad;
    for (int i = 0; i < 48000; ++i)
        filter.processSample (0.0f);

    float maxDiff = 0.0f;
    for (float x : orbitone::test::makeNoise (4096, 3))
        maxDiff = std::max (maxDiff, std::abs (filter.processSample (x) - reference.processSample (x)));
    EXPECT_LT (maxDiff, 1.0e-5f);
}

TEST (QXVFilterStates, DecayingStatesReachZeroWithoutTurningDenormal)
{
    // A lightly damped band-pass rings longest; ten seconds of silence at 96 kHz would take an
    // unguarded state deep into the denormal range (float and double alike).
    QXVMultiFilter<0, QXVIIRFilter> biquad;
    QXVMonoTPTFilter tpt;
    biquad.prepareToPlay (96000.0f, 64.0f);
    tpt.prepareToPlay (96000.0f, 64.0f);
    biquad.setParameters (BandPassPeakQ, true, 50.0f, 10.0f);
    tpt.setParameters (BandPassPeakQ, 50.0f, 10.0f, true);

    for (float x : orbitone::test::makeNoise (4800, 21))
    {
        float l = x, r = x;
        biquad.processSample (l, r);
        tpt.processSample (x);
    }
    int denormalStates = 0;
    for (int i = 0; i < 960000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        biquad.processSample (l, r);
        tpt.processSample (0.0f);
        for (double v : { biquad.mFilters[0].mS1, biquad.mFilters[0].mS2 })
            denormalStates += std::fpclassify (v) == FP_SUBNORMAL ? 1 : 0;
        for (float v : { tpt.mS1, tpt.mS2 })
            denormalStates += std::fpclassify (v) == FP_SUBNORMAL ? 1 : 0;
    }
    EXPECT_EQ (denormalStates, 0);
    EXPECT_EQ (biquad.mFilters[0].mS1, 0.0);
    EXPECT_EQ (biquad.mFilters[0].mS2, 0.0);
    EXPECT_EQ (tpt.mS1, 0.0f);
    EXPECT_EQ (tpt.mS2, 0.0f);
}

// ---------------------------------------------------------------------------------------------

class QXVVariableBandpassTest : public ::testing::Test
{
protected:
    static constexpr float fs = 96000.0f;

    void SetUp() override { bandpass.prepareToPlay (fs, 512.0f); }

    // Cutoffs the two filters computed, read back from their coefficients via their targets.
    float upperCutoff() { return bandpass.mUpperFilter.mRamps[0].getTargetValue(); }
    float lowerCutoff() { return bandpass.mLowerFilter.mRamps[0].getTargetValue(); }

    double magnitudeDb (float f)
    {
        std::complex<float> ul, ur, ll, lr;
        bandpass.mUpperFilter.getComplexResponseForFrequency (f, ul, ur);
        bandpass.mLowerFilter.getComplexResponseForFrequency (f, ll, lr);
        return orbitone::test::toDb (std::abs (ul * ll));
    }

    void settle()
    {
        float l = 0.0f, r = 0.0f;
        bandpass.processSample (l, r);
    }

    QXVVariableBandpass bandpass;
};

TEST_F (QXVVariableBandpassTest, EdgesFollowTheLogarithmicScale)
{
    bandpass.setBand (1000.0f, 0.0f, true);
    EXPECT_NEAR (upperCutoff(), 1000.0f, 0.05f);
    EXPECT_NEAR (lowerCutoff(), 1000.0f, 0.05f);

    const float middle = bandpass._positionToFrequency (0.5f);
    EXPECT_NEAR (middle, 632.0f, 1.0f);
    bandpass.setBand (middle, 1.0f, true);
    EXPECT_NEAR (upperCutoff(), 20000.0f, 0.05f);
    EXPECT_NEAR (lowerCutoff(), 20.0f, 0.001f);

    // Edges outside the scale stop at its ends.
    bandpass.setBand (15000.0f, 0.8f, true);
    EXPECT_FLOAT_EQ (upperCutoff(), 20000.0f);
    bandpass.setBand (10.0f, 0.2f, true);
    EXPECT_FLOAT_EQ (lowerCutoff(), 20.0f);
}

TEST_F (QXVVariableBandpassTest, PeakSitsBetweenTheEdgesWithHalfPowerAtThem)
{
    // Width 0.4 is 1.2 decades: edges about 0.6 decades either side of the centre position.
    bandpass.setBand (1000.0f, 0.4f, true);
    settle();
    const float upper = upperCutoff(), lower = lowerCutoff();
    ASSERT_GT (upper / lower, 10.0f);

    double peakDb = -200.0;
    float peakF = 0.0f;
    for (float f = lower; f <= upper; f *= 1.01f)
        if (magnitudeDb (f) > peakDb)
        {
            peakDb = magnitudeDb (f);
            peakF = f;
        }

    // Two Butterworth edges more than a decade apart: a flat top near 0 dB between them and about
    // -3 dB at each edge (the other edge adds a little).
    EXPECT_GT (peakDb, -0.2);
    EXPECT_LE (peakDb, 0.01);
    EXPECT_GT (peakF, lower * 2.0f);
    EXPECT_LT (peakF, upper / 2.0f);
    EXPECT_NEAR (magnitudeDb (upper), -3.01, 0.3);
    EXPECT_NEAR (magnitudeDb (lower), -3.01, 0.3);
    EXPECT_LT (magnitudeDb (upper * 4.0f), -20.0);
    EXPECT_LT (magnitudeDb (lower / 4.0f), -20.0);

    // The rendered signal agrees: a tone in the pass band passes, one a decade out is cut.
    const auto inBand = orbitone::test::makeSine (std::sqrt (upper * lower), fs, 9600);
    const auto outOfBand = orbitone::test::makeSine (upper * 10.0f, fs, 9600);
    for (const auto* tone : { &inBand, &outOfBand })
    {
        std::vector<float> out (tone->size());
        for (size_t i = 0; i < tone->size(); ++i)
        {
            float l = (*tone)[i], r = l;
            bandpass.processSample (l, r);
            out[i] = l;
        }
        const double level = orbitone::test::toDb (orbitone::test::rms (out.data() + 4800, 4800) * std::sqrt (2.0));
        if (tone == &inBand)
            EXPECT_NEAR (level, magnitudeDb (std::sqrt (upper * lower)), 0.1);
        else
            EXPECT_LT (level, -35.0);
    }
}

TEST_F (QXVVariableBandpassTest, InactiveLowerFilterIsSkipped)
{
    bandpass.mLowerFilterActive = false;
    bandpass.setBand (1000.0f, 0.4f, true);
    float l = 1.0f, r = 1.0f;
    bandpass.processSample (l, r);
    EXPECT_EQ (bandpass.mLowerFilter.mFilters[0].mS1, 0.0);
}

TEST_F (QXVVariableBandpassTest, HostileInputAndSettingsStayFinite)
{
    bandpass.setBand (std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), true);
    bandpass.setBand (1000.0f, std::numeric_limits<float>::quiet_NaN(), true);
    for (float bad : orbitone::test::hostileInputs())
    {
        float l = bad, r = bad;
        bandpass.processSample (l, r);
        EXPECT_TRUE (std::isfinite (l) && std::isfinite (r)) << bad;
    }
    for (int i = 0; i < 96000; ++i)
        settle();
    float l = 0.0f, r = 0.0f;
    bandpass.processSample (l, r);
    EXPECT_LT (std::abs (l), 1.0e-6f);
}
} // namespace

// Eight sections' coefficients worked out for a run side by side, laid out by step of a skewed
// cascade, must be bit for bit what each section gives sample by sample, and the sections' state
// after the run must be theirs, so the next run goes on from it. Cutoffs glide (some arriving
// within the run, some clamped at the floor or ceiling, one jumping), with Q settled on every lane
// and every cutoff ramp multiplicative (the rule), or with Q gliding on some lanes and one cutoff
// ramp linear, one lane without any update; and two groups of four, each sharing its cutoff ramp
// as a channel's cascade does (one gliding, one jumping).
TEST (QXVMonoTPTFilter, RunCoefficientsAreThoseOfEachSampleInTurn)
{
    constexpr float rate = 96000.0f;
    constexpr int skews[] = { 0, 1, 2, 3, 0, 1, 2, 3 };
    enum Fixture
    {
        QSettled,
        QGliding,
        SharedGroups
    };
    for (const auto fixture : { QSettled, QGliding, SharedGroups })
        for (const int n : { 64, 13 })
        {
            SCOPED_TRACE (fixture);
            SCOPED_TRACE (n);
            const bool qGlides = fixture == QGliding;
            const bool shared = fixture == SharedGroups;
            std::array<QXVMonoTPTFilter, 8> stepped, run;
            for (size_t k = 0; k < 8; ++k)
            {
                auto& f = stepped[k];
                f.prepareToPlay (rate, 512.0f);
                // Ramps of 30 to 100 samples: some arrive within the first run, some in the second.
                for (auto& ramp : f.mRamps)
                    ramp.resetRamp (rate, (shared ? 40.0 : 30.0 + 10.0 * (double) k) / rate);
                if (k == 5 && qGlides)
                    f.mRamps[QXVMonoTPTFilter::CutoffRamp].setMultiplicative (false);
                const float q = 0.5f + 0.3f * (float) k;
                // The first target after preparation is taken at once; the second glides.
                f.setParameters (HighPass, shared ? 150.0f : 200.0f + 100.0f * (float) k, q, false);
                f.coefficientsForNextSample();
                if (shared)
                {
                    f.setParameters (HighPass, k < 4 ? 3000.0f : 40.0f, q, k >= 4);
                    continue;
                }
                if (k == 6)
                    continue; // settled: no update at all
                const float cutoffs[] = { 3000.0f, 1.0f, 60000.0f, 20.0f, 900.0f, 40.0f, 0.0f, 12000.0f };
                // The last lane jumps: an update is due, with no ramp to step.
                f.setParameters (HighPass, cutoffs[k], qGlides && k % 2 == 1 ? 2.0f * q : q, k == 7);
            }
            ASSERT_EQ (stepped[6].mNeedsUpdate, shared);
            ASSERT_TRUE (stepped[0].mNeedsUpdate);
            run = stepped;

            std::vector<std::array<float, 8>> g ((size_t) n + 3), h ((size_t) n + 3), r2 ((size_t) n + 3);
            int differences = 0;
            for (int pass = 0; pass < 2; ++pass)
            {
                QXVMonoTPTFilter::coefficientsForRun (run.data(), skews, n, g.data(), h.data(), r2.data());
                // The fixture glides: the first run's coefficients are not all the same.
                if (pass == 0)
                    EXPECT_NE (g[0][0], g[(size_t) n - 1][0]);
                for (size_t k = 0; k < 8; ++k)
                    for (int j = 0; j < n; ++j)
                    {
                        const auto c = stepped[k].coefficientsForNextSample();
                        const auto row = (size_t) (j + skews[k]);
                        differences += std::memcmp (&c.g, &g[row][k], sizeof (float)) != 0 || std::memcmp (&c.h, &h[row][k], sizeof (float)) != 0
                                               || std::memcmp (&c.R2, &r2[row][k], sizeof (float)) != 0
                                           ? 1
                                           : 0;
                    }
                for (size_t k = 0; k < 8; ++k)
                {
                    const auto& a = stepped[k];
                    const auto& b = run[k];
                    EXPECT_EQ (a.mCoefficients.g, b.mCoefficients.g) << k;
                    EXPECT_EQ (a.mCoefficients.h, b.mCoefficients.h) << k;
                    EXPECT_EQ (a.mCoefficients.R2, b.mCoefficients.R2) << k;
                    EXPECT_EQ (a.mCoefficients.mode, b.mCoefficients.mode) << k;
                    EXPECT_EQ (a.mNeedsUpdate, b.mNeedsUpdate) << k;
                    for (size_t r = 0; r < 2; ++r)
                    {
                        EXPECT_EQ (a.mRamps[r].getCurrentValue(), b.mRamps[r].getCurrentValue()) << k;
                        EXPECT_EQ (a.mRamps[r].getCountdown(), b.mRamps[r].getCountdown()) << k;
                    }
                }
            }
            EXPECT_EQ (differences, 0);
            EXPECT_TRUE (stepped[1].mNeedsUpdate == (2 * n < 40));
        }
}
