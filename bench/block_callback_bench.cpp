// The whole plug-in block callback at 48 kHz in 512-sample blocks: the processor with its graph and
// the effect node (automatic 2x oversampling), in three settings: full (shift 200 Hz, LFO, FM and
// feedback on), plain (shift 200 Hz, the rest at defaults) and defaults (0 Hz, nothing on); the full
// one also with the side-chain as FM source. "realtime_factor" is how many times faster than real
// time a block is rendered on one core, "per_block" its cost, "per_frame" the cost of a stereo frame.
// "CallbackStage" times the node's stages one by one in each setting.
// "TenMinutesAtExtremes" renders ten minutes of noise while every parameter jumps between its
// extremes every 32 samples and the switches change every second; it fails on a non-finite sample
// and reports its real-time factor, which would collapse on denormal numbers.

#include <processor/OrbitoneAudioProcessor.h>
#include <engine/QXVOrbitoneNode.h>
#include <graph/QXVAudioGraphManager.h>
#include <graph/QXVProcessorNodeBase.h>
#include <parameters/QXVParameter.h>

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double RATE = 48000.0;
constexpr int BLOCK = 512;

struct Noise
{
    std::uint32_t state = 12345u;
    float next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / 16777216.0f - 0.5f;
    }
};

struct PlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

struct Plugin
{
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

    ~Plugin() { processor->setPlayHead (nullptr); }

    void set (int index, float mapped)
    {
        auto* parameter = dynamic_cast<QXVParameter*> (processor->getParameters()[index]);
        parameter->setValue (QXVParameter::normalise (parameter->getCurrentMapping(), (double) mapped));
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        processor->processBlock (buffer, midi);
        position += buffer.getNumSamples();
        playHead.info.setTimeInSamples (position);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<OrbitoneAudioProcessor> processor;
    PlayHead playHead;
    juce::MidiBuffer midi;
    QXVProcessorNodeBase* node = nullptr;
    juce::int64 position = 0;
};

void fillNoise (juce::AudioBuffer<float>& buffer, Noise& noise, int channels)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, noise.next());
}

