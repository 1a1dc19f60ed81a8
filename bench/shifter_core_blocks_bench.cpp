// Cost of the shifter's DSP blocks per sample at 96 kHz (the oversampled rate of a 48 kHz session).
// Each benchmark reports "per_sample" (seconds per sample; a stereo block counts one sample per
// frame) for white noise and for silence after noise, where denormal numbers would show up as a
// slowdown.

#include <engine/dsp/QXVAmpModulator.h>
#include <engine/dsp/QXVFrequencyShifter.h>
#include <engine/dsp/QXVHilbertTransformer.h>
#include <engine/dsp/QXVMorphingLFO.h>
#include <engine/dsp/QXVOptimizedSineOsc.h>
#include <engine/dsp/QXVPeakFollower.h>
#include <engine/dsp/QXVSmoothedValue.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
// Sample rate handed to each block's prepareToPlay or prepare call.
constexpr float RATE = 96000.0f;
// Samples per timed iteration: the length of every input vector and the count handed to perSample.
constexpr int BLOCK = 4096;

// The values are passed as benchmark arguments and read back through state.range.
enum Input
{
    NOISE = 0,
    SILENCE_AFTER_NOISE = 1
};

// Returns BLOCK samples: noise for NOISE, and all zeros for any other kind. The fixed seed makes
// every call return the same sequence.
std::vector<float> makeInput (int kind)
{
    std::vector<float> x (BLOCK, 0.0f);
    if (kind == NOISE)
    {
        std::uint32_t state = 12345u;
        for (auto& v : x)
        {
            // Linear-congruential step; the unsigned multiply and add wrap modulo 2^32.
            state = state * 1664525u + 1013904223u;
            // The top 24 bits scaled by 2^-23 span 0 to just under 2, then shift to [-1, 1); state
            // >> 8 = 8388608 gives exactly 0.
            v = (float) (state >> 8) / 8388608.0f - 1.0f;
        }
    }
    return x;
}

