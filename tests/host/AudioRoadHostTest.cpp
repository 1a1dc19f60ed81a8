// The audio road as a host sees it: latency reporting, processor-level oversampling, bypass and
// the fade-in after a state restore, driven through tools/vst2host.
#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

using orbitone::test::HostRun;
using orbitone::test::runHostOnPlugin;

namespace
{
// Test files live under the test's temporary home.
std::string temporaryPath (const juce::String& name)
{
    return orbitone::test::getTemporaryHome().getChildFile (name).getFullPathName().toStdString();
}

// A state chunk of a fresh instance with the processor-level oversampling order and the internal
// block size index set.
std::string chunkWithSettings (int order, int blockSizeIndex)
{
    // Saves a fresh instance's chunk through the host tool so that the edits below start from real
    // defaults.
    const auto plain = temporaryPath ("plain.chunk");
    const auto saved = runHostOnPlugin ("chunk-save", { "--state-out", plain });
    EXPECT_EQ (saved.exitCode, 0) << saved.describe();

    juce::MemoryBlock block;
    juce::File (plain).loadFileAsData (block);
    // The chunk is JUCE's binary XML form, so getXmlFromBinary recovers the document and
    // copyXmlToBinary writes it back after the edits.
    auto document = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    EXPECT_NE (document, nullptr);
    auto* settings = document->getChildByName ("App_State")->getChildByName ("Global_Properties");
    EXPECT_NE (settings, nullptr);
    settings->setAttribute ("OversamplingFactor", order);
    settings->setAttribute ("InternalBlockSize", blockSizeIndex);
    // All dry: the effect passes its input, late by its latency.
    auto* dryWet = document->getChildByName ("App_State")->getChildByName ("Parameters")->getChildByName ("QXVOrbitoneNode_Main_DryWet");
    EXPECT_NE (dryWet, nullptr);
    // Both the unmapped and the mapped value are zeroed, which puts the effect fully dry.
    dryWet->setAttribute ("unmapped_value", 0.0);
    dryWet->setAttribute ("mapped_value", 0.0);

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*document, edited);
    // The file name carries both settings, so chunks made with different settings do not overwrite
    // each other.
    const auto path = temporaryPath ("settings-" + juce::String (order) + "-" + juce::String (blockSizeIndex) + ".chunk");
    juce::File (path).replaceWithData (edited.getData(), edited.getSize());
    return path;
}

// Block-size index 5 for the tests that only vary the oversampling.
std::string chunkWithOversampling (int order) { return chunkWithSettings (order, 5); }

// The latency JUCE's oversampler of that order adds, rounded as the processor reports it.
int expectedLatency (int order)
{
    // Four channels, with order as the power of two: order 1 oversamples by 2 and order 2 by 4.
    // The filter latency can be fractional, so it is rounded.
    juce::dsp::Oversampling<float> oversampler (4, (size_t) order, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false, false);
    return (int) std::round (oversampler.getLatencyInSamples());
}

HostRun renderRestored (int order, std::vector<std::string> options)
{
    // Settles and waits 300 ms each. The audio is thrown away and only the reported figures are
    // checked.
    options.insert (options.end(), { "--state-in", chunkWithOversampling (order), "--settle-ms", "300", "--wait-ms", "300", "--out", "/dev/null" });
    return runHostOnPlugin ("render", options);
}
} // namespace

TEST (AudioRoadHost, OversamplingReportsItsLatencyAndDelaysAnImpulseExactlyThatMuch)
{
    for (const int order : { 0, 1, 2 })
    {
        // Without processor-level oversampling the effect oversamples 48 kHz by two itself, with
        // the same filters; with it the effect runs at 96 kHz or more and adds nothing.
        const int latency = expectedLatency (order == 0 ? 1 : order);
        const auto run = renderRestored (order, { "--in", "impulse:10000", "--frames", "20000" });
        ASSERT_EQ (run.exitCode, 0) << run.describe();

        // initial_delay.end is the latency the plug-in reports when the run ends.
        EXPECT_EQ (run.getInt ("initial_delay.end"), latency) << "order " << order;
        // The impulse at sample 10000 must come out exactly the latency later, on both channels.
        EXPECT_EQ (run.getInt ("out.ch0.peak_index"), 10000 + latency) << "order " << order;
        EXPECT_EQ (run.getInt ("out.ch1.peak_index"), 10000 + latency) << "order " << order;
        // For orders above 0, at least one latency change must have reached the host, and the last
        // one must carry the expected value.
        if (order > 0)
        {
            const auto reported = run.getAll ("am.io_changed.initial_delay");
            ASSERT_FALSE (reported.empty()) << "the host must hear of the new latency";
            EXPECT_EQ (reported.back(), std::to_string (latency));
        }
    }
}

