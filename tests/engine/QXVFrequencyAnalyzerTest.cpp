#include "engine/QXVFrequencyAnalyzer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <numeric>
#include <gtest/gtest.h>
#include <thread>

namespace
{
constexpr float kMinimumDecibels = -72.0f;
constexpr float kMaximumDecibels = 6.0f;
constexpr float kMinimumFrequency = 19.0f;
constexpr float kMaximumFrequency = 22050.0f;

// The settings the effect node gives its analyser right after construction.
void configureLikeTheNode (QXVFrequencyAnalyzer& analyzer)
{
    analyzer.setFrequencyRange (kMinimumFrequency, kMaximumFrequency, 3.0f);
    analyzer.setDecibelRange (kMinimumDecibels, kMaximumDecibels);
    analyzer.setSpectralSlope (1.5f, 0.0f);
}

// Stores a viewer size without leaving the thread running, so a test can drive frames itself.
void setViewerSize (QXVFrequencyAnalyzer& analyzer, juce::Component& viewer, int width, int height)
{
    analyzer.setProcessActive (&viewer, { width, height }, true);
    analyzer.setProcessActive (&viewer, { width, height }, false);
    ASSERT_FALSE (analyzer.isThreadRunning());
}

std::vector<float> sine (double frequency, float amplitude, double sampleRate, int numSamples, int& phaseIndex)
{
    std::vector<float> samples ((size_t) numSamples);
    for (auto& sample : samples)
        sample = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * phaseIndex++ / sampleRate);
    return samples;
}

// Writes the samples into the FIFO in hops and analyses every frame that becomes ready.
void feed (QXVFrequencyAnalyzer& analyzer, const std::vector<float>& samples)
{
    auto& fifo = analyzer.getFIFO();
    for (size_t done = 0; done < samples.size();)
    {
        const int count = (int) std::min<size_t> ((size_t) fifo.mHop, samples.size() - done);
        fifo.write (samples.data() + done, samples.data() + done, count);
        done += (size_t) count;
        while (analyzer.analyseNextFrame())
        {
        }
    }
}

float columnDecibels (float y, float height)
{
    return kMinimumDecibels + (height - y) / height * (kMaximumDecibels - kMinimumDecibels);
}

// Normalised Hann window's response a fraction of a bin away from the tone.
double hannResponse (double binOffset)
{
    if (std::abs (binOffset) < 1.0e-9)
        return 1.0;
    const double x = juce::MathConstants<double>::pi * binOffset;
    return std::sin (x) / x / (1.0 - binOffset * binOffset);
}

// The column drawn highest, column 0 (not drawn) aside.
size_t highestColumn (const std::vector<float>& y)
{
    return (size_t) std::distance (y.begin(), std::min_element (y.begin() + 1, y.end()));
}

// An analyser set up as the node sets it up, with a viewer whose size it has stored.
struct AnalyzerFramesTest : ::testing::Test
{
    void SetUp() override { configureLikeTheNode (analyzer); }
    void show (int width, int height) { setViewerSize (analyzer, viewer, width, height); }

    QXVFrequencyAnalyzer analyzer { nullptr };
    juce::Component viewer;
    int phase = 0;
};

float expectedX (double frequency, float width)
{
    const double proportion = (frequency - kMinimumFrequency) / (kMaximumFrequency - kMinimumFrequency);
    return (float) (width * std::log10 (1.0 + 999.0 * proportion) / 3.0);
}
} // namespace

