// The effect as a host hears it: audio rendered through the plug-in's VST2 entry by tools/vst2host,
// with the node's switches and the parameters' mapped values restored from an edited state chunk.
#include "engine/SignalAnalysis.h"
#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

#include "frame/QXVMusicalTime.h"
#include "parameters/QXVMappingHelpers.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterDefinitions.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <map>

using namespace orbitone::test;

namespace
{
enum Slot
{
    InputGain = 0,
    OutputGain = 1,
    DryWet = 2,
    Frequency = 8,
    FrequencySpread = 9,
    FMAmount = 11,
    FMRatio = 12,
    Feedback = 15,
    DelayTime = 16
};

// The node's switches and the mapped parameter values a render starts from. DryWet is 1 (all wet)
// unless a case sets it.
struct EffectSetup
{
    std::map<juce::String, juce::var> properties;
    std::map<int, float> values;
};

std::string temporaryPath (const juce::String& name)
{
    return getTemporaryHome().getChildFile (name).getFullPathName().toStdString();
}

// A fresh instance's state chunk, saved once per test process.
const juce::XmlElement& freshState()
{
    static const std::unique_ptr<juce::XmlElement> document = [] {
        const auto path = temporaryPath ("fresh.chunk");
        const auto saved = runHostOnPlugin ("chunk-save", { "--state-out", path });
        EXPECT_EQ (saved.exitCode, 0) << saved.describe();
        juce::MemoryBlock block;
        juce::File (path).loadFileAsData (block);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }();
    return *document;
}

std::string stateFile (const EffectSetup& setup)
{
    static int counter = 0;
    auto document = std::make_unique<juce::XmlElement> (freshState());
    auto* appState = document->getChildByName ("App_State");
    auto* node = appState->getChildByName ("Node_Properties")->getChildByName ("QXVOrbitoneNode_Main");
    for (const auto& [name, value] : setup.properties)
        node->setAttribute (name, value.toString());

    auto values = setup.values;
    values.emplace (DryWet, 1.0f);
    auto* parameters = appState->getChildByName ("Parameters");
    for (const auto& [index, mapped] : values)
    {
        const auto info = QXVParameters::getParameterInfo (index);
        const int mapping = info.hasMultipleMappings ? node->getIntAttribute (info.currentMappingPropertyID.toString()) : 0;
        auto* element = parameters->getChildByName (info.parameterID);
        element->setAttribute ("mapped_value", (double) mapped);
        element->setAttribute ("unmapped_value", (double) QXVParameter::normalise (info.mappings.getReference (mapping), (double) mapped));
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*document, block);
    const auto path = temporaryPath ("setup-" + juce::String (++counter) + ".chunk");
    juce::File (path).replaceWithData (block.getData(), block.getSize());
    return path;
}

struct Rendered
{
    HostRun run;
    WavAudio audio;
    std::vector<float> left, right; // after the settling time
};

Rendered render (const EffectSetup& setup, const std::string& input, double rate = 48000.0, double seconds = 1.0, double settleSeconds = 0.5,
                 std::vector<std::string> extra = {})
{
    static int counter = 0;
    Rendered r;
    const auto out = temporaryPath ("render-" + juce::String (++counter) + ".wav");
    std::vector<std::string> options { "--state-in", stateFile (setup), "--in", input, "--rate", juce::String (rate).toStdString(),
                                       "--seconds", juce::String (seconds).toStdString(), "--out", out };
    options.insert (options.end(), extra.begin(), extra.end());
    r.run = runHostOnPlugin ("render", options, 120000);
    EXPECT_EQ (r.run.exitCode, 0) << r.run.describe();
    std::string error;
    EXPECT_TRUE (readWav (out, r.audio, &error)) << error;
    if (r.audio.numChannels() >= 2)
    {
        const auto skip = (size_t) (settleSeconds * rate);
        r.left.assign (r.audio.channels[0].begin() + (std::ptrdiff_t) skip, r.audio.channels[0].end());
        r.right.assign (r.audio.channels[1].begin() + (std::ptrdiff_t) skip, r.audio.channels[1].end());
    }
    return r;
}

// Tones 70 dB or more below the loudest expected one count as absent.
void expectTones (const std::vector<float>& x, double rate, const std::vector<std::pair<double, double>>& tones, const std::string& what,
                  double tolerance = 0.2)
{
    for (const auto& [frequency, expectedDb] : tones)
    {
        const auto level = toneLevelDb (x, frequency, rate);
        if (expectedDb <= -70.0)
            EXPECT_LE (level, expectedDb) << what << " at " << frequency << " Hz";
        else
            EXPECT_NEAR (level, expectedDb, tolerance) << what << " at " << frequency << " Hz";
    }
}
} // namespace