TEST (AudioRoadHost, BypassDelaysTheMainInputByTheLatencyAndDropsTheSideChain)
{
    for (const bool monoMain : { false, true })
    {
        std::vector<std::string> options { "--bypass", "--in", "impulse:5000", "--sidechain", "noise", "--frames", "12000" };
        // A mono main input uses one input channel, yet both output channels must still carry the
        // impulse.
        if (monoMain)
            options.insert (options.end(), { "--speaker-in", "mono", "--channels-in", "1" });
        const auto run = renderRestored (1, options);
        ASSERT_EQ (run.exitCode, 0) << run.describe();

        const auto latency = run.getInt ("initial_delay.end");
        EXPECT_EQ (latency, expectedLatency (1));
        for (const char* channel : { "out.ch0", "out.ch1" })
        {
            const std::string key (channel);
            EXPECT_EQ (run.getInt (key + ".first_nonzero"), 5000 + latency) << key << (monoMain ? " mono" : " stereo");
            EXPECT_EQ (run.getInt (key + ".peak_index"), 5000 + latency) << key;
            // A peak of 0 dBFS means the full unit impulse arrived with no sidechain noise added.
            EXPECT_NEAR (run.getDouble (key + ".peak_dbfs"), 0.0, 1.0e-6) << key << ": exactly the impulse, nothing else";
        }
    }
}

TEST (AudioRoadHost, AfterARestoreTheOutputFadesInAfterExactlyTheLatency)
{
    // A constant input shows the fade's shape directly.
    orbitone::test::WavAudio constant;
    constant.sampleRate = 48000;
    // Two channels of 9600 samples at 48 kHz (0.2 s), each at a constant 0.5.
    constant.channels.assign (2, std::vector<float> (9600, 0.5f));
    const auto input = temporaryPath ("constant.wav");
    ASSERT_TRUE (orbitone::test::writeFloatWav (input, constant));

    const auto output = temporaryPath ("faded.wav");
    const auto run = runHostOnPlugin ("render", { "--state-in", chunkWithOversampling (1), "--settle-ms", "300", "--in", "wav:" + input,
                                                  "--frames", "9600", "--out", output });
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    const auto latency = (int) run.getInt ("initial_delay.end");
    ASSERT_GT (latency, 0);

    orbitone::test::WavAudio rendered;
    ASSERT_TRUE (orbitone::test::readWav (output, rendered));
    const auto& left = rendered.channels[0];
    // Every sample inside the latency must be exactly zero, not merely quiet.
    for (int i = 0; i < latency; ++i)
        ASSERT_EQ (left[(size_t) i], 0.0f) << "sample " << i << " lies inside the reported latency";

    // 0.04 s at 48 kHz: a linear ramp of 1920 samples after the latency, then the full level.
    const int fadeLength = 1920;
    // The ramp scales 0.5: at a quarter it gives 0.5 × 0.25 = 0.125, at half 0.25, and past its
    // end the full 0.5.
    EXPECT_NEAR (left[(size_t) (latency + fadeLength / 4)], 0.125f, 0.01f);
    EXPECT_NEAR (left[(size_t) (latency + fadeLength / 2)], 0.25f, 0.01f);
    EXPECT_NEAR (left[(size_t) (latency + fadeLength + 100)], 0.5f, 1.0e-3f);
}

TEST (AudioRoadHost, ReprepareAtThreeRatesAndAMidStreamChangeReportTheLatencyOffTheAudioThread)
{
    // Starts at order 1 with block index 3 and prepares at three rate and block pairs. It then
    // loads a state with order 2 and block index 1 while the stream is running.
    const auto run = runHostOnPlugin ("reprepare", { "--state-in", chunkWithSettings (1, 3), "--settle-ms", "300", "--prepare", "44100:512",
                                                     "--prepare", "96000:64", "--prepare", "48000:4096", "--state-mid",
                                                     chunkWithSettings (2, 1), "--log-calls" });
    ASSERT_EQ (run.exitCode, 0) << run.describe();

    for (const char* prefix : { "prepare.0", "prepare.1", "prepare.2" })
    {
        const std::string key (prefix);
        // The same order-1 latency is expected at all three rates and block sizes.
        EXPECT_EQ (run.getInt (key + ".initial_delay"), expectedLatency (1)) << key;
        EXPECT_EQ (run.getInt (key + ".impulse_at"), expectedLatency (1)) << key;
        EXPECT_GT (run.getDouble (key + ".peak"), 0.9) << key;
    }
    // The state loaded mid-stream switches the reported latency to that of order 2.
    EXPECT_EQ (run.getInt ("state_mid.initial_delay"), expectedLatency (2));
    EXPECT_EQ (run.getInt ("state_mid.impulse_at"), expectedLatency (2));
    EXPECT_GT (run.getDouble ("state_mid.peak"), 0.9);

    // Every latency change reached the host from the plug-in's message thread, and nothing but the
    // time queries came from inside a process call.
    const auto ioThreads = run.getAll ("am.io_changed.thread");
    ASSERT_FALSE (ioThreads.empty());
    EXPECT_EQ (run.getAll ("am.io_changed.initial_delay").back(), std::to_string (expectedLatency (2)));
    // The tool tags each thread, and every latency change must come from one tagged "other".
    for (const auto& thread : ioThreads)
        EXPECT_EQ (thread, "other");
    // Nothing was logged as called on the audio thread. If something was, the first such call is
    // printed.
    EXPECT_TRUE (run.getAll ("am.audio_thread.call").empty()) << "first: " << run.get ("am.audio_thread.call");
    // Read with a default of 0. The count of audio-thread time queries must be positive.
    EXPECT_GT (run.getInt ("am.thread.audio", 0), 0) << "the time queries of every block";
}
