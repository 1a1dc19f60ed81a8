// The whole plug-in block callback at 48 kHz in 512-sample blocks: the processor with its graph and
// the effect node (automatic 2x oversampling), with the LFO, FM and feedback on. "realtime_factor"
// is how many times faster than real time a block is rendered on one core; "per_block" its cost.
// "TenMinutesAtExtremes" renders ten minutes of noise while every parameter jumps between its
// extremes every 32 samples and the switches change every second; it fails on a non-finite sample
// and reports its real-time factor, which would collapse on denormal numbers.

#include <frame/OrbitoneAudioProcessor.h>
#include <graph/QXVAudioGraphManager.h>
#include <graph/QXVProcessorNodeBase.h>
#include <parameters/QXVParameter.h>

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace
{
// RATE and BLOCK are the host's rate and block length, and setRealtimeFactor divides by both, so
// one 512-sample block stands for 512 / 48000 ≈ 10.7 ms of audio.
constexpr double RATE = 48000.0;
constexpr int BLOCK = 512;

// A linear congruential generator with a fixed seed, so every run feeds the same noise. The top 24
// bits of the state, divided by 2^24, give a value in [0, 1), and subtracting 0.5 moves it to
// [-0.5, 0.5).
struct Noise
{
    std::uint32_t state = 12345u;
    float next() noexcept
    {
        // Unsigned arithmetic wraps modulo 2^32, which this recurrence relies on.
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / 16777216.0f - 0.5f;
    }
};

// Reports whatever info holds; process advances its time after each block, so the processor sees a
// playing transport at 120 BPM that moves forward.
struct PlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

struct Plugin
{
    // The play head and the rate and buffer details are set before prepareToPlay, so the processor
    // is prepared with them in place; the node is then fetched by its ID of 3.
    explicit Plugin (int blockSize)
    {
        processor.reset (dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()));
        playHead.info.setBpm (120.0);
        playHead.info.setIsPlaying (true);
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (RATE, blockSize);
        processor->prepareToPlay (RATE, blockSize);
        node = processor->getAudioGraphManager()->getNodeProcessor (3);
    }

    // Members are destroyed in reverse order, so playHead goes before processor; clearing the
    // pointer first means the processor never holds a dangling play head.
    ~Plugin() { processor->setPlayHead (nullptr); }

    // Takes a value in the parameter's mapped units, for example 300 for Frequency. It converts
    // that to the normalised value setValue expects, through the parameter's current mapping.
    void set (int index, float mapped)
    {
        auto* parameter = dynamic_cast<QXVParameter*> (processor->getParameters()[index]);
        parameter->setValue (QXVParameter::normalise (parameter->getCurrentMapping(), (double) mapped));
    }

    // Advances the play head by the block's length; after the 200 warm-up blocks it stands at
    // 102400 samples.
    void process (juce::AudioBuffer<float>& buffer)
    {
        processor->processBlock (buffer, midi);
        position += buffer.getNumSamples();
        playHead.info.setTimeInSamples (position);
    }

    // Declared first, so JUCE is initialised before the processor is created and shut down only
    // after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<OrbitoneAudioProcessor> processor;
    PlayHead playHead;
    juce::MidiBuffer midi;
    QXVProcessorNodeBase* node = nullptr;
    juce::int64 position = 0;
};

// Fills only the first `channels` channels; with 4, the side-chain pair (channels 2 and 3) gets
// noise too.
void fillNoise (juce::AudioBuffer<float>& buffer, Noise& noise, int channels)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, noise.next());
}