// A rate counter multiplies the value by the iteration count and divides by time, giving samples
// per second; kInvert turns that into seconds per sample. For example, 4096 samples in 40 us give
// about 9.8 ns.
void perSample (benchmark::State& state, int samplesPerIteration)
{
    state.counters["per_sample"] = benchmark::Counter ((double) samplesPerIteration,
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Feeds noise first, so the silence case measures the decaying tails.
template <typename Step>
void warmUp (Step&& step)
{
    const auto noise = makeInput (NOISE);
    // 24 passes of 4096 samples, 98304 in all, a little over one second at 96 kHz.
    for (int rep = 0; rep < 24; ++rep)
        for (auto x : noise)
            step (x);
}

void BM_SmoothedValueRamp (benchmark::State& state)
{
    QXVSmoothedValue value;
    value.resetRamp (RATE, 0.01);
    float target = 1.0f;
    for (auto _ : state)
    {
        // Flipping the target between 1 and -1 starts a new ramp at the top of each block.
        target = -target;
        value.setTargetValue (target);
        float sum = 0.0f;
        for (int i = 0; i < BLOCK; ++i)
            sum += value.advance();
        // Keeps the summed output alive so the loop is not optimised away.
        benchmark::DoNotOptimize (sum);
    }
    perSample (state, BLOCK);
}
BENCHMARK (BM_SmoothedValueRamp);

void BM_HilbertTransformer (benchmark::State& state)
{
    orbitone::dsp::QXVHilbertTransformer hilbert;
    float a = 0.0f, b = 0.0f;
    // Only the silence case is warmed up; the noise case starts from a freshly constructed state.
    if (state.range (0) == SILENCE_AFTER_NOISE)
        warmUp ([&] (float x) { hilbert.processSample (x, a, b); });
    const auto input = makeInput ((int) state.range (0));
    for (auto _ : state)
    {
        for (auto x : input)
        {
            hilbert.processSample (x, a, b);
            benchmark::DoNotOptimize (a);
            benchmark::DoNotOptimize (b);
        }
    }
    perSample (state, BLOCK);
}
BENCHMARK (BM_HilbertTransformer)->Arg (NOISE)->Arg (SILENCE_AFTER_NOISE);

void BM_FrequencyShifterStereo (benchmark::State& state)
{
    QXVFrequencyShifter shifter;
    shifter.prepareToPlay (RATE, 512.0f);
    shifter.setAntiFoldCutoffs (-150.0f, -150.0f, true);
    shifter.mFrequency = { { -150.0f, -140.0f } };
    if (state.range (0) == SILENCE_AFTER_NOISE)
        warmUp ([&] (float x) {
            // Both channels get the same input sample.
            float l = x, r = x;
            shifter.processStereo (l, r);
        });
    const auto input = makeInput ((int) state.range (0));
    for (auto _ : state)
    {
        for (auto x : input)
        {
            float l = x, r = x;
            shifter.processStereo (l, r);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    perSample (state, BLOCK);
}
BENCHMARK (BM_FrequencyShifterStereo)->Arg (NOISE)->Arg (SILENCE_AFTER_NOISE);

void BM_AmpModulatorStereo (benchmark::State& state)
{
    QXVAmpModulator mod;
    // A nonzero first argument selects ring mode; the benchmark is registered below for 0 and 1
    // under the name ring.
    mod.mRingMode = state.range (0) != 0;
    mod.prepareToPlay (RATE, 512.0f);
    mod.mOscillators[0].mFrequency = 220.0f;
    mod.mOscillators[1].mFrequency = 230.0f;
    // Noise only: this block has no silence-after-noise case.
    const auto input = makeInput (NOISE);
    for (auto _ : state)
    {
        for (auto x : input)
        {
            float l = x, r = x;
            mod.processStereo (l, r);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    perSample (state, BLOCK);
}
BENCHMARK (BM_AmpModulatorStereo)->ArgName ("ring")->Arg (0)->Arg (1);

void BM_OptimizedSineOsc (benchmark::State& state)
{
    QXVOptimizedSineOsc osc;
    osc.prepareToPlay (RATE, 512.0f);
    osc.mFrequency = 441.0f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < BLOCK; ++i)
            sum += osc.processSample();
        benchmark::DoNotOptimize (sum);
    }
    perSample (state, BLOCK);
}
BENCHMARK (BM_OptimizedSineOsc);

void BM_PeakFollower (benchmark::State& state)
{
    QXVPeakFollower follower;
    follower.prepare (RATE);
    // The first argument picks the follower mode and the second the input kind; three combinations
    // are registered below.
    follower.setMode ((int) state.range (0));
    follower.setAttackTime (0.05f);
    follower.setReleaseTime (0.5f);
    if (state.range (1) == SILENCE_AFTER_NOISE)
        warmUp ([&] (float x) { follower.processSampleAbs (x); });
    const auto input = makeInput ((int) state.range (1));
    for (auto _ : state)
    {
        for (auto x : input)
            benchmark::DoNotOptimize (follower.processSampleAbs (x));
    }
    perSample (state, BLOCK);
}
BENCHMARK (BM_PeakFollower)->ArgNames ({ "mode", "input" })->Args ({ 0, NOISE })->Args ({ 3, NOISE })->Args ({ 3, SILENCE_AFTER_NOISE });

// The LFO runs once per block: per_sample here is the cost spread over a 512-sample block.
void BM_MorphingLFOPerBlock (benchmark::State& state)
{
    QXVMorphingLFO lfo;
    // A fixed seed, so mRandom yields the same sequence on every run.
    lfo.mRandom.setSeed (1);
    lfo.prepareToPlay (RATE, 512.0f);
    lfo.mRate = 3.0;
    lfo.mShape = 0.2f;
    lfo.mRandomAmount = 0.5f;
    for (auto _ : state)
        benchmark::DoNotOptimize (lfo.getNextSample (512.0));
    perSample (state, 512);
}
BENCHMARK (BM_MorphingLFOPerBlock);
} // namespace
