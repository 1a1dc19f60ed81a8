#include "SignalAnalysis.h"

#include <engine/dsp/QXVOversampler.h>

#include <gtest/gtest.h>

#include <cmath>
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