TEST (EffectHost, ShiftsASineUpAndDownAtEveryHostRateWithImageAndCarrierFarBelow)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (float shift : { 200.0f, -200.0f })
        {
            const auto r = render ({ {}, { { Frequency, shift } } }, "sine:1000:-6", rate);
            const auto what = std::to_string (rate) + " Hz, shift " + std::to_string (shift);
            EXPECT_NEAR (peakFrequency (r.left, rate, 500.0, 2000.0, 5.0), 1000.0 + shift, 5.0) << what;
            expectTones (r.left, rate, { { 1000.0 + shift, -6.02 }, { 1000.0 - shift, -76.0 }, { 1000.0, -76.0 } }, what);
            EXPECT_EQ (r.left, r.right) << what;
        }

    // The host tool's own estimate, which run.sh prints, agrees.
    const auto estimated = render ({ {}, { { Frequency, 200.0f } } }, "sine:1000:-6", 48000.0, 1.0, 0.5, { "--peak-hz" });
    EXPECT_NEAR (estimated.run.getDouble ("in.peak_hz"), 1000.0, 0.5);
    EXPECT_NEAR (estimated.run.getDouble ("out.ch0.peak_hz"), 1200.0, 0.5);

    // Shifted down by 200 Hz, a 100 Hz sine would fold through 0 Hz and reappear at 100 Hz: the
    // anti-fold high-pass (eighth order at 225 Hz) keeps it more than 50 dB down.
    const auto folded = render ({ {}, { { Frequency, -200.0f } } }, "sine:100:-6", 48000.0);
    EXPECT_LT (toneLevelDb (folded.left, 100.0, 48000.0), -6.0 - 50.0);
}

TEST (EffectHost, RingAndAmplitudeModulationLevelsInversionAndSpread)
{
    constexpr double rate = 48000.0;
    const auto ring = render ({ { { "ShiftMode", 1 } }, { { Frequency, 200.0f } } }, "sine:1000:-6");
    expectTones (ring.left, rate, { { 800.0, -12.04 }, { 1200.0, -12.04 }, { 1000.0, -76.0 } }, "ring");

    const auto am = render ({ { { "ShiftMode", 2 } }, { { Frequency, 200.0f } } }, "sine:1000:-6");
    expectTones (am.left, rate, { { 1000.0, -12.04 }, { 800.0, -18.06 }, { 1200.0, -18.06 } }, "amplitude");

    const auto inverted = render ({ { { "LeftInvertActive", true } }, { { Frequency, 200.0f } } }, "sine:1000:-6");
    expectTones (inverted.left, rate, { { 800.0, -6.02 }, { 1200.0, -76.0 } }, "inverted left");
    expectTones (inverted.right, rate, { { 1200.0, -6.02 }, { 800.0, -76.0 } }, "right");

    // Spread 1 at 0 Hz on the "Fast" mapping: the channels sit 1/16 below and above the middle of
    // the logarithmic domain, about -39.3 and +39.3 Hz.
    const auto spread = render ({ {}, { { Frequency, 0.0f }, { FrequencySpread, 1.0f } } }, "sine:1000:-6", rate, 2.0);
    const auto expected = 5000.0 * (std::pow (100.0, 2.0 * 0.5625 - 1.0) - 1.0) / 99.0;
    EXPECT_NEAR (expected, 39.3, 0.05);
    EXPECT_NEAR (peakFrequency (spread.left, rate, 900.0, 1100.0, 0.1), 1000.0 - expected, 0.5);
    EXPECT_NEAR (peakFrequency (spread.right, rate, 900.0, 1100.0, 0.1), 1000.0 + expected, 0.5);
}

TEST (EffectHost, TunedAndSyncedMappingsShiftByANoteAndByOneCyclePerDivision)
{
    constexpr double rate = 48000.0;
    // Note step 70 is MIDI note 69: 440 Hz.
    const auto tuned = render ({ { { "FrequencyCurrentMapping", 1 } }, { { Frequency, 70.0f } } }, "sine:1000:-6");
    expectTones (tuned.left, rate, { { 1440.0, -6.02 }, { 560.0, -76.0 } }, "tuned");

    // The shortest upward division at 120 BPM, one cycle per division.
    const auto division = (double) kBipolar1_128;
    const auto hz = rate / QXVMappingHelpers::samples_per_time_division_bipolar (rate, kBipolar1_128, 120.0);
    EXPECT_GT (hz, 10.0);
    const auto synced = render ({ { { "FrequencyCurrentMapping", 3 } }, { { Frequency, (float) division } } }, "sine:1000:-6", rate, 1.0, 0.5,
                                { "--tempo", "120", "--playing" });
    expectTones (synced.left, rate, { { 1000.0 + hz, -6.02 }, { 1000.0 - hz, -76.0 } }, "synced");
}

