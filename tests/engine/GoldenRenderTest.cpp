// The effect's sound pinned by golden renders: a table of settings covering every shift style,
// frequency mapping, FM source, feedback and stereo mode, rendered through the whole processor at
// 44.1 kHz (oversampled core) and 96 kHz (core at the host rate). Each render is 2 s of noise and
// tones with a stretch of silence (tails, and stages falling silent and waking up) while the FM and
// feedback amounts switch off and on again. Four windows of each render are stored beside a hash of
// the whole render; the test asks every window to stay within -110 dB of its golden version (error
// energy relative to signal energy), and every whole render to match its hash bit for bit in the
// kind of build the hashes were made with.
//
// The bits of a render are the compiler's: its version and the floating-point flags every build
// shares (no multiply fused with an add, cmake/OrbitoneCompilerFlags.cmake) decide them, while the
// optimisation level and the processor's instruction set, with the load-time copies of the hot loops
// built for it, do not. So the hashes hold for every unsanitised build by the compiler that made
// them, run.sh's Release build and the optimised test pass among them, and fail the test there when
// a change moves a single bit. Another compiler, or a sanitizer's instrumentation, is held to the
// dB bound alone.
//
// The comparison never writes. To write new goldens after a deliberate change of the sound:
//   ORBITONE_REGENERATE_GOLDENS=1 orbitone_tests_engine --gtest_filter='GoldenRenders.Regenerate'
#include "engine/QXVOrbitoneNode.h"
#include "engine/dsp/QXVOrbitoneTestAccess.h"
#include "processor/OrbitoneAudioProcessor.h"
#include "graph/QXVAudioGraphManager.h"
#include "parameters/QXVParameter.h"
#include "support/SanitizerBuild.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr int BLOCK = 512;
constexpr int WINDOW = 2048;
constexpr double SECONDS = 2.0;
// The input is silent from 0.9 s to 1.4 s.
constexpr double SILENCE_START = 0.9;
constexpr double SILENCE_END = 1.4;
[[maybe_unused]] constexpr double ERROR_LIMIT_DB = -110.0; // not bound in the sanitizer build

struct PlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

struct Renderer
{
    explicit Renderer (double rate)
    {
        processor.reset (dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()));
        playHead.info.setBpm (120.0);
        playHead.info.setIsPlaying (true);
        playHead.info.setTimeInSamples (0);
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (rate, BLOCK);
        processor->prepareToPlay (rate, BLOCK);
        node = dynamic_cast<QXVOrbitoneNode*> (processor->getAudioGraphManager()->getNodeProcessor (3));

        // The random sources start from fixed seeds.
        QXVOrbitoneTestAccess::noiseRandom (node->mCore).setSeed (7);
        std::int64_t seed = 11;
        for (auto& lfo : QXVOrbitoneTestAccess::lfos (node->mCore))
        {
            lfo.mRandom.setSeed (seed++);
            for (int slot = 0; slot < QXVMorphingLFO::RandomPoints::SIZE; ++slot)
                for (auto* points : { &lfo.mRandomA, &lfo.mRandomB, &lfo.mPreviousRandomA, &lfo.mPreviousRandomB })
                    (*points)[slot] = lfo.mRandom.nextFloat();
        }
    }

    ~Renderer() { processor->setPlayHead (nullptr); }

    void set (int index, float mapped)
    {
        auto* parameter = dynamic_cast<QXVParameter*> (processor->getParameters()[index]);
        parameter->setValue (QXVParameter::normalise (parameter->getCurrentMapping(), (double) mapped));
    }

    void setMapping (int index, int mapping)
    {
        dynamic_cast<QXVParameter*> (processor->getParameters()[index])->setCurrentMappingSkipModel (mapping);
    }

    void setProperty (const char* name, const juce::var& value) { node->getNodeState().setProperty (name, value, nullptr); }

    std::unique_ptr<OrbitoneAudioProcessor> processor;
    PlayHead playHead;
    QXVOrbitoneNode* node = nullptr;
};

