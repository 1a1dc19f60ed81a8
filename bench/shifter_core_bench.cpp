// The shifter core alone at 96 kHz over 1024-sample blocks (one 512-sample host block at 48 kHz,
// oversampled twice): frequency shift with the LFO-free settings of the effect benchmark, sine FM and
// feedback on. Arg 0 runs processBlock, arg 1 the same samples one processSample call at a time.

#include <engine/dsp/QXVOrbitoneTestAccess.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

using Access = QXVOrbitoneTestAccess;

namespace
{
// Twice the 512-sample host block, for the 2x-oversampled 96 kHz rate.
constexpr int BLOCK = 1024;

#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__) && ! defined(__SANITIZE_THREAD__)
    // target_clones builds an FMA and a default version of each marked function, and the one for
    // the running CPU is picked when the program loads. This is only done for GCC-style x86-64 ELF
    // builds without ThreadSanitizer.
    #define CORE_BENCH_CLONES __attribute__ ((target_clones ("fma", "default")))
#else
    #define CORE_BENCH_CLONES
#endif

// A thin wrapper, so the call is compiled under the clone attribute; the two side inputs are null.
CORE_BENCH_CLONES
void runBlock (QXVOrbitone& core, float* l, float* r, int n) noexcept { core.processBlock (l, r, nullptr, nullptr, n); }

// Feeds the same samples through processSample one frame at a time, with 0 for both side inputs.
CORE_BENCH_CLONES
void runSamples (QXVOrbitone& core, float* l, float* r, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        core.processSample (l[i], r[i], 0.0f, 0.0f);
}

void BM_ShifterCore (benchmark::State& state)
{
    // Prepared for 96 kHz and 1024-sample blocks before any internal state is set through Access.
    auto core = std::make_unique<QXVOrbitone>();
    core->prepareToPlay (96000.0f, (float) BLOCK);
    Access::settings (*core).mShiftStyle = QXVOrbitoneDefines::FrequencyShift;
    Access::settings (*core).mFMSource = QXVOrbitoneDefines::SineSource;
    // Each ramp is set with jump before the first block: both channels shift by 300 with no phase
    // offset, drive is 0.3, and FM is at half amount with ratio 1.
    Access::ramps (*core)[QXVOrbitone::LeftFrequencyRamp].jump (300.0f);
    Access::ramps (*core)[QXVOrbitone::RightFrequencyRamp].jump (300.0f);
    Access::ramps (*core)[QXVOrbitone::LeftPhaseOffsetRamp].jump (0.0f);
    Access::ramps (*core)[QXVOrbitone::RightPhaseOffsetRamp].jump (0.0f);
    Access::ramps (*core)[QXVOrbitone::DriveRamp].jump (0.3f);
    Access::ramps (*core)[QXVOrbitone::FMAmountRamp].jump (0.5f);
    Access::ramps (*core)[QXVOrbitone::FMRatioRamp].jump (1.0f);
    // The anti-fold cutoffs are given the same 300 as the shift.
    Access::shifter (*core).setAntiFoldCutoffs (300.0f, 300.0f, true);
    Access::fmFilter (*core).setParameters (LowPass, true, 5000.0f, 0.3417f);
    Access::feedbackFilter (*core).setBand (632.0f, 1.0f, true);
    // Both delay times are set to 0.3 and the feedback gain to 0.8.
    for (auto ramp : { QXVSimpleDelay::LeftTimeRamp, QXVSimpleDelay::RightTimeRamp })
        Access::delay (*core).mRamps[ramp].jump (0.3f);
    Access::delay (*core).mRamps[QXVSimpleDelay::FeedbackGainRamp].jump (0.8f);

    std::vector<float> l (BLOCK), r (BLOCK);
    std::uint32_t seed = 1u;
    // Argument 0 selects processBlock and argument 1 selects processSample; the label says which.
    const bool staged = state.range (0) == 0;
    for (auto _ : state)
    {
        // The noise is generated inside the timed loop here, with r the negation of l.
        for (int i = 0; i < BLOCK; ++i)
        {
            // The seed carries over between iterations, so each block gets new noise.
            seed = seed * 1664525u + 1013904223u;
            l[(size_t) i] = (float) (seed >> 8) / 16777216.0f - 0.5f;
            r[(size_t) i] = -l[(size_t) i];
        }
        if (staged)
            runBlock (*core, l.data(), r.data(), BLOCK);
        else
            runSamples (*core, l.data(), r.data(), BLOCK);
        benchmark::DoNotOptimize (l.data());
    }
    state.SetLabel (staged ? "processBlock" : "processSample");
}
} // namespace

BENCHMARK (BM_ShifterCore)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

