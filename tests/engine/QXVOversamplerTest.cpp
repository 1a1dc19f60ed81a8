#include "SignalAnalysis.h"

#include <engine/dsp/QXVHalfBandOversampling.h>
#include <engine/dsp/QXVOversampler.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr int blockSize = 256;

QXVOversampler makeOversampler (float rate)
{
    QXVOversampler oversampler;
    oversampler.setMinimumRate (88200.0f);
    oversampler.prepareToPlay (rate, (float) blockSize);
    return oversampler;
}

// Up, then straight down again (the DSP core left out): n samples of a stereo signal.
std::vector<float> roundTrip (QXVOversampler& oversampler, const std::vector<float>& input)
{
    std::vector<float> l = input, r = input;
    for (size_t start = 0; start < input.size(); start += blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, input.size() - start);
        float* channels[] = { l.data() + start, r.data() + start };
        const auto block = oversampler.processSamplesUp (channels, 2, n);
        EXPECT_EQ (block.getNumSamples(), (size_t) (n * oversampler.getFactor()));
        oversampler.processSamplesDown (channels, 2, n);
    }
    EXPECT_EQ (l, r);
    return l;
}

TEST (QXVOversampler, FactorIsChosenFromTheMinimumRate)
{
    struct Case
    {
        float rate;
        int factor;
    };
    const Case cases[] = { { 11025.0f, 8 }, { 22050.0f, 4 }, { 44100.0f, 2 }, { 48000.0f, 2 },
                           { 88200.0f, 1 }, { 96000.0f, 1 }, { 192000.0f, 1 } };
    for (const auto& c : cases)
    {
        auto oversampler = makeOversampler (c.rate);
        EXPECT_EQ (oversampler.getFactor(), c.factor) << c.rate;
        EXPECT_EQ (oversampler.mOversampledRate, (int) c.rate * c.factor);
        EXPECT_EQ (oversampler.mOversampledBlockSize, blockSize * c.factor);
        EXPECT_EQ (oversampler.mOversampling != nullptr, c.factor > 1) << c.rate;
        EXPECT_EQ (oversampler.mChannelPointers.size(), 2u);
    }
}

TEST (QXVOversampler, ReportedLatencyIsTheImpulseDelayAtEveryFactor)
{
    for (float rate : { 11025.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f })
    {
        auto oversampler = makeOversampler (rate);
        const int latency = oversampler.getLatencyInSamples();
        if (oversampler.getFactor() == 1)
            EXPECT_EQ (latency, 0);
        else
            EXPECT_GT (latency, 0) << rate;

        std::vector<float> impulse (2048, 0.0f);
        impulse[100] = 1.0f;
        const auto out = roundTrip (oversampler, impulse);

        const auto peak = std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (peak - out.begin(), 100 + latency) << rate << " Hz, factor " << oversampler.getFactor();
        EXPECT_NEAR (*peak, 1.0f, 0.1f) << rate;

        // A tone in the pass band comes out at unity gain, delayed by exactly that latency.
        const double f = rate / 16.0;
        const auto sine = orbitone::test::makeSine (f, rate, 8192, 0.5);
        const auto y = roundTrip (oversampler, sine);
        double err = 0.0;
        for (size_t i = 4096; i < y.size(); ++i)
            err = std::max (err, (double) std::abs (y[i] - sine[i - (size_t) latency]));
        EXPECT_LT (err, 0.01) << rate << " Hz";
    }
}

// The half-band stages against JUCE's equiripple FIR oversampling of the same factor (normal
// quality, integer latency): the same latency, and images of the way up, aliases of the way down and
// the pass band no worse.
struct Path
{
    std::function<juce::dsp::AudioBlock<float> (float* const*, int)> up;
    std::function<void (float* const*, int)> down;
    int latency;
};

Path ownPath (QXVOversampler& o)
{
    return { [&o] (float* const* ch, int n) { return o.processSamplesUp (ch, 2, n); },
             [&o] (float* const* ch, int n) { o.processSamplesDown (ch, 2, n); }, o.getLatencyInSamples() };
}

Path referencePath (juce::dsp::Oversampling<float>& o)
{
    return { [&o] (float* const* ch, int n) { return o.processSamplesUp (juce::dsp::AudioBlock<const float> (ch, 2, (size_t) n)); },
             [&o] (float* const* ch, int n) {
                 juce::dsp::AudioBlock<float> out (ch, 2, (size_t) n);
                 o.processSamplesDown (out);
             },
             (int) std::lround (o.getLatencyInSamples()) };
}

struct Figures
{
    double imageDb;    // strongest image of the tone after the way up
    double aliasDb;    // an oversampled tone in the stop band, folded by the way down
    double passBandDb; // round-trip level of the tone
};