TEST (FrequencyAnalyzerTest, PreparationSizesFollowTheRate)
{
    struct Case
    {
        double rate;
        int windowLength, fftSize, order, hop, capacity, binCount;
    };
    const Case cases[] = {
        { 44100.0, 3763, 4096, 12, 1254, 11954, 2048 }, // capped at half the FFT size
        { 48000.0, 4096, 4096, 12, 1365, 12287, 1882 },
        { 96000.0, 8192, 8192, 13, 2730, 24574, 1882 },
        { 192000.0, 16384, 16384, 14, 5461, 49151, 1882 },
    };

    QXVFrequencyAnalyzer analyzer (nullptr);
    EXPECT_EQ (analyzer.getBinCount(), 1878) << "the 22 kHz limit it is built with";
    configureLikeTheNode (analyzer);
    for (const auto& c : cases)
    {
        analyzer.prepareToPlay (c.rate);
        auto& fifo = analyzer.getFIFO();
        EXPECT_EQ (analyzer.getWindowLength(), c.windowLength) << c.rate;
        EXPECT_EQ (analyzer.getFFTSize(), c.fftSize) << c.rate;
        EXPECT_EQ (analyzer.getFFTOrder(), c.order) << c.rate;
        EXPECT_EQ (analyzer.getFFT().getSize(), c.fftSize) << c.rate;
        EXPECT_EQ (fifo.mHop, c.hop) << c.rate;
        EXPECT_EQ (fifo.mCapacity, c.capacity) << c.rate;
        EXPECT_EQ (fifo.mFFTBufferLength, 2 * c.fftSize) << c.rate;
        EXPECT_EQ (fifo.mSamples.getNumSamples(), c.capacity) << c.rate;
        EXPECT_EQ (analyzer.getBinCount(), c.binCount) << c.rate;
        EXPECT_EQ ((int) analyzer.getPeakHold().size(), c.binCount) << c.rate;
        EXPECT_EQ (analyzer.getSpectralSlope().getBinCount(), c.fftSize / 2 + 1) << c.rate;
        EXPECT_EQ ((int) analyzer.getSpectralSlope().getGains().size(), c.fftSize / 2 + 1) << c.rate;
        EXPECT_EQ (analyzer.getSpectralSlope().getSampleRate(), c.rate);
        EXPECT_GE ((int) analyzer.getFFT().getWorkArea().size(), c.fftSize) << "the transform never allocates";
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (fifo.mFFTBuffer.getReadPointer (channel)) % 64, 0u) << c.rate;
    }
}

TEST (FrequencyAnalyzerTest, AnalysersOfOneSizeShareOneFFTSetup)
{
    std::weak_ptr<QXVFFT::QXVFFTSetup> shared;
    {
        QXVFrequencyAnalyzer first (nullptr), second (nullptr);
        shared = first.getFFT().getSetup();
        EXPECT_EQ (first.getFFT().getSetup(), second.getFFT().getSetup());

        const int setupsBefore = QXVFFT::QXVGlobalFFTSetupPool::getInstance().getNumSetups();
        second.prepareToPlay (44100.0); // another rate, the same FFT size
        EXPECT_EQ (first.getFFT().getSetup(), second.getFFT().getSetup());
        EXPECT_EQ (QXVFFT::QXVGlobalFFTSetupPool::getInstance().getNumSetups(), setupsBefore);

        second.prepareToPlay (96000.0);
        EXPECT_NE (first.getFFT().getSetup(), second.getFFT().getSetup());
        EXPECT_EQ (second.getFFT().getSetup()->mSize, 8192);
    }
    EXPECT_FALSE (shared.expired()) << "the pool keeps a set-up once made";
}

TEST_F (AnalyzerFramesTest, ColumnsGroupConsecutiveBinsOnALogScale)
{
    show (0, 100);
    EXPECT_EQ (analyzer.getXPositions(), std::vector<float> { 0.0f }) << "width 0 puts every bin in one column";
    EXPECT_EQ (analyzer.getBinsPerColumn(), std::vector<int> { analyzer.getBinCount() });

    for (const int width : { 100, 800 })
    {
        show (width, 300);
        const auto x = analyzer.getXPositions();
        const auto bins = analyzer.getBinsPerColumn();
        ASSERT_EQ (x.size(), bins.size());
        EXPECT_EQ (analyzer.getColumnValues().size(), x.size());
        EXPECT_EQ (x.front(), 0.0f) << "0 Hz is clamped to the lowest frequency";
        EXPECT_EQ (std::accumulate (bins.begin(), bins.end(), 0), analyzer.getBinCount());
        EXPECT_LE ((int) x.size(), width + 1);
        for (size_t column = 1; column < x.size(); ++column)
            ASSERT_NE (juce::roundToInt (x[column]), juce::roundToInt (x[column - 1])) << column;
        // Column k starts at the first bin after those of the columns before it.
        int firstBin = 0;
        for (size_t column = 0; column < x.size(); ++column)
        {
            const double frequency = juce::jlimit (19.0, 22050.0, firstBin * 48000.0 / 4096.0);
            ASSERT_NEAR (x[column], expectedX (frequency, (float) width), 1.0e-3f) << column;
            firstBin += bins[column];
        }
    }
}