namespace
{
// Builds the core shared by the stage timings: prepared as above, with anti-fold cutoffs of -300,
// the FM and feedback filters set, and drive at 0.3.
std::unique_ptr<QXVOrbitone> stageCore()
{
    auto core = std::make_unique<QXVOrbitone>();
    core->prepareToPlay (96000.0f, (float) BLOCK);
    Access::shifter (*core).setAntiFoldCutoffs (-300.0f, -300.0f, true);
    Access::fmFilter (*core).setParameters (LowPass, true, 5000.0f, 0.3417f);
    Access::feedbackFilter (*core).setBand (632.0f, 1.0f, true);
    Access::ramps (*core)[QXVOrbitone::DriveRamp].jump (0.3f);
    return core;
}

// Restarts the seed at 1 on each call, so every stage sees the same 1024 samples in every
// iteration.
void fill (std::vector<float>& l, std::vector<float>& r)
{
    std::uint32_t seed = 1u;
    for (size_t i = 0; i < l.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        l[i] = (float) (seed >> 8) / 16777216.0f - 0.5f;
        r[i] = -l[i];
    }
}

CORE_BENCH_CLONES
void antiFold (QXVOrbitone& core, float* l, float* r, int n) noexcept
{
    // Eight anti-fold filters: 0–3 run in series on the left channel and 4–7 on the right.
    auto& s = Access::shifter (core);
    for (int i = 0; i < n; ++i)
    {
        auto hL = l[i], hR = r[i];
        for (size_t k = 0; k < 4; ++k)
        {
            hL = s.mAntiFoldFilters[k].processSampleUnchecked (hL);
            hR = s.mAntiFoldFilters[4 + k].processSampleUnchecked (hR);
        }
        l[i] = hL;
        r[i] = hR;
    }
}

CORE_BENCH_CLONES
void hilbert (QXVOrbitone& core, float* l, float* r, int n) noexcept
{
    float a, b, c, d;
    for (int i = 0; i < n; ++i)
    {
        // The four outputs are summed in pairs, one pair per channel.
        Access::shifter (core).mHilbert.processSample (l[i], r[i], a, b, c, d);
        l[i] = a + b;
        r[i] = c + d;
    }
}

CORE_BENCH_CLONES
void biquads (QXVOrbitone& core, float* l, float* r, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // Low-pass then high-pass in series, both in place on the same samples.
        Access::shifter (core).mLowpass.processSample (l[i], r[i]);
        Access::shifter (core).mHighpass.processSample (l[i], r[i]);
    }
}

CORE_BENCH_CLONES
void hook (QXVOrbitone& core, float* l, float* r, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        Access::feedbackHook (core, l[i], r[i]);
}

CORE_BENCH_CLONES
void sinCos (QXVOrbitone&, float* l, float* r, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        float s, c;
        // The fractional part of each noise sample is treated as a fraction of a turn, and its
        // sine and cosine replace the left and right samples.
        QXVFrequencyShifter::sinCosOfTurn (QXVDSPBase<0>::fractionalPart (l[i]), s, c);
        l[i] = s;
        r[i] = c;
    }
}

CORE_BENCH_CLONES
void fmOsc (QXVOrbitone& core, float* l, float* r, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // The frequency is written before every sample, so these stores are part of the timed
        // work.
        Access::fmOscillators (core)[0].mFrequency = 300.0f;
        Access::fmOscillators (core)[1].mFrequency = 300.0f;
        l[i] = Access::fmOscillators (core)[0].processSample();
        r[i] = Access::fmOscillators (core)[1].processSample();
        Access::fmFilter (core).processSample (l[i], r[i]);
    }
}

void BM_CoreStage (benchmark::State& state)
{
    using Stage = void (*) (QXVOrbitone&, float*, float*, int) noexcept;
    // stages and names share their order; the argument indexes both.
    const Stage stages[] = { antiFold, hilbert, biquads, hook, sinCos, fmOsc };
    const char* names[] = { "anti-fold", "hilbert", "output biquads", "feedback hook", "sincos", "fm osc+filter" };
    auto core = stageCore();
    std::vector<float> l (BLOCK), r (BLOCK);
    const auto stage = stages[state.range (0)];
    for (auto _ : state)
    {
        // Refilling the samples is kept out of the timing.
        state.PauseTiming();
        fill (l, r);
        state.ResumeTiming();
        stage (*core, l.data(), r.data(), BLOCK);
        benchmark::DoNotOptimize (l.data());
    }
    state.SetLabel (names[state.range (0)]);
}
} // namespace

// One run for each of the six stages, arguments 0 to 5.
BENCHMARK (BM_CoreStage)->DenseRange (0, 5, 1)->Unit (benchmark::kMicrosecond);