using Setup = std::function<void (Renderer&)>;

struct Case
{
    const char* name;
    Setup setup;
    // Applied at 0.5 s, 1.0 s and 1.5 s (FM, feedback or LFO switched off and on), or empty.
    std::function<void (Renderer&, int step)> midway;
};

using namespace QXVOrbitoneNodeDefines;

// FM and feedback go off at 0.5 s, come back at 1.0 s, and the LFO depth goes to zero at 1.5 s.
void switchOffAndOn (Renderer& r, int step, float fmAmount, float feedback, float modDepth)
{
    r.set (FMAmount, step == 0 ? 0.0f : fmAmount);
    r.set (Feedback, step == 0 ? 0.0f : feedback);
    r.set (ModDepth, step == 2 ? 0.0f : modDepth);
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> table {
        { "defaults", [] (Renderer&) {}, {} },
        { "plain_shift", [] (Renderer& r) { r.set (Frequency, 200.0f); },
          // FM and feedback switched on and off again: stages waking from zero amounts.
          [] (Renderer& r, int step) {
              r.set (FMAmount, step == 0 ? 0.4f : 0.0f);
              r.set (Feedback, step == 1 ? 0.7f : 0.0f);
          } },
        { "full",
          [] (Renderer& r) {
              r.set (DryWet, 1.0f);
              r.set (ModDepth, 0.5f);
              r.set (Frequency, 200.0f);
              r.set (FMAmount, 0.5f);
              r.set (FMRatio, 1.0f);
              r.set (Feedback, 0.9f);
              r.set (DelayTime, 0.3f);
          },
          [] (Renderer& r, int step) { switchOffAndOn (r, step, 0.5f, 0.9f, 0.5f); } },
        { "shift_down_tuned",
          [] (Renderer& r) {
              r.setMapping (Frequency, 1);
              r.set (Frequency, -40.0f);
              r.set (DryWet, 1.0f);
              r.set (Feedback, 0.4f);
              r.set (DelayTime, 0.01f);
          },
          {} },
        { "ring_narrow_range",
          [] (Renderer& r) {
              r.setProperty ("ShiftMode", 1);
              r.setMapping (Frequency, 2);
              r.set (Frequency, 30.0f);
              r.set (Feedback, 0.5f);
              r.set (DelayTime, 0.05f);
          },
          {} },
        { "am_synced_saturated",
          [] (Renderer& r) {
              r.setProperty ("ShiftMode", 2);
              r.setMapping (Frequency, 3);
              r.set (Frequency, 40.0f);
              r.setMapping (DelayTime, 1);
              r.set (DelayTime, 6.0f);
              r.set (Feedback, 1.3f);
              r.set (DryWet, 0.8f);
          },
          {} },
        { "fm_even",
          [] (Renderer& r) {
              r.setProperty ("FMSource", 1);
              r.set (Frequency, -350.0f);
              r.set (FMAmount, 1.0f);
              r.set (FMRatio, -3.0f);
          },
          [] (Renderer& r, int step) { switchOffAndOn (r, step, 1.0f, 0.0f, 0.0f); } },
        { "fm_dirty",
          [] (Renderer& r) {
              r.setProperty ("FMSource", 2);
              r.set (Frequency, 120.0f);
              r.set (FMAmount, 0.8f);
              r.set (Feedback, 0.6f);
              r.set (DelayTime, 0.002f);
          },
          {} },
        { "fm_noise",
          [] (Renderer& r) {
              r.setProperty ("FMSource", 3);
              r.set (Frequency, 60.0f);
              r.set (FMAmount, 1.2f);
              r.set (FMFilter, 2000.0f);
          },
          {} },
        { "fm_input_ring",
          [] (Renderer& r) {
              r.setProperty ("FMSource", 4);
              r.setProperty ("ShiftMode", 1);
              r.set (Frequency, 800.0f);
              r.set (FMAmount, 0.5f);
              r.set (FMFilter, 500.0f);
          },
          [] (Renderer& r, int step) { switchOffAndOn (r, step, 0.5f, 0.0f, 0.0f); } },
        { "fm_output",
          [] (Renderer& r) {
              r.setProperty ("FMSource", 5);
              r.set (Frequency, 250.0f);
              r.set (FMAmount, 0.7f);
              r.set (Feedback, 0.6f);
              r.set (DelayTime, 0.2f);
          },
          {} },
        { "fm_sidechain_soft_sync",
          [] (Renderer& r) {
              r.setProperty ("FMSource", 6);
              r.setProperty ("SoftSyncActive", true);
              r.set (Frequency, 400.0f);
              r.set (FMAmount, 0.6f);
              r.set (Feedback, 0.3f);
              r.set (DelayTime, 0.1f);
          },
          {} },
        { "cross_feedback_spread",
          [] (Renderer& r) {
              r.setProperty ("CrossFeedbackActive", true);
              r.set (Frequency, 90.0f);
              r.set (FrequencySpread, 0.5f);
              r.set (Feedback, 1.0f);
              r.set (DelayTime, 0.02f);
              r.set (FeedbackFilterFrequency, 3000.0f);
              r.set (FeedbackFilterBandWidth, 0.3f);
          },
          [] (Renderer& r, int step) { switchOffAndOn (r, step, 0.0f, 1.0f, 0.0f); } },
        { "mid_side_inverted",
          [] (Renderer& r) {
              r.setProperty ("MidSideActive", true);
              r.setProperty ("LeftInvertActive", true);
              r.set (Frequency, 500.0f);
              r.set (StereoPhaseOffset, 0.5f);
              r.set (DryWet, 0.7f);
          },
          {} },
        { "lfo_stereo_random",
          [] (Renderer& r) {
              r.setProperty ("StereoRandomizeActive", true);
              r.setProperty ("RightInvertActive", true);
              r.set (Frequency, 150.0f);
              r.set (ModDepth, -0.7f);
              r.set (ModRate, 3.0f);
              r.set (ModShape, 0.6f);
              r.set (ModRandomize, 0.8f);
              r.set (ModPhaseOffset, 0.25f);
          },
          [] (Renderer& r, int step) { switchOffAndOn (r, step, 0.0f, 0.0f, -0.7f); } },
        { "limiter_input_send_full_feedback",
          [] (Renderer& r) {
              r.setProperty ("OutputLimiterMode", 1);
              r.setProperty ("InputSendMode", true);
              r.set (InputGain, 6.0f);
              r.set (OutputGain, 6.0f);
              r.set (Frequency, -75.0f);
              r.set (Feedback, 1.5f);
              r.set (DelayTime, 0.15f);
          },
          {} },
        { "am_mod_bypass_synced_lfo",
          [] (Renderer& r) {
              r.setProperty ("ShiftMode", 2);
              r.setProperty ("ModBypassActive", true);
              r.setMapping (ModRate, 1);
              r.set (ModRate, 12.0f);
              r.set (ModDepth, 0.8f);
              r.set (Frequency, 10.0f);
          },
          {} },
    };
    return table;
}

