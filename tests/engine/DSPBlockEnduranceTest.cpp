/*
 * Streams long runs of seeded white noise at 96 kHz through each DSP block of the engine, and
 * checks that the output stays finite, bounded and audible. runNoise makes the noise, hands each
 * block to a test lambda that processes it in place, and folds the output into a Summary, which
 * rmsOf and isDenormal then judge. Several tests also read a block's internal filter or phase
 * members after the run, to catch state that has decayed into subnormals or drifted out of its
 * range.
 */
#include <engine/dsp/QXVAmpModulator.h>
#include <engine/dsp/QXVFrequencyShifter.h>
#include <engine/dsp/QXVHilbertTransformer.h>
#include <engine/dsp/QXVMorphingLFO.h>
#include <engine/dsp/QXVOptimizedSineOsc.h>
#include <engine/dsp/QXVPeakFollower.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{
constexpr double RATE = 96000.0;
// The run length is not a multiple of BLOCK, so the last block is short. At 600 s the total is
// 57,600,000 samples and the tail block has 2048 of them; at 10 s the tail has 1536.
constexpr int BLOCK = 8192;

// Ten minutes at 96 kHz in optimised builds. Unoptimised (and sanitizer) builds run ten seconds so
// the suite stays fast; the CI's optimised pass covers the full span.
#ifdef NDEBUG
constexpr double SECONDS = 600.0;
#else
constexpr double SECONDS = 10.0;
#endif

// finite latches false at the first non-finite sample. The energy is summed in double so that tens
// of millions of squares keep their precision.
struct Summary
{
    bool finite = true;
    float peak = 0.0f;
    double energy = 0.0;
    std::int64_t samples = 0;
};

// Streams white noise in [-1, 1) through process(block, n), which writes its output in place, and
// summarises the output.
Summary runNoise (const std::function<void (float*, int)>& process)
{
    const auto total = (std::int64_t) (SECONDS * RATE);
    std::vector<float> block (BLOCK);
    // A fixed seed feeds every test the same noise on every run.
    std::uint32_t state = 0x2545F491u;
    Summary s;
    for (std::int64_t done = 0; done < total; done += BLOCK)
    {
        // n is the full BLOCK except for the final, shorter remainder.
        const auto n = (int) std::min<std::int64_t> (BLOCK, total - done);
        for (int i = 0; i < n; ++i)
        {
            // A linear congruential step, taken modulo 2^32 through unsigned wrap-around.
            state = state * 1664525u + 1013904223u;
            // The top 24 bits scaled by 2^-23 lie in [0, 2), so subtracting 1 gives [-1, 1).
            block[(size_t) i] = (float) (state >> 8) * (1.0f / 8388608.0f) - 1.0f;
        }
        process (block.data(), n);
        for (int i = 0; i < n; ++i)
        {
            const auto y = block[(size_t) i];
            s.finite = s.finite && std::isfinite (y);
            s.peak = std::max (s.peak, std::abs (y));
            s.energy += (double) y * y;
        }
        s.samples += n;
    }
    return s;
}

// samples is never zero here, because total is positive for both run lengths.
double rmsOf (const Summary& s) { return std::sqrt (s.energy / (double) s.samples); }

bool isDenormal (float v) { return std::fpclassify (v) == FP_SUBNORMAL; }

TEST (DSPBlockEndurance, HilbertTransformer)
{
    orbitone::dsp::QXVHilbertTransformer hilbert;
    const auto s = runNoise ([&] (float* x, int n) {
        for (int i = 0; i < n; ++i)
        {
            float a, b;
            hilbert.processSample (x[i], a, b);
            // The two Hilbert outputs are averaged into one stream. Its peak stays under 8 and its
            // RMS above 0.1.
            x[i] = 0.5f * (a + b);
        }
    });
    EXPECT_TRUE (s.finite);
    EXPECT_LT (s.peak, 8.0f);
    EXPECT_GT (rmsOf (s), 0.1);
    // Each stored state pair of the transformer must still hold normal, non-subnormal values after
    // the run.
    for (const auto& w : hilbert.mStateB)
        EXPECT_FALSE (isDenormal (w[0]) || isDenormal (w[1]));
}