// f: a tone at the input rate; g: a tone at the oversampled rate, in the way down's stop band.
Figures measure (const Path& path, double rate, int factor, double f, double g)
{
    constexpr int length = 16384, settle = 4096;
    const double oversampledRate = rate * factor;
    const auto tone = orbitone::test::makeSine (f, rate, length);
    const auto high = orbitone::test::makeSine (g, oversampledRate, length * factor);
    std::vector<float> upL, roundTrip, folded;
    std::vector<float> l (blockSize), r (blockSize);
    for (int start = 0; start < length; start += blockSize)
    {
        // The tone up (kept) and down again (kept).
        std::copy (tone.begin() + start, tone.begin() + start + blockSize, l.begin());
        std::copy (l.begin(), l.end(), r.begin());
        float* ch[] = { l.data(), r.data() };
        auto block = path.up (ch, blockSize);
        upL.insert (upL.end(), block.getChannelPointer (0), block.getChannelPointer (0) + blockSize * factor);
        path.down (ch, blockSize);
        roundTrip.insert (roundTrip.end(), l.begin(), l.end());
    }
    // Then the high tone put straight into the oversampled block; the first samples of each pass,
    // which still hold the previous signal's tail, are left out of the measurements.
    for (int start = 0; start < length; start += blockSize)
    {
        std::fill (l.begin(), l.end(), 0.0f);
        std::fill (r.begin(), r.end(), 0.0f);
        float* ch[] = { l.data(), r.data() };
        auto block = path.up (ch, blockSize);
        for (size_t c = 0; c < 2; ++c)
            std::copy (high.begin() + start * factor, high.begin() + (start + blockSize) * factor, block.getChannelPointer (c));
        path.down (ch, blockSize);
        folded.insert (folded.end(), l.begin(), l.end());
    }

    const std::vector<float> up (upL.begin() + settle * factor, upL.end());
    double image = 0.0;
    for (int k = 1; k < factor; ++k)
        for (double image_f : { k * rate - f, k * rate + f })
            if (image_f < 0.5 * oversampledRate)
                image = std::max (image, orbitone::test::toneAmplitude (up, image_f, oversampledRate));

    auto alias = std::fmod (g, rate);
    alias = alias > 0.5 * rate ? rate - alias : alias;
    const std::vector<float> down (folded.begin() + settle, folded.end());
    const std::vector<float> trip (roundTrip.begin() + settle, roundTrip.end());
    return { orbitone::test::toDb (image), orbitone::test::toneLevelDb (down, alias, rate), orbitone::test::toneLevelDb (trip, f, rate) };
}

TEST (QXVOversampler, HalfBandStagesMatchTheReferenceLatencyAndRejectAtLeastAsWell)
{
    // Tones swept over the pass band (their images) and over the way down's stop band (their
    // aliases): the worst of each sweep, ours against the reference.
    constexpr int steps = 12;
    for (float rate : { 48000.0f, 44100.0f, 22050.0f, 11025.0f })
    {
        auto own = makeOversampler (rate);
        const int factor = own.getFactor();
        juce::dsp::Oversampling<float> reference (2, (size_t) own.mFactorExponent, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                                  false, true);
        reference.initProcessing ((size_t) blockSize);
        reference.reset();

        const auto ours = ownPath (own);
        const auto theirs = referencePath (reference);
        EXPECT_EQ (ours.latency, theirs.latency) << rate;

        Figures worstOurs { -300.0, -300.0, 0.0 }, worstTheirs { -300.0, -300.0, 0.0 };
        for (int i = 0; i < steps; ++i)
        {
            const double f = rate * (0.02 + 0.4 * i / (steps - 1));
            const double g = rate * (0.58 + (0.49 * factor - 0.58) * i / (steps - 1));
            for (auto [path, worst] : { std::pair { &ours, &worstOurs }, std::pair { &theirs, &worstTheirs } })
            {
                const auto figures = measure (*path, rate, factor, f, g);
                worst->imageDb = std::max (worst->imageDb, figures.imageDb);
                worst->aliasDb = std::max (worst->aliasDb, figures.aliasDb);
                if (std::abs (figures.passBandDb) > std::abs (worst->passBandDb))
                    worst->passBandDb = figures.passBandDb;
            }
        }
        std::printf ("%g Hz x%d, worst image %.1f dB (reference %.1f), worst alias %.1f dB (reference %.1f), "
                     "pass band within %.4f dB (reference %.4f)\n",
                     (double) rate, factor, worstOurs.imageDb, worstTheirs.imageDb, worstOurs.aliasDb, worstTheirs.aliasDb,
                     std::abs (worstOurs.passBandDb), std::abs (worstTheirs.passBandDb));
        if (factor == 2) // the host rates: the first stage's figures
        {
            EXPECT_LT (worstOurs.imageDb, -75.0) << rate;
            EXPECT_LT (worstOurs.aliasDb, -65.0) << rate;
        }
        EXPECT_LE (worstOurs.imageDb, worstTheirs.imageDb + 0.5) << rate;
        EXPECT_LE (worstOurs.aliasDb, worstTheirs.aliasDb + 0.5) << rate;
        EXPECT_LE (std::abs (worstOurs.passBandDb), std::abs (worstTheirs.passBandDb) + 0.002) << rate;
    }
}