TEST_F (AnalyzerFramesTest, ASinePeaksInItsColumnAtItsLevel)
{
    constexpr int width = 800, height = 300;
    constexpr float amplitude = 0.5f;
    constexpr double rate = 48000.0, tone = 1000.0;
    show (width, height);
    feed (analyzer, sine (tone, amplitude, rate, 6 * 4096, phase));

    const auto y = analyzer.getColumnValues();
    const auto x = analyzer.getXPositions();
    const auto peakColumn = highestColumn (y);
    EXPECT_NEAR (x[peakColumn], expectedX (tone, width), 1.0f) << "the tone's column";

    // A bin-centred sine of amplitude A gives A/2 after the mean-1 window and the division by N;
    // 1 kHz lies a third of a bin above bin 85, and the slope lifts bin 85 by 1.5 dB per octave.
    const double binOffset = tone / (rate / 4096.0) - 85.0;
    const double expectedDecibels = 20.0 * std::log10 (amplitude / 2.0 * hannResponse (binOffset)) + 1.5 * std::log2 (85.0);
    EXPECT_NEAR (columnDecibels (y[peakColumn], height), expectedDecibels, 1.0);
    EXPECT_NEAR (y[peakColumn], height - height * (expectedDecibels - kMinimumDecibels) / (kMaximumDecibels - kMinimumDecibels), 1.0);

    // Far from the tone the Hann window's side lobes leave the spectrum near the floor.
    const auto farColumn = (size_t) std::distance (x.begin(), std::lower_bound (x.begin(), x.end(), expectedX (10000.0, width)));
    EXPECT_LT (columnDecibels (y[farColumn], height), expectedDecibels - 60.0);

    // The display gain scales the level: +6 dB is a factor of two.
    analyzer.setDisplayGain (2.0f);
    feed (analyzer, sine (tone, amplitude, rate, analyzer.getFIFO().mHop, phase));
    EXPECT_NEAR (columnDecibels (analyzer.getColumnValues()[peakColumn], height), expectedDecibels + 6.02, 0.2);

    juce::Path curve;
    EXPECT_TRUE (analyzer.copyCurveIfNew (curve));
    EXPECT_FALSE (curve.isEmpty());
    EXPECT_FALSE (analyzer.copyCurveIfNew (curve)) << "a curve is new once";
}

TEST_F (AnalyzerFramesTest, SilenceLiesBelowTheFloorAndTheOutlineReachesPastTheBounds)
{
    show (100, 200);

    feed (analyzer, std::vector<float> (3 * 4096, 0.0f));
    const float floorY = 200.0f + 200.0f * 6.0f / 78.0f; // 6 dB below the bottom of the range
    for (const float y : analyzer.getColumnValues())
        ASSERT_NEAR (y, floorY, 1.0e-3f);

    // Width 100: corner radius 2, so the outline reaches 4 beyond the sides and the bottom; the
    // silent spectrum itself runs along the floor, below that bottom edge.
    const auto bounds = analyzer.getCurve().getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), -4.0f);
    EXPECT_FLOAT_EQ (bounds.getRight(), 104.0f);
    EXPECT_FLOAT_EQ (bounds.getY(), 204.0f);
    EXPECT_NEAR (bounds.getBottom(), floorY, 1.0e-3f);
}

TEST_F (AnalyzerFramesTest, PeaksFallByAFactorPerHopAfterTheToneStops)
{
    constexpr int height = 300;
    show (800, height);
    feed (analyzer, sine (1000.0, 0.5f, 48000.0, 5 * 4096, phase));
    const auto peakColumn = highestColumn (analyzer.getColumnValues());
    const int peakBin = 85;

    // Once a whole window of silence has passed, every hop is one frame that only decays.
    const int hop = analyzer.getFIFO().mHop;
    const std::vector<float> silentHop ((size_t) hop, 0.0f);
    for (int i = 0; i < 4; ++i)
        feed (analyzer, silentHop);

    float previousPeak = analyzer.getPeakHold()[(size_t) peakBin];
    float previousDecibels = columnDecibels (analyzer.getColumnValues()[peakColumn], height);
    for (int frame = 0; frame < 6; ++frame)
    {
        feed (analyzer, silentHop);
        const float peak = analyzer.getPeakHold()[(size_t) peakBin];
        const float decibels = columnDecibels (analyzer.getColumnValues()[peakColumn], height);
        EXPECT_FLOAT_EQ (peak, 0.7f * previousPeak) << frame;
        EXPECT_NEAR (decibels - previousDecibels, 20.0 * std::log10 (0.7), 0.01) << frame; // -3.1 dB per hop
        previousPeak = peak;
        previousDecibels = decibels;
    }
}