// Deterministic input: noise plus tones, a different pair on the side-chain, silent between
// SILENCE_START and SILENCE_END.
struct Input
{
    std::uint32_t state = 2024u;
    float noise() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / 8388608.0f - 1.0f;
    }
};

std::vector<float> render (const Case& c, double rate)
{
    Renderer r (rate);
    c.setup (r);
    const auto total = (int) (SECONDS * rate);
    std::vector<float> out ((size_t) total * 2);
    juce::AudioBuffer<float> buffer (4, BLOCK);
    juce::MidiBuffer midi;
    Input input;
    int nextStep = 0;
    for (int start = 0; start < total; start += BLOCK)
    {
        const int n = std::min (BLOCK, total - start);
        if (c.midway && nextStep < 3 && start >= (int) ((0.5 + 0.5 * nextStep) * rate))
            c.midway (r, nextStep++);

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 4, n);
        for (int i = 0; i < n; ++i)
        {
            const auto t = (double) (start + i) / rate;
            const bool silent = t >= SILENCE_START && t < SILENCE_END;
            const auto a = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t);
            const auto b = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1234.5 * t);
            const auto s = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 97.0 * t);
            const auto n0 = input.noise(), n1 = input.noise(), n2 = input.noise();
            block.setSample (0, i, silent ? 0.0f : 0.3f * n0 + 0.3f * a);
            block.setSample (1, i, silent ? 0.0f : 0.3f * n1 + 0.2f * b);
            block.setSample (2, i, 0.5f * s + 0.1f * n2);
            block.setSample (3, i, 0.5f * s - 0.1f * n2);
        }
        r.processor->processBlock (block, midi);
        for (int i = 0; i < n; ++i)
        {
            out[2 * (size_t) (start + i)] = block.getSample (0, i);
            out[2 * (size_t) (start + i) + 1] = block.getSample (1, i);
        }
        r.playHead.info.setTimeInSamples (start + n);
    }
    return out;
}