TEST (EffectHost, InitialDelayEqualsTheDryImpulseDelayAtEveryRate)
{
    struct Case
    {
        double rate;
        bool oversampled;
    };
    for (const auto& c : { Case { 22050.0, true }, Case { 44100.0, true }, Case { 48000.0, true }, Case { 88200.0, false }, Case { 96000.0, false } })
    {
        // Different noise in the two channels, an impulse on both after the fade-in that follows the
        // state restore (compared from then on).
        const int frames = (int) (0.5 * c.rate);
        const int impulseAt = (int) (0.2 * c.rate);
        const auto fadedIn = (size_t) (0.1 * c.rate);
        WavAudio input;
        input.sampleRate = (int) c.rate;
        input.channels = { makeNoise (frames, 11, 0.5f), makeNoise (frames, 12, 0.5f) };
        input.channels[0][(size_t) impulseAt] = input.channels[1][(size_t) impulseAt] = 1.0f;
        const auto inputPath = temporaryPath ("latency-in.wav");
        ASSERT_TRUE (writeFloatWav (inputPath, input));

        for (bool midSide : { false, true })
        {
            const auto r = render ({ { { "MidSideActive", midSide } }, { { DryWet, 0.0f }, { Frequency, 300.0f }, { Feedback, 1.0f } } },
                                   "wav:" + inputPath, c.rate, 0.5, 0.0);
            const auto latency = (int) r.run.getInt ("initial_delay.end");
            const auto what = std::to_string (c.rate) + (midSide ? " mid/side" : " stereo");
            if (c.oversampled)
                EXPECT_GT (latency, 0) << what;
            else
                EXPECT_EQ (latency, 0) << what;
            ASSERT_EQ (r.audio.numChannels(), 2) << what;
            ASSERT_GE (r.audio.numFrames(), (size_t) frames);

            for (size_t ch = 0; ch < 2; ++ch)
            {
                const auto& out = r.audio.channels[ch];
                const auto& in = input.channels[ch];
                EXPECT_EQ (out[(size_t) (impulseAt + latency)], 1.0f) << what;
                for (size_t i = fadedIn; i + (size_t) latency < (size_t) frames; ++i)
                {
                    if (midSide)
                        ASSERT_NEAR (out[i + (size_t) latency], in[i], 1.0e-6f) << what << " " << i;
                    else
                        ASSERT_EQ (out[i + (size_t) latency], in[i]) << what << " " << i;
                }
            }
        }
    }
}

TEST (EffectHost, LimiterCeilingGainsAndInputSend)
{
    constexpr double rate = 48000.0;
    // Up to +20 dBFS in (a +8 dBFS sine and 12 dB of input gain), both limiter modes stay at or below
    // their -0.5 dB ceiling; without the limiter the level comes through.
    for (int mode : { 1, 2 })
    {
        const auto limited = render ({ { { "OutputLimiterMode", mode } }, { { InputGain, 12.0f }, { Frequency, 200.0f } } }, "sine:1000:8", rate, 1.0, 0.0);
        EXPECT_LE (peakAbs (limited.left), 0.9440609f) << mode;
        EXPECT_LE (peakAbs (limited.right), 0.9440609f) << mode;
        EXPECT_GT (peakAbs (limited.left), 0.5f) << mode;
    }
    const auto open = render ({ {}, { { InputGain, 12.0f }, { Frequency, 200.0f } } }, "sine:1000:8", rate);
    EXPECT_NEAR (toneLevelDb (open.left, 1200.0, rate), 20.0, 0.3);

    // Gains: -6 dB in and -6 dB out on the wet path.
    const auto gains = render ({ {}, { { InputGain, -6.0f }, { OutputGain, -6.0f }, { Frequency, 200.0f } } }, "sine:1000:-6", rate);
    EXPECT_NEAR (toneLevelDb (gains.left, 1200.0, rate), -18.0, 0.1);

    // Input send: -60 dB of input gain silences only what enters the effect, the dry half is unscaled.
    const auto send = render ({ { { "InputSendMode", true } }, { { InputGain, -60.0f }, { DryWet, 0.5f }, { Frequency, 200.0f } } }, "sine:1000:-6", rate);
    expectTones (send.left, rate, { { 1000.0, -12.04 }, { 1200.0, -120.0 } }, "input send");
    const auto plain = render ({ {}, { { InputGain, -60.0f }, { DryWet, 0.5f }, { Frequency, 200.0f } } }, "sine:1000:-6", rate);
    EXPECT_LT (peakAbs (plain.left), 1.0e-6f);
}