TEST (FrequencyAnalyzerTest, FIFOKeepsOneSlotFreeAndNeverOverwritesUnreadSamples)
{
    QXVFrequencyAnalyzer analyzer (nullptr);
    auto& fifo = analyzer.getFIFO();
    std::vector<float> ones ((size_t) fifo.mCapacity + 10, 1.0f), twos ((size_t) fifo.mCapacity, 2.0f);

    EXPECT_EQ (fifo.getFreeSpace(), fifo.mCapacity - 1);
    EXPECT_EQ (fifo.write (ones.data(), ones.data(), (int) ones.size()), fifo.mCapacity - 1) << "what fits is written";
    EXPECT_EQ (fifo.getFreeSpace(), 0);
    EXPECT_EQ (fifo.write (twos.data(), twos.data(), 5), fifo.mCapacity - 1) << "a full ring takes nothing";

    ASSERT_TRUE (analyzer.analyseNextFrame());
    EXPECT_EQ (fifo.getNumWaiting(), fifo.mCapacity - 1 - fifo.mHop);
    EXPECT_EQ (fifo.getFreeSpace(), fifo.mHop);
    fifo.write (twos.data(), twos.data(), (int) twos.size());
    EXPECT_EQ (fifo.getFreeSpace(), 0);
    // Full with the write position just behind the read position: still nothing goes in.
    EXPECT_EQ (fifo.write (twos.data(), twos.data(), 5), fifo.mCapacity - 1);
    // The unread region is all ones; the twos went only into the hop that was read.
    const int read = fifo.mReadPosition.load();
    for (int i = 0; i < fifo.mCapacity - 1 - fifo.mHop; ++i)
        ASSERT_EQ (fifo.mSamples.getSample (0, (read + i) % fifo.mCapacity), 1.0f) << i;
}

TEST (FrequencyAnalyzerTest, SpectralSlopeGainsAndLimits)
{
    QXVSpectralSlope slope;
    slope.setSlopeDBOct (3.0f, 0.0f, 48000.0);
    EXPECT_EQ (slope.getSlopeDBOct(), 0.0f) << "no bins, no slope";
    EXPECT_TRUE (slope.getGains().empty());

    slope.setBinCount (2049);
    slope.setSlopeDBOct (6.0f, 0.0f, 48000.0);
    ASSERT_EQ (slope.getGains().size(), 2049u);
    EXPECT_EQ (slope.getGains()[0], 1.0f);
    EXPECT_FLOAT_EQ (slope.getGains()[1], 1.0f) << "reference 0 puts unity at bin 1";
    EXPECT_NEAR (slope.getGains()[1024], std::pow (10.0, 0.05 * 6.0 * 10.0), 1.0e-2) << "ten octaves up";

    // Reference 1 kHz at 48 kHz: unity at bin 2049 × 2 × 1000 / 48000 = 85.375.
    slope.setSlopeDBOct (6.0f, 1000.0f, 48000.0);
    EXPECT_NEAR (slope.getGains()[85], std::pow (10.0, 0.3 * std::log2 (85.0 / 85.375)), 1.0e-5);

    float magnitudes[] = { 1.0f, 1.0f, 1.0f };
    slope.setSlopeDBOct (0.0f, 0.0f, 48000.0);
    EXPECT_TRUE (slope.getGains().empty());
    slope.apply (magnitudes, 3);
    EXPECT_EQ (magnitudes[2], 1.0f) << "a zero slope leaves magnitudes untouched";

    slope.setSlopeDBOct (100.0f, 0.0f, 48000.0);
    EXPECT_EQ (slope.getSlopeDBOct(), 60.0f);
    slope.setSlopeDBOct (-100.0f, 0.0f, 48000.0);
    EXPECT_EQ (slope.getSlopeDBOct(), -60.0f);
    slope.apply (magnitudes, 3);
    EXPECT_FLOAT_EQ (magnitudes[2], (float) std::pow (10.0, -3.0)) << "-60 dB an octave above bin 1";
}