TEST (DSPBlockEndurance, FrequencyShifter)
{
    QXVFrequencyShifter shifter;
    shifter.prepareToPlay ((float) RATE, (float) BLOCK);
    // The anti-fold cutoffs are set for -250 Hz and 125 Hz, the channels' base frequencies.
    shifter.setAntiFoldCutoffs (-250.0f, 125.0f, true);
    float modulation = 0.0f;
    const auto s = runNoise ([&] (float* x, int n) {
        // Frequency and phase keep moving, as under the shifter core's modulation.
        modulation += 0.01f;
        // The right channel's frequency sweeps between 25 Hz and 225 Hz, stepping 0.01 rad of the
        // sine per block.
        shifter.mFrequency = { { -250.0f, 125.0f + 100.0f * std::sin (modulation) } };
        for (int i = 0; i < n; ++i)
        {
            // The phase offsets follow the input sample by sample, in opposite directions on the
            // two channels.
            shifter.mPhaseOffset = { { 0.1f * x[i], -0.1f * x[i] } };
            float l = x[i], r = -x[i];
            shifter.processStereo (l, r);
            x[i] = 0.5f * (l + r);
        }
    });
    EXPECT_TRUE (s.finite);
    EXPECT_LT (s.peak, 8.0f);
    EXPECT_GT (rmsOf (s), 0.1);
    for (const auto& section : shifter.mAntiFoldFilters)
        EXPECT_FALSE (isDenormal (section.mS1) || isDenormal (section.mS2));
    EXPECT_TRUE (std::isfinite (shifter.mPhase[0]) && std::isfinite (shifter.mPhase[1]));
}

TEST (DSPBlockEndurance, RingAndAmplitudeModulator)
{
    // Both modes run the same noise. Oscillator 1 runs at a negative frequency, and its phase must
    // still stay wrapped in [0, 1) at the end.
    for (bool ring : { true, false })
    {
        QXVAmpModulator mod;
        mod.mRingMode = ring;
        mod.prepareToPlay ((float) RATE, (float) BLOCK);
        mod.mOscillators[0].mFrequency = 333.0f;
        mod.mOscillators[1].mFrequency = -777.0f;
        const auto s = runNoise ([&] (float* x, int n) {
            for (int i = 0; i < n; ++i)
            {
                mod.mOscillators[0].mPhaseOffset = x[i];
                float l = x[i], r = x[i];
                mod.processStereo (l, r);
                x[i] = 0.5f * (l + r);
            }
        });
        EXPECT_TRUE (s.finite) << ring;
        EXPECT_LE (s.peak, 1.0f) << ring;
        EXPECT_GT (rmsOf (s), 0.1) << ring;
        EXPECT_TRUE (mod.mOscillators[1].mPhase >= 0.0f && mod.mOscillators[1].mPhase < 1.0f);
    }
}

TEST (DSPBlockEndurance, PeakFollower)
{
    // Modes 0 and 3 get different time settings. In both, the rectified output must stay within 1,
    // and its RMS must stay above 0.3, below the 1 / sqrt (3), about 0.577, of rectified uniform
    // noise.
    for (int mode : { 0, 3 })
    {
        QXVPeakFollower follower;
        follower.prepare ((float) RATE);
        follower.setMode (mode);
        follower.setTimeFactor (mode == 0 ? -2.0f : -1.0f);
        follower.setAttackTime (mode == 0 ? 0.1f : 0.05f);
        follower.setReleaseTime (mode == 0 ? 0.025f : 2.0f);
        const auto s = runNoise ([&] (float* x, int n) {
            for (int i = 0; i < n; ++i)
                x[i] = follower.processSampleAbs (x[i]);
        });
        EXPECT_TRUE (s.finite) << mode;
        EXPECT_LE (s.peak, 1.0f) << mode;
        EXPECT_GT (rmsOf (s), 0.3) << mode;
    }
}

TEST (DSPBlockEndurance, MorphingLFOAcrossItsSettings)
{
    QXVMorphingLFO lfo;
    lfo.mRandom.setSeed (77);
    lfo.prepareToPlay ((float) RATE, 512.0f);
    lfo.mRate = 13.0;
    int call = 0;
    const auto s = runNoise ([&] (float* x, int n) {
        // One value per 512-sample block, as the effect node reads it; the settings follow the noise.
        for (int i = 0; i + 512 <= n; i += 512, ++call)
        {
            // From noise in [-1, 1): shape lies in [0, 1), phase offset in [-2, 2) and depth in
            // [-1.5, 1.5). Snap is on every seventh call, and the snap shape cycles through 0 to
            // 3.
            lfo.mShape = 0.5f + 0.5f * x[i];
            lfo.mRandomAmount = std::abs (x[i + 1]);
            lfo.mPhaseOffset = 2.0 * x[i + 2];
            lfo.mSnap = (call % 7) == 0;
            lfo.mSnapShape = call % 4;
            lfo.mDepth = x[i + 3] * 1.5f;
            const auto v = lfo.getNextSample (512.0);
            for (int j = 0; j < 512; ++j)
                x[i + j] = v;
        }
    });
    EXPECT_TRUE (s.finite);
    // The output must stay within 1 even with depth beyond 1, and the phase must remain wrapped in
    // [0, 1).
    EXPECT_LE (s.peak, 1.0f);
    EXPECT_GT (rmsOf (s), 0.05);
    EXPECT_TRUE (lfo.mPhase >= 0.0 && lfo.mPhase < 1.0);
}
} // namespace
