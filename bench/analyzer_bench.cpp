#include "engine/QXVFrequencyAnalyzer.h"

#include <benchmark/benchmark.h>
#include <cmath>

// The analysis thread's work for one hop of input: read a window from the FIFO, window,
// transform both channels, tilt, hold peaks, build columns and the rounded curve.
static void BM_AnalyzerFramePerHop (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const int width = (int) state.range (1);
    QXVFrequencyAnalyzer analyzer (nullptr);
    analyzer.prepareToPlay (rate);
    analyzer.setFrequencyRange (19.0f, 22050.0f, 3.0f);
    analyzer.setDecibelRange (-72.0f, 6.0f);
    analyzer.setSpectralSlope (1.5f, 0.0f);
    juce::Component viewer;
    analyzer.setProcessActive (&viewer, { width, 250 }, true);
    analyzer.setProcessActive (&viewer, { width, 250 }, false);

    auto& fifo = analyzer.getFIFO();
    std::vector<float> left ((size_t) fifo.mHop), right ((size_t) fifo.mHop);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.5f * (float) std::sin (0.1309 * (double) i) + 0.01f * (float) std::sin (1.7 * (double) i);
        right[i] = -left[i];
    }
    while (fifo.getNumWaiting() < analyzer.getWindowLength())
        fifo.write (left.data(), right.data(), fifo.mHop);

    for (auto _ : state)
    {
        fifo.write (left.data(), right.data(), fifo.mHop);
        benchmark::DoNotOptimize (analyzer.analyseNextFrame());
    }
    state.counters["hop_ms_of_audio"] = 1000.0 * fifo.mHop / rate;
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_AnalyzerFramePerHop)->Args ({ 48000, 600 })->Args ({ 48000, 1200 })->Args ({ 96000, 600 })->Args ({ 192000, 600 })->Unit (benchmark::kMicrosecond);

// The audio thread's share: one 512-sample stereo block into the FIFO, the reader keeping up.
static void BM_AnalyzerPushBlock (benchmark::State& state)
{
    QXVFrequencyAnalyzer analyzer (nullptr);
    auto& fifo = analyzer.getFIFO();
    std::vector<float> block (512, 0.25f);
    for (auto _ : state)
    {
        fifo.write (block.data(), block.data(), 512);
        fifo.mReadPosition.store (fifo.mWritePosition.load());
    }
}
BENCHMARK (BM_AnalyzerPushBlock)->Unit (benchmark::kNanosecond);
