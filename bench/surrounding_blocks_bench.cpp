// Cost of the blocks around the DSP core per sample at 96 kHz (the oversampled rate of a 48 kHz
// session; the oversampler itself runs at 48 kHz in and 96 kHz inside). "per_sample" is seconds per
// stereo sample frame. Each block runs on white noise and on the silence after noise, where
// denormal numbers would show up as a slowdown; "TenMinutes" pushes 10 minutes of noise through a
// block and fails if any output sample is not finite.

#include <engine/dsp/QXVDryWet.h>
#include <engine/dsp/QXVFunctionalFadeOut.h>
#include <engine/dsp/QXVGain.h>
#include <engine/dsp/QXVLatencyDelay.h>
#include <engine/dsp/QXVMonoTPTFilter.h>
#include <engine/dsp/QXVMultiFilter.h>
#include <engine/dsp/QXVOversampler.h>
#include <engine/dsp/QXVSoftClipLimiter.h>
#include <engine/dsp/QXVVariableBandpass.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{
constexpr float RATE = 96000.0f;
constexpr int BLOCK = 512;
constexpr double TEN_MINUTES = 600.0;

enum Input
{
    NOISE = 0,
    SILENCE_AFTER_NOISE = 1,
    // The same without flush-to-zero: what a block costs if an owner forgot to disable denormals.
    SILENCE_AFTER_NOISE_DENORMALS_ON = 2
};

// Linear-congruential noise: cheap enough not to dominate a ten-minute run.
struct Noise
{
    std::uint32_t state = 12345u;
    float next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / 8388608.0f - 1.0f;
    }
    void fill (float* x, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            x[i] = next();
    }
};

// One block under test: prepared, set up, and a function rendering a stereo block in place.
struct Subject
{
    std::function<void (float*, float*, int)> process;
    std::shared_ptr<void> owner;
};

template <typename Block>
std::shared_ptr<Block> prepared (float rate)
{
    auto block = std::make_shared<Block>();
    block->prepareToPlay (rate, (float) BLOCK);
    return block;
}

Subject makeSubject (int which)
{
    switch (which)
    {
        case 0:
        {
            auto f = prepared<QXVMultiFilter<0, QXVIIRFilter>> (RATE);
            f->setParameters (BandPass, true, 1000.0f, 2.0f);
            return { [f] (float* l, float* r, int n) {
                        for (int i = 0; i < n; ++i)
                            f->processSample (l[i], r[i]);
                    },
                     f };
        }
        case 1:
        {
            // Cutoff moving every block: coefficients are recomputed every sample.
            auto f = prepared<QXVMultiFilter<0, QXVIIRFilter>> (RATE);
            auto up = std::make_shared<bool> (false);
            return { [f, up] (float* l, float* r, int n) {
                        *up = ! *up;
                        f->setParameters (LowPass, false, *up ? 3000.0f : 1000.0f, 0.70710677f);
                        for (int i = 0; i < n; ++i)
                            f->processSample (l[i], r[i]);
                    },
                     f };
        }
        case 2:
        {
            auto f = prepared<QXVMonoTPTFilter> (RATE);
            auto g = prepared<QXVMonoTPTFilter> (RATE);
            f->setParameters (HighPass, 40.0f, 0.70710677f, true);
            g->setParameters (HighPass, 40.0f, 0.70710677f, true);
            return { [f, g] (float* l, float* r, int n) {
                        for (int i = 0; i < n; ++i)
                        {
                            l[i] = f->processSample (l[i]);
                            r[i] = g->processSample (r[i]);
                        }
                    },
                     f };
        }
        case 3:
        {
            auto b = prepared<QXVVariableBandpass> (RATE);
            b->setBand (632.0f, 0.3f, true);
            return { [b] (float* l, float* r, int n) {
                        for (int i = 0; i < n; ++i)
                            b->processSample (l[i], r[i]);
                    },
                     b };
        }
        case 4:
        {
            auto g = prepared<QXVGain> (RATE);
            g->setGainDb (-6.0f);
            return { [g] (float* l, float* r, int n) { g->processBlock (l, r, n); }, g };
        }
        case 5:
        {
            // Target moving every block: the per-sample path.
            auto g = prepared<QXVGain> (RATE);
            auto up = std::make_shared<bool> (false);
            return { [g, up] (float* l, float* r, int n) {
                        *up = ! *up;
                        g->setGainDb (*up ? -3.0f : -9.0f);
                        g->processBlock (l, r, n);
                    },
                     g };
        }
        case 6:
        {
            auto m = prepared<QXVDryWet> (RATE);
            m->setMix (0.4f);
            return { [m] (float* l, float* r, int n) {
                        m->copyDry (r, l, n);
                        m->processBlock (l, r, n);
                    },
                     m };
        }
        case 7:
        case 8:
        {
            auto lim = prepared<QXVSoftClipLimiter> (RATE);
            const int mode = which - 6;
            return { [lim, mode] (float* l, float* r, int n) {
                        lim->setMode (mode);
                        juce::FloatVectorOperations::multiply (l, 4.0f, n); // drive it into limiting
                        juce::FloatVectorOperations::multiply (r, 4.0f, n);
                        lim->processBlock (l, r, n);
                    },
                     lim };
        }
        case 9:
        {
            // 48 kHz in, 96 kHz inside: up and down again, per input sample.
            auto o = std::make_shared<QXVOversampler>();
            o->setMinimumRate (88200.0f);
            o->prepareToPlay (RATE / 2.0f, (float) BLOCK);
            return { [o] (float* l, float* r, int n) {
                        float* channels[] = { l, r };
                        o->processSamplesUp (channels, 2, n);
                        o->processSamplesDown (channels, 2, n);
                    },
                     o };
        }
        case 10:
        {
            // Always fading: out, then in again.
            auto fade = prepared<QXVFunctionalFadeOut> (RATE);
            return { [fade] (float* l, float* r, int n) {
                        if (fade->isOpen())
                            fade->startFadeOut();
                        else if (fade->isSilent())
                            fade->startFadeIn();
                        fade->processBlock (l, r, n);
                    },
                     fade };
        }
        default:
        {
            auto d = std::make_shared<QXVLatencyDelay>();
            d->prepare (2, 63);
            return { [d] (float* l, float* r, int n) {
                        float* channels[] = { l, r };
                        d->process (channels, 2, n);
                    },
                     d };
        }
    }
}