TEST (EffectHost, FeedbackEchoesAtTheDelayTimeWithTheLoopGainAndNoneWithoutFeedback)
{
    constexpr double rate = 48000.0;
    // Ring modulation at 0 Hz passes the signal, so the loop is the delay, the wide band-pass and
    // the gain 2 - 2^(1 - Feedback) times 0.9375 (ring modulation's share).
    const float feedback = 0.5f, delay = 0.1f;
    const double loopGain = (2.0 - std::pow (2.0, 1.0 - feedback)) * 0.9375;

    // A 1 kHz burst of 20 ms (Hann window) at 0.5 s: well inside the band-pass, so each trip round
    // the loop scales it by the loop gain alone.
    const int frames = (int) rate;
    const int burstAt = 24000, burstLength = 960;
    WavAudio burst;
    burst.sampleRate = (int) rate;
    burst.channels.assign (2, std::vector<float> ((size_t) frames, 0.0f));
    for (int i = 0; i < burstLength; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (2.0 * PI * i / burstLength);
        burst.channels[0][(size_t) (burstAt + i)] = burst.channels[1][(size_t) (burstAt + i)] = (float) (0.5 * window * std::sin (2.0 * PI * 1000.0 * i / rate));
    }
    const auto burstPath = temporaryPath ("burst.wav");
    ASSERT_TRUE (writeFloatWav (burstPath, burst));

    const auto r = render ({ { { "ShiftMode", 1 } }, { { Frequency, 0.0f }, { Feedback, feedback }, { DelayTime, delay } } }, "wav:" + burstPath, rate,
                           1.0, 0.0);
    const auto& out = r.audio.channels[0];
    const auto latency = (size_t) r.run.getInt ("initial_delay.end");
    const auto energyAround = [&] (size_t begin) {
        double e = 0.0;
        for (size_t i = begin; i < begin + (size_t) burstLength + 200 && i < out.size(); ++i)
            e += (double) out[i] * out[i];
        return std::sqrt (e);
    };
    const auto start = (size_t) burstAt + latency - 100;
    const auto period = (size_t) std::lround (delay * rate);
    const auto direct = energyAround (start);
    const auto first = energyAround (start + period);
    const auto second = energyAround (start + 2 * period);
    EXPECT_GT (direct, 5.0);
    EXPECT_NEAR (first / direct, loopGain, 0.02 * loopGain);
    EXPECT_NEAR (second / first, loopGain, 0.02 * loopGain);
    // Nothing between the echoes.
    EXPECT_LT (energyAround (start + period / 2), 1.0e-3 * direct);

    const auto dry = render ({ { { "ShiftMode", 1 } }, { { Frequency, 0.0f }, { Feedback, 0.0f }, { DelayTime, delay } } }, "wav:" + burstPath, rate,
                             1.0, 0.0);
    const auto& silentTail = dry.audio.channels[0];
    double tail = 0.0;
    for (size_t i = start + (size_t) burstLength + 400; i < silentTail.size(); ++i)
        tail = std::max (tail, (double) std::abs (silentTail[i]));
    EXPECT_LT (tail, 1.0e-5);
}

TEST (EffectHost, FMSidebandsForEachInternalSourceAndTheSidechainSource)
{
    constexpr double rate = 48000.0;
    // 1 kHz shifted to 1400 Hz; the oscillators run at ratio x 400 Hz (FMRatio 1 step: ratio 2). A
    // small amount keeps the higher orders (1400 - 4 x 800 folds to 1800 Hz) far down.
    for (int source : { 0, 1, 2 })
    {
        const auto r = render ({ { { "FMSource", source } }, { { Frequency, 400.0f }, { FMAmount, 0.1f }, { FMRatio, 1.0f } } }, "sine:1000:-6");
        EXPECT_GT (toneLevelDb (r.left, 2200.0, rate), -50.0) << source;
        EXPECT_GT (toneLevelDb (r.left, 600.0, rate), -50.0) << source;
        EXPECT_LT (toneLevelDb (r.left, 1800.0, rate), toneLevelDb (r.left, 2200.0, rate) - 20.0) << source << ": no sideband at 400 Hz steps";
    }

    // The side-chain source: a 300 Hz side-chain puts sidebands 300 Hz either side; a silent one none.
    const EffectSetup sidechain { { { "FMSource", 6 } }, { { Frequency, 400.0f }, { FMAmount, 1.0f } } };
    const auto with = render (sidechain, "sine:1000:-6", rate, 1.0, 0.5, { "--sidechain", "sine:300:-12" });
    EXPECT_GT (toneLevelDb (with.left, 1700.0, rate), -50.0);
    EXPECT_GT (toneLevelDb (with.left, 1100.0, rate), -50.0);
    const auto without = render (sidechain, "sine:1000:-6", rate);
    EXPECT_LT (toneLevelDb (without.left, 1700.0, rate), -80.0);
    EXPECT_NEAR (toneLevelDb (without.left, 1400.0, rate), -6.02, 0.2);
}