TEST (QXVOversampler, DesignsAreEquirippleAtTheirBandEdges)
{
    // The stop band of every filter, sampled densely: the worst value sits at the band edge and the
    // ripples reach it again further out (minimax), and the pass band mirrors it.
    for (int stage = 0; stage < QXVHalfBandOversampling::MAX_STAGES; ++stage)
        for (const auto& shape : { QXVHalfBandOversampling::upShape (stage), QXVHalfBandOversampling::downShape (stage) })
        {
            const auto g = QXVHalfBandOversampling::designHalfBand (shape);
            ASSERT_EQ (g.size(), (size_t) shape.order + 1);
            const double edge = 0.25 + 0.5 * shape.transitionWidth;
            double worst = 0.0, worstFar = 0.0, passWorst = 0.0;
            for (int i = 0; i <= 4000; ++i)
            {
                const double f = edge + (0.5 - edge) * i / 4000.0;
                const double h = QXVHalfBandOversampling::magnitudeAt (g, f);
                worst = std::max (worst, h);
                if (f > 0.5 * (edge + 0.5))
                    worstFar = std::max (worstFar, h);
                passWorst = std::max (passWorst, std::abs (QXVHalfBandOversampling::magnitudeAt (g, 0.5 - f) - 1.0));
            }
            EXPECT_NEAR (orbitone::test::toDb (QXVHalfBandOversampling::magnitudeAt (g, edge)), orbitone::test::toDb (worst), 0.1);
            EXPECT_NEAR (orbitone::test::toDb (worstFar), orbitone::test::toDb (worst), 1.0) << "ripples not level";
            EXPECT_NEAR (passWorst, worst, 1.0e-9);
        }
}

TEST (QXVOversampler, ChannelCountChangeRebuildsTheObject)
{
    auto oversampler = makeOversampler (48000.0f);
    const auto* before = oversampler.mOversampling.get();
    oversampler.setChannelCounts (2, 2);
    EXPECT_EQ (oversampler.mOversampling.get(), before);

    oversampler.setChannelCounts (4, 2);
    ASSERT_NE (oversampler.mOversampling, nullptr);
    EXPECT_EQ (oversampler.mChannelPointers.size(), 4u);

    std::vector<std::vector<float>> data (4, std::vector<float> (blockSize, 0.25f));
    float* channels[] = { data[0].data(), data[1].data(), data[2].data(), data[3].data() };
    const auto block = oversampler.processSamplesUp (channels, 4, blockSize);
    EXPECT_EQ (block.getNumChannels(), 4u);
    EXPECT_EQ (block.getNumSamples(), (size_t) blockSize * 2);
    oversampler.processSamplesDown (channels, 4, blockSize);
}

TEST (QXVOversampler, MinimumRateChangeReprepares)
{
    auto oversampler = makeOversampler (44100.0f);
    oversampler.setMinimumRate (176400.0f);
    EXPECT_EQ (oversampler.getFactor(), 4);
    EXPECT_EQ (oversampler.mOversampledRate, 176400);
}

TEST (QXVOversampler, HostileInputGivesFiniteOutputAndRecovers)
{
    auto oversampler = makeOversampler (48000.0f);
    auto input = orbitone::test::hostileInputs();
    input.resize (blockSize, 0.0f);
    const auto disturbed = roundTrip (oversampler, input);
    EXPECT_TRUE (orbitone::test::allFinite (disturbed));

    // The filters are finite impulse responses: after their length the disturbance is gone.
    roundTrip (oversampler, std::vector<float> (2048, 0.0f));
    const auto quiet = roundTrip (oversampler, std::vector<float> (blockSize, 0.0f));
    EXPECT_EQ (orbitone::test::peakAbs (quiet), 0.0f);
}
} // namespace

TEST (QXVOversampler, StoredStageDesignsAreWhatTheDesignGives)
{
    // The stages take stored designs so the first instance in a process loads quickly; they must be
    // exactly what the design would make now.
    for (int s = 0; s < QXVHalfBandOversampling::MAX_STAGES; ++s)
        for (const auto& shape : { QXVHalfBandOversampling::upShape (s), QXVHalfBandOversampling::downShape (s) })
        {
            const auto stored = QXVHalfBandOversampling::designHalfBand (shape);
            const auto designed = QXVHalfBandOversampling::designHalfBandNow (shape);
            ASSERT_EQ (stored.size(), (size_t) shape.order + 1) << "stage " << s;
            EXPECT_EQ (stored, designed) << "stage " << s << ", order " << shape.order;
        }
}