// With kIsIterationInvariantRate, the value is multiplied by the iteration count and divided by
// the elapsed time. For example, a 512-sample block taking 100 µs gives (512 / 48000) / 100e-6 ≈
// 107 for realtime_factor. kInvert turns per_block into seconds per block.
void setRealtimeFactor (benchmark::State& state, double samplesPerIteration)
{
    state.counters["realtime_factor"] = benchmark::Counter (samplesPerIteration / RATE, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["per_block"] = benchmark::Counter (samplesPerIteration / BLOCK, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The first 200 blocks, about 2.1 s of audio, are processed before timing starts.
void BM_BlockCallback (benchmark::State& state)
{
    Plugin plugin (BLOCK);
    plugin.set (2, 1.0f);    // DryWet
    plugin.set (3, 0.5f);    // ModDepth
    plugin.set (8, 300.0f);  // Frequency
    plugin.set (11, 0.5f);   // FMAmount
    plugin.set (12, 1.0f);   // FMRatio
    plugin.set (15, 0.9f);   // Feedback
    plugin.set (16, 0.3f);   // DelayTime
    // The FM source is set as a node-state property, not a parameter; the arguments are 0 and 6,
    // which the label calls sine and side-chain.
    plugin.node->getNodeState().setProperty ("FMSource", (int) state.range (0), nullptr);

    juce::AudioBuffer<float> buffer (4, BLOCK);
    Noise noise;
    for (int i = 0; i < 200; ++i)
    {
        fillNoise (buffer, noise, 4);
        plugin.process (buffer);
    }
    for (auto _ : state)
    {
        // Generating the noise is kept out of the timing, so only the block callback is measured.
        state.PauseTiming();
        fillNoise (buffer, noise, 4);
        state.ResumeTiming();
        plugin.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    setRealtimeFactor (state, BLOCK);
    state.SetLabel (state.range (0) == 0 ? "sine FM source" : "side-chain FM source");
}

// The plug-in and the generators are built inside the loop, so every iteration renders from a
// fresh instance with the same seed-42 sequence of jumps.
void BM_TenMinutesAtExtremes (benchmark::State& state)
{
    const auto seconds = (double) state.range (0);
    for (auto _ : state)
    {
        Plugin plugin (BLOCK);
        const auto parameters = plugin.processor->getParameters();
        std::mt19937 random (42);
        juce::AudioBuffer<float> buffer (4, BLOCK);
        Noise noise;
        std::int64_t nonFinite = 0;
        // With 600 s this gives 28800000 / 512 = 56250 blocks. blocksPerSecond truncates 93.75 to
        // 93, so the switches change every 93 blocks, slightly more often than once per second.
        const auto blocks = (std::int64_t) (seconds * RATE) / BLOCK;
        const auto blocksPerSecond = (std::int64_t) (RATE / BLOCK);
        for (std::int64_t b = 0; b < blocks; ++b)
        {
            // Each switch property gets a value from 0 to 6, whatever range that property uses.
            if (b % blocksPerSecond == 0)
                for (auto* name : { "ShiftMode", "FMSource", "MidSideActive", "LeftInvertActive", "SoftSyncActive", "CrossFeedbackActive",
                                    "StereoRandomizeActive", "InputSendMode", "OutputLimiterMode", "ModBypassActive" })
                    plugin.node->getNodeState().setProperty (name, (int) (random() % 7), nullptr);

            fillNoise (buffer, noise, 4);
            // Automation jumps every 32 samples: the host splits its block at each change.
            for (int start = 0; start < BLOCK; start += 32)
            {
                // Each parameter is sent to 0 or 1 in normalised terms, chosen by the low bit of
                // the generator.
                for (auto* parameter : parameters)
                    parameter->setValue ((random() & 1) != 0 ? 1.0f : 0.0f);
                // A 32-sample view into buffer starting at `start`. Processing writes into buffer
                // in place, so the check below reads the processed output of all 16 pieces.
                juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), 4, start, 32);
                plugin.process (piece);
            }
            // Only the output pair, channels 0 and 1, is checked.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < BLOCK; ++i)
                    nonFinite += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;
        }
        state.counters["non_finite"] = (double) nonFinite;
        // SkipWithError marks this run as failed in the report.
        if (nonFinite > 0)
            state.SkipWithError ("non-finite output");
        setRealtimeFactor (state, (double) (blocks * BLOCK));
    }
}
} // namespace

// One run with FM source 0 and one with source 6.
BENCHMARK (BM_BlockCallback)->Arg (0)->Arg (6)->Unit (benchmark::kMicrosecond);
// A single ten-minute render, reported in seconds.
BENCHMARK (BM_TenMinutesAtExtremes)->Arg (600)->Iterations (1)->Unit (benchmark::kSecond);