void setRealtimeFactor (benchmark::State& state, double samplesPerIteration)
{
    state.counters["realtime_factor"] = benchmark::Counter (samplesPerIteration / RATE, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["per_block"] = benchmark::Counter (samplesPerIteration / BLOCK, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The three settings of the callback benchmark.
enum Setting
{
    FULL = 0,     // shift 200 Hz, LFO, FM and feedback on, all wet
    PLAIN = 1,    // shift 200 Hz, everything else at its default
    DEFAULTS = 2  // 0 Hz, nothing switched on
};

const char* settingName (int setting)
{
    return setting == FULL ? "full: 200 Hz, LFO, FM, feedback" : (setting == PLAIN ? "plain shift 200 Hz" : "defaults");
}

void applySetting (Plugin& plugin, int setting, int fmSource)
{
    if (setting == DEFAULTS)
        return;
    plugin.set (8, 200.0f); // Frequency
    if (setting == PLAIN)
        return;
    plugin.set (2, 1.0f);   // DryWet
    plugin.set (3, 0.5f);   // ModDepth
    plugin.set (11, 0.5f);  // FMAmount
    plugin.set (12, 1.0f);  // FMRatio
    plugin.set (15, 0.9f);  // Feedback
    plugin.set (16, 0.3f);  // DelayTime
    plugin.node->getNodeState().setProperty ("FMSource", fmSource, nullptr);
}

// Blocks of stereo noise (side-chain too), made before timing starts; a block is copied in per run.
struct NoiseBlocks
{
    NoiseBlocks()
    {
        Noise noise;
        for (auto& block : blocks)
        {
            block.setSize (4, BLOCK);
            fillNoise (block, noise, 4);
        }
    }
    void copyNext (juce::AudioBuffer<float>& buffer)
    {
        const auto& block = blocks[next++ % blocks.size()];
        for (int c = 0; c < 4; ++c)
            buffer.copyFrom (c, 0, block, c, 0, BLOCK);
    }
    std::array<juce::AudioBuffer<float>, 16> blocks;
    size_t next = 0;
};

void reportPerFrame (benchmark::State& state)
{
    setRealtimeFactor (state, BLOCK);
    state.counters["per_frame"] = benchmark::Counter (BLOCK, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const char* const FM_SOURCE_NAMES[] = { "sine", "even", "dirty", "noise", "input", "output", "side-chain" };

// The whole block callback, 48 kHz, 512-sample blocks of stereo noise, or of digital silence once
// the noise has gone (tails rung out). Args: setting, FM source, silence.
void BM_BlockCallback (benchmark::State& state)
{
    Plugin plugin (BLOCK);
    applySetting (plugin, (int) state.range (0), (int) state.range (1));
    const bool silence = state.range (2) != 0;

    juce::AudioBuffer<float> buffer (4, BLOCK);
    NoiseBlocks noise;
    for (int i = 0; i < 200; ++i)
    {
        noise.copyNext (buffer);
        plugin.process (buffer);
    }
    // Silence after the noise: long enough for any tail to have rung out.
    for (int i = 0; silence && i < (int) (30.0 * RATE) / BLOCK; ++i)
    {
        buffer.clear();
        plugin.process (buffer);
    }
    for (auto _ : state)
    {
        if (silence)
            buffer.clear();
        else
            noise.copyNext (buffer);
        plugin.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerFrame (state);
    state.SetLabel (std::string (settingName ((int) state.range (0)))
                    + (state.range (0) == FULL ? std::string (", ") + FM_SOURCE_NAMES[state.range (1)] + " FM source" : std::string())
                    + (silence ? ", silence" : ", noise"));
}

// The stages of the effect node's block, each run alone on the node of a prepared plug-in with the
// setting's parameters: 0 the parameter step, 1 oversampling up and down, 2 the shifter core on the
// oversampled block, 3 the dry path (dry copy, latency delay, gains, dry/wet, limiter, fades, meters).
void BM_CallbackStage (benchmark::State& state)
{
    Plugin plugin (BLOCK);
    const int setting = (int) state.range (0);
    applySetting (plugin, setting, 0);
    juce::AudioBuffer<float> buffer (4, BLOCK);
    NoiseBlocks noise;
    for (int i = 0; i < 200; ++i)
    {
        noise.copyNext (buffer);
        plugin.process (buffer);
    }

    auto& node = *dynamic_cast<QXVOrbitoneNode*> (plugin.node);
    const int stage = (int) state.range (1);
    const juce::ScopedLock lock (node.getCallbackLock());
    // The node runs a host block in pieces of its prepared length; so do the stages here.
    const int piece = std::min (BLOCK, node.mDryWet.mDryBuffer.getNumSamples());
    for (auto _ : state)
    {
        noise.copyNext (buffer);
        for (int start = 0; start < BLOCK; start += piece)
        {
            const int n = std::min (piece, BLOCK - start);
            std::array<float*, 2> channels { { buffer.getWritePointer (0, start), buffer.getWritePointer (1, start) } };
            switch (stage)
            {
                case 0:
                    node._setOrbitoneParams (n * node._getOversamplingFactor(), false);
                    break;
                case 1:
                    node.mOversampler.processSamplesUp (channels.data(), 2, n);
                    node.mOversampler.processSamplesDown (channels.data(), 2, n);
                    break;
                case 2:
                {
                    // The up-sampling is not timed here.
                    state.PauseTiming();
                    auto block = node.mOversampler.processSamplesUp (channels.data(), 2, n);
                    state.ResumeTiming();
                    node.mCore.processBlock (block.getChannelPointer (0), block.getChannelPointer (1), nullptr, nullptr, (int) block.getNumSamples());
                    break;
                }
                default:
                    node.mDryWet.copyDry (channels[0], channels[1], n);
                    node.mInputGain.processBlock (channels[0], channels[1], n);
                    node.mDryDelay.process (node.mDryWet.mDryBuffer.getArrayOfWritePointers(), 2, n);
                    node.mDryWet.processBlock (channels[0], channels[1], n);
                    node.mOutputGain.processBlock (channels[0], channels[1], n);
                    node.mLimiter.processBlock (channels[0], channels[1], n);
                    node.mPlaybackResetHelper->mInputFade.processBlock (channels[0], channels[1], n);
                    node.mPlaybackResetHelper->mOutputFade.processBlock (channels[0], channels[1], n);
                    break;
            }
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerFrame (state);
    const char* stages[] = { "parameter step", "oversampling up+down", "shifter core", "dry path, gains, limiter, fades" };
    state.SetLabel (std::string (settingName (setting)) + ": " + stages[stage]);
}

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
        const auto blocks = (std::int64_t) (seconds * RATE) / BLOCK;
        const auto blocksPerSecond = (std::int64_t) (RATE / BLOCK);
        for (std::int64_t b = 0; b < blocks; ++b)
        {
            if (b % blocksPerSecond == 0)
                for (auto* name : { "ShiftMode", "FMSource", "MidSideActive", "LeftInvertActive", "SoftSyncActive", "CrossFeedbackActive",
                                    "StereoRandomizeActive", "InputSendMode", "OutputLimiterMode", "ModBypassActive" })
                    plugin.node->getNodeState().setProperty (name, (int) (random() % 7), nullptr);

            fillNoise (buffer, noise, 4);
            // Automation jumps every 32 samples: the host splits its block at each change.
            for (int start = 0; start < BLOCK; start += 32)
            {
                for (auto* parameter : parameters)
                    parameter->setValue ((random() & 1) != 0 ? 1.0f : 0.0f);
                juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), 4, start, 32);
                plugin.process (piece);
            }
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < BLOCK; ++i)
                    nonFinite += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;
        }
        state.counters["non_finite"] = (double) nonFinite;
        if (nonFinite > 0)
            state.SkipWithError ("non-finite output");
        setRealtimeFactor (state, (double) (blocks * BLOCK));
    }
}
} // namespace

BENCHMARK (BM_BlockCallback)
    ->ArgNames ({ "setting", "fm_source", "silence" })
    ->ArgsProduct ({ { FULL }, { 0, 1, 2, 3, 4, 5, 6 }, { 0 } })
    ->Args ({ PLAIN, 0, 0 })
    ->Args ({ DEFAULTS, 0, 0 })
    ->Args ({ DEFAULTS, 0, 1 })
    ->Args ({ FULL, 0, 1 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CallbackStage)->ArgNames ({ "setting", "stage" })->ArgsProduct ({ { FULL, PLAIN, DEFAULTS }, { 0, 1, 2, 3 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TenMinutesAtExtremes)->Arg (600)->Iterations (1)->Unit (benchmark::kSecond);
