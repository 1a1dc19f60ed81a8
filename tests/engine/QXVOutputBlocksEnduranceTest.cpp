/*
 * Runs each output-stage block through the same checks, with every block wrapped as a named stereo
 * function that works in place on its buffers plus an output bound. subjects() builds fresh
 * instances on each call, so the two tests share no filter state. Each lambda owns its block
 * through a shared pointer, and some also change parameters on every call, so state carries from
 * one block to the next. The first test pushes seeded antiphase noise and then zeros through each
 * subject. The second counts heap allocations while a few blocks run.
 */
#include "support/AllocationTrap.h"

#include <engine/dsp/QXVDryWet.h>
#include <engine/dsp/QXVFunctionalFadeOut.h>
#include <engine/dsp/QXVGain.h>
#include <engine/dsp/QXVLatencyDelay.h>
#include <engine/dsp/QXVMonoTPTFilter.h>
#include <engine/dsp/QXVMultiFilter.h>
#include <engine/dsp/QXVOversampler.h>
#include <engine/dsp/QXVSoftClipLimiter.h>
#include <engine/dsp/QXVVariableBandpass.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Long noise runs through the filters and the blocks around the DSP core: the output stays finite
// and bounded, and a second of silence afterwards brings every block back to exact silence (no
// state left ringing or stuck). Denormal cost is measured by the benchmark, not here.
namespace
{
constexpr float RATE = 96000.0f;
constexpr int BLOCK = 512;

// A minute in optimised builds, ten seconds in unoptimised (and sanitizer) builds, to keep the suite
// fast; the benchmark (bench/dsp_b_bench.cpp, "TenMinutes") runs each block for ten minutes.
#ifdef NDEBUG
constexpr double SECONDS = 60.0;
#else
// Run lengths at RATE and BLOCK: 60 s gives 5,760,000 samples, or 11,250 blocks; 10 s gives 1,875
// blocks.
constexpr double SECONDS = 10.0;
#endif

// process receives the left buffer, the right buffer and the sample count, and overwrites both
// buffers with the output.
struct Subject
{
    const char* name;
    std::function<void (float*, float*, int)> process;
    float bound; // the largest output magnitude the block can give for input in [-1, 1)
};

// Uses make_shared so the lambdas copied into std::function keep the block alive after subjects()
// returns.
template <typename Block>
std::shared_ptr<Block> prepared (float rate = RATE)
{
    auto block = std::make_shared<Block>();
    block->prepareToPlay (rate, (float) BLOCK);
    return block;
}

std::vector<Subject> subjects()
{
    std::vector<Subject> list;

    auto biquad = prepared<QXVMultiFilter<0, QXVIIRFilter>>();
    // The lambdas are not mutable, so any toggle that must persist across calls lives behind a
    // shared pointer. The cutoff then alternates between 300 Hz and 3000 Hz from one block to the
    // next.
    auto cutoffUp = std::make_shared<bool> (false);
    list.push_back ({ "MultiFilter (ramping band-pass)",
                      [biquad, cutoffUp] (float* l, float* r, int n) {
                          *cutoffUp = ! *cutoffUp;
                          biquad->setParameters (BandPassPeakQ, false, *cutoffUp ? 3000.0f : 300.0f, 4.0f);
                          for (int i = 0; i < n; ++i)
                              biquad->processSample (l[i], r[i]);
                      },
                      20.0f });

    auto tpt = prepared<QXVMonoTPTFilter>();
    tpt->setParameters (HighPass, 20.0f, 0.70710677f, true);
    list.push_back ({ "MonoTPTFilter",
                      [tpt] (float* l, float* r, int n) {
                          for (int i = 0; i < n; ++i)
                              r[i] = l[i] = tpt->processSample (l[i]);
                      },
                      4.0f });

    auto bandpass = prepared<QXVVariableBandpass>();
    bandpass->setBand (632.0f, 0.2f, true);
    list.push_back ({ "VariableBandpass",
                      [bandpass] (float* l, float* r, int n) {
                          for (int i = 0; i < n; ++i)
                              bandpass->processSample (l[i], r[i]);
                      },
                      4.0f });

    auto gain = prepared<QXVGain>();
    // The gain flips between +12 dB and -60 dB on every block, so each run keeps switching between
    // the two settings.
    auto gainUp = std::make_shared<bool> (false);
    list.push_back ({ "Gain",
                      [gain, gainUp] (float* l, float* r, int n) {
                          *gainUp = ! *gainUp;
                          gain->setGainDb (*gainUp ? 12.0f : -60.0f);
                          gain->processBlock (l, r, n);
                      },
                      4.0f });

    auto dryWet = prepared<QXVDryWet>();
    dryWet->mCurve = QXVDryWet::PowerCurve;
    dryWet->setMix (0.5f);
    list.push_back ({ "DryWet",
                      [dryWet] (float* l, float* r, int n) {
                          dryWet->copyDry (r, l, n);
                          dryWet->processBlock (l, r, n);
                      },
                      1.5f });

    for (int mode : { 1, 2 })
    {
        auto limiter = prepared<QXVSoftClipLimiter>();
        list.push_back ({ mode == 1 ? "SoftClipLimiter mode 1" : "SoftClipLimiter mode 2",
                          [limiter, mode] (float* l, float* r, int n) {
                              limiter->setMode (mode);
                              for (int i = 0; i < n; ++i)
                              {
                                  // Noise in [-1, 1) becomes [-10, 10), so the limiter must hold
                                  // the peak to its CEILING even on input far above it.
                                  l[i] *= 10.0f; // +20 dB
                                  r[i] *= 10.0f;
                              }
                              limiter->processBlock (l, r, n);
                          },
                          QXVSoftClipLimiter::CEILING });
    }

    auto oversampler = std::make_shared<QXVOversampler>();
    oversampler->setMinimumRate (88200.0f);
    // Preparing at 48 kHz with an 88.2 kHz minimum gives a factor of 2, as the oversampler's own
    // factor table shows. The 2.0 bound leaves room for filter overshoot.
    oversampler->prepareToPlay (RATE / 2.0f, (float) BLOCK);
    list.push_back ({ "Oversampler",
                      [oversampler] (float* l, float* r, int n) {
                          float* channels[] = { l, r };
                          oversampler->processSamplesUp (channels, 2, n);
                          oversampler->processSamplesDown (channels, 2, n);
                      },
                      2.0f });

    auto fade = prepared<QXVFunctionalFadeOut>();
    list.push_back ({ "FunctionalFadeOut",
                      [fade] (float* l, float* r, int n) {
                          // Starts a fade out whenever the gain is fully open and a fade in once
                          // it is silent. The block therefore keeps cycling, and the test also
                          // crosses the states in between.
                          if (fade->isOpen())
                              fade->startFadeOut();
                          else if (fade->isSilent())
                              fade->startFadeIn();
                          fade->processBlock (l, r, n);
                      },
                      1.0f });

    auto delay = std::make_shared<QXVLatencyDelay>();
    delay->prepare (2, 63);
    list.push_back ({ "LatencyDelay",
                      [delay] (float* l, float* r, int n) {
                          float* channels[] = { l, r };
                          delay->process (channels, 2, n);
                      },
                      1.0f });

    return list;
}

TEST (QXVOutputBlocksEndurance, LongNoiseStaysFiniteAndBoundedThenSilenceIsExact)
{
    for (auto& subject : subjects())
    {
        std::vector<float> l (BLOCK), r (BLOCK);
        // Reseeded for each subject, so every block sees the same noise sequence.
        std::uint32_t state = 0x9E3779B9u;
        bool finite = true;
        float peak = 0.0f;
        const auto blocks = (std::int64_t) (SECONDS * RATE) / BLOCK;
        for (std::int64_t b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < BLOCK; ++i)
            {
                state = state * 1664525u + 1013904223u;
                // Keeps the top 24 bits of the state and scales them by 2^-23, giving [0, 2).
                // Subtracting 1 gives [-1, 1), which matches the input range the bound is defined
                // for.
                l[(size_t) i] = (float) (state >> 8) * (1.0f / 8388608.0f) - 1.0f;
                // The right channel is the left negated, so the two channels differ and any stereo
                // path carries signal.
                r[(size_t) i] = -l[(size_t) i];
            }
            subject.process (l.data(), r.data(), BLOCK);
            for (int i = 0; i < BLOCK; ++i)
            {
                finite = finite && std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i]);
                peak = std::max ({ peak, std::abs (l[(size_t) i]), std::abs (r[(size_t) i]) });
            }
        }
        EXPECT_TRUE (finite) << subject.name;
        EXPECT_LE (peak, subject.bound) << subject.name;

        // A second of silence, then the output must be exactly zero.
        float tail = 0.0f;
        // 96000 / 512 is 187 in integer division, plus one makes 188 blocks, or 96,256 samples:
        // just over a second.
        for (int b = 0; b < (int) RATE / BLOCK + 1; ++b)
        {
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
            subject.process (l.data(), r.data(), BLOCK);
            // Overwritten on every block, so only the last samples of the final block decide the
            // result.
            tail = std::max (std::abs (l.back()), std::abs (r.back()));
        }
        EXPECT_EQ (tail, 0.0f) << subject.name;
    }
}
TEST (QXVOutputBlocksEndurance, AudioPathsAllocateNothing)
{
    // Skips rather than fails when the build has no allocation hook.
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocation hook not available in this build";

    auto list = subjects();
    std::vector<float> l (BLOCK, 0.25f), r (BLOCK, -0.25f);
    for (auto& subject : list)
    {
        // Opens a fresh count for each subject, so a failure names the block that allocated.
        const ScopedAllocationCount allocations;
        // Four blocks let the toggling subjects call their parameter setters in both directions
        // while the allocation count is open.
        for (int b = 0; b < 4; ++b)
            subject.process (l.data(), r.data(), BLOCK);
        EXPECT_EQ (allocations.count(), 0) << subject.name;
    }
}
} // namespace