const char* const NAMES[] = { "MultiFilter",  "MultiFilterRamping", "MonoTPTFilter", "VariableBandpass",
                              "Gain",         "GainRamping",        "DryWet",        "LimiterMode1",
                              "LimiterMode2", "Oversampler2x",      "FunctionalFadeOut", "LatencyDelay" };
constexpr int NUM_SUBJECTS = 12;

void setPerSample (benchmark::State& state, std::int64_t samples)
{
    state.counters["per_sample"] = benchmark::Counter ((double) samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Block (benchmark::State& state)
{
    std::optional<juce::ScopedNoDenormals> noDenormals; // as the processor's block callback does
    if (state.range (1) != SILENCE_AFTER_NOISE_DENORMALS_ON)
        noDenormals.emplace();
    auto subject = makeSubject ((int) state.range (0));
    Noise noise;
    std::vector<float> l (BLOCK), r (BLOCK);

    // A second of noise first, so the silence case measures the decaying tails.
    for (int i = 0; i < (int) RATE / BLOCK; ++i)
    {
        noise.fill (l.data(), BLOCK);
        noise.fill (r.data(), BLOCK);
        subject.process (l.data(), r.data(), BLOCK);
    }

    const bool silence = state.range (1) != NOISE;
    std::int64_t samples = 0;
    for (auto _ : state)
    {
        if (silence)
        {
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
        }
        else
        {
            noise.fill (l.data(), BLOCK);
            noise.fill (r.data(), BLOCK);
        }
        subject.process (l.data(), r.data(), BLOCK);
        benchmark::DoNotOptimize (l.data());
        samples += BLOCK;
    }
    setPerSample (state, samples);
    const char* const inputNames[] = { " noise", " silence after noise", " silence after noise, denormals on" };
    state.SetLabel (std::string (NAMES[state.range (0)]) + inputNames[state.range (1)]);
}

// Ten minutes of noise at 96 kHz, then ten seconds of silence; counts non-finite output samples.
void BM_TenMinutes (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        auto subject = makeSubject ((int) state.range (0));
        Noise noise;
        std::vector<float> l (BLOCK), r (BLOCK);
        std::int64_t nonFinite = 0;
        const auto blocks = (std::int64_t) (TEN_MINUTES * RATE) / BLOCK;
        for (std::int64_t b = 0; b < blocks + (std::int64_t) (10.0 * RATE) / BLOCK; ++b)
        {
            if (b < blocks)
            {
                noise.fill (l.data(), BLOCK);
                noise.fill (r.data(), BLOCK);
            }
            else
            {
                std::fill (l.begin(), l.end(), 0.0f);
                std::fill (r.begin(), r.end(), 0.0f);
            }
            subject.process (l.data(), r.data(), BLOCK);
            for (int i = 0; i < BLOCK; ++i)
                nonFinite += (std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i])) ? 0 : 1;
        }
        state.counters["non_finite"] = (double) nonFinite;
        if (nonFinite > 0)
            state.SkipWithError ("non-finite output");
        setPerSample (state, (blocks + (std::int64_t) (10.0 * RATE) / BLOCK) * BLOCK);
    }
    state.SetLabel (NAMES[state.range (0)]);
}
} // namespace

BENCHMARK (BM_Block)->ArgsProduct ({ benchmark::CreateDenseRange (0, NUM_SUBJECTS - 1, 1), { NOISE, SILENCE_AFTER_NOISE, SILENCE_AFTER_NOISE_DENORMALS_ON } });
BENCHMARK (BM_TenMinutes)->DenseRange (0, NUM_SUBJECTS - 1, 1)->Iterations (1)->Unit (benchmark::kSecond);