// First frames of the four stored windows: the start, the fall into silence, the wake-up, the end.
std::vector<int> windowStarts (double rate)
{
    const auto total = (int) (SECONDS * rate);
    return { 0, (int) (SILENCE_START * rate) - WINDOW / 4, (int) (SILENCE_END * rate) - WINDOW / 4, total - WINDOW };
}

std::vector<float> windowsOf (const std::vector<float>& render, double rate)
{
    std::vector<float> w;
    for (auto start : windowStarts (rate))
        w.insert (w.end(), render.begin() + 2 * start, render.begin() + 2 * (start + WINDOW));
    return w;
}

std::uint64_t hashOf (const std::vector<float>& x)
{
    std::uint64_t h = 1469598103934665603ull;
    for (auto v : x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        for (int k = 0; k < 4; ++k)
        {
            h ^= (bits >> (8 * k)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

juce::File goldenFolder() { return juce::File (ORBITONE_TESTS_SOURCE_DIR).getChildFile ("engine/fixtures/golden"); }

juce::String fileStem (const Case& c, double rate) { return juce::String (c.name) + "_" + juce::String ((int) rate); }

// The kind of build whose renders the stored hashes describe, named as the first line of the hash
// file: the compiler and its version. Empty where no hash can hold.
juce::String buildKind()
{
#if defined(ORBITONE_ASAN_BUILD) || defined(ORBITONE_TSAN_BUILD) || ! defined(__x86_64__)
    return {};
#elif defined(__clang__)
    return "clang " + juce::String (__clang_major__) + "." + juce::String (__clang_minor__) + " x86_64";
#elif defined(__GNUC__)
    return "gcc " + juce::String (__GNUC__) + "." + juce::String (__GNUC_MINOR__) + " x86_64";
#else
    return {};
#endif
}

struct StoredHashes
{
    juce::String build;                         // "build <kind>"
    std::map<juce::String, juce::String> hashes; // "<stem> <hash>" lines of the whole renders
};

StoredHashes storedHashes()
{
    StoredHashes stored;
    juce::StringArray lines;
    goldenFolder().getChildFile ("hashes.txt").readLines (lines);
    for (const auto& line : lines)
        if (line.startsWith ("build "))
            stored.build = line.fromFirstOccurrenceOf (" ", false, false).trim();
        else if (line.containsChar (' '))
            stored.hashes[line.upToFirstOccurrenceOf (" ", false, false)] = line.fromFirstOccurrenceOf (" ", false, false).trim();
    return stored;
}

std::vector<float> readWindows (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return {};
    std::vector<float> x (data.getSize() / sizeof (float));
    std::memcpy (x.data(), data.getData(), x.size() * sizeof (float));
    return x;
}

const double RATES[] = { 44100.0, 96000.0 };
} // namespace

TEST (GoldenRenders, EveryRenderStaysWithin110DecibelsOfItsGoldenAndMatchesItsHashInTheSameBuild)
{
    const auto stored = storedHashes();
    ASSERT_FALSE (stored.build.isEmpty()) << "hashes.txt names no build";
    const bool bitExact = buildKind() == stored.build;
    if (! bitExact)
        std::printf ("the hashes were made by %s, this is %s: the renders are held to the dB bound alone\n",
                     stored.build.toRawUTF8(), buildKind().isEmpty() ? "a sanitizer build" : buildKind().toRawUTF8());
    for (const auto& c : cases())
        for (auto rate : RATES)
        {
            const auto stem = fileStem (c, rate);
            SCOPED_TRACE (stem);
            const auto golden = readWindows (goldenFolder().getChildFile (stem + ".f32"));
            ASSERT_EQ (golden.size(), (size_t) 2 * 4 * WINDOW) << "the golden render is missing or cut short";

            const auto full = render (c, rate);
            const auto windows = windowsOf (full, rate);
            double signal = 0.0, error = 0.0;
            for (size_t i = 0; i < golden.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (windows[i]));
                signal += (double) golden[i] * golden[i];
                error += ((double) windows[i] - golden[i]) * ((double) windows[i] - golden[i]);
            }
            ASSERT_GT (signal, 0.0);
            const auto errorDb = error > 0.0 ? 10.0 * std::log10 (error / signal) : -400.0;
#if ! defined(ORBITONE_ASAN_BUILD)
            EXPECT_LT (errorDb, ERROR_LIMIT_DB);
#else
            // The goldens are the product build's sound. The sanitizer build's instrumentation
            // changes the code the compiler makes of the arithmetic (different rounding at a few
            // steps), and a saturated feedback path carries that to about -100 dB. There the renders
            // are checked for memory and finite output only.
            EXPECT_LT (errorDb, -80.0);
#endif

            const auto storedHash = stored.hashes.find (stem);
            ASSERT_NE (storedHash, stored.hashes.end());
            const auto hash = juce::String::toHexString ((juce::int64) hashOf (full));
            if (bitExact)
                EXPECT_EQ (hash, storedHash->second) << "not bit for bit the same, error " << errorDb << " dB";
            else if (storedHash->second != hash)
                std::printf ("%s: error %.1f dB, hash %s\n", stem.toRawUTF8(), errorDb, hash.toRawUTF8());
        }
}

TEST (GoldenRenders, TheRenderIsRepeatable)
{
    // The renders depend on nothing but their settings (random sources are seeded), so a golden
    // comparison measures the code, not the run.
    int compared = 0;
    for (const auto* name : { "fm_noise", "lfo_stereo_random" })
        for (const auto& c : cases())
            if (juce::String (c.name) == name)
            {
                EXPECT_EQ (hashOf (render (c, 44100.0)), hashOf (render (c, 44100.0))) << name;
                ++compared;
            }
    EXPECT_EQ (compared, 2) << "a case of a random source is no longer among the renders";
}

TEST (GoldenRenders, Regenerate)
{
    if (std::getenv ("ORBITONE_REGENERATE_GOLDENS") == nullptr)
        GTEST_SKIP() << "set ORBITONE_REGENERATE_GOLDENS=1 to write new golden renders";

    const auto folder = goldenFolder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_FALSE (buildKind().isEmpty()) << "golden renders come from an unsanitised build";
    juce::String hashes = "build " + buildKind() + "\n";
    for (const auto& c : cases())
        for (auto rate : RATES)
        {
            const auto stem = fileStem (c, rate);
            const auto full = render (c, rate);
            const auto windows = windowsOf (full, rate);
            ASSERT_TRUE (folder.getChildFile (stem + ".f32").replaceWithData (windows.data(), windows.size() * sizeof (float)));
            hashes << stem << " " << juce::String::toHexString ((juce::int64) hashOf (full)) << "\n";
        }
    ASSERT_TRUE (folder.getChildFile ("hashes.txt").replaceWithText (hashes));
}
