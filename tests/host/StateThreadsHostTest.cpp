// The state chunk from the host's own threads: a restore is complete when the host's call returns,
// and saves taken while other threads change the state are whole states.

#include "support/HostRunner.h"
#include "support/SanitizerBuild.h"
#include "support/TestEnvironment.h"

#include "processor/QXVPluginStateChunk.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
using orbitone::test::HostRun;

std::string temporaryFile (const std::string& name)
{
    return orbitone::test::getTemporaryHome().getChildFile (name).getFullPathName().toStdString();
}

std::unique_ptr<juce::XmlElement> documentAt (const std::string& path)
{
    juce::MemoryBlock block;
    juce::File (path).loadFileAsData (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

void writeDocument (const juce::XmlElement& document, const std::string& path)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);
    ASSERT_TRUE (juce::File (path).replaceWithData (block.getData(), block.getSize()));
}

juce::XmlElement* effectNodeOf (juce::XmlElement& document)
{
    return document.getChildByName ("App_State")->getChildByName ("Node_Properties")->getChildByName ("QXVOrbitoneNode_Main");
}

juce::XmlElement* parameterOf (juce::XmlElement& document, const juce::String& name)
{
    return document.getChildByName ("App_State")->getChildByName ("Parameters")->getChildByName ("QXVOrbitoneNode_Main_" + name);
}
} // namespace

// Every host call arrives off the plug-in's message thread. When effSetChunk returns, the values
// and texts are the restored ones, and what the host sets then is not undone by the restore later.
TEST (StateThreadsHost, ARestoreIsCompleteWhenTheHostsCallReturns)
{
    const auto saved = temporaryFile ("plain.chunk"), notes = temporaryFile ("notes.chunk");
    ASSERT_EQ (orbitone::test::runHostOnPlugin ("chunk-save", { "--state-out", saved }).exitCode, 0);
    auto document = documentAt (saved);
    ASSERT_NE (document, nullptr);
    // The shift frequency as a note, 55 semitones up; the input gain at a value of its own.
    effectNodeOf (*document)->setAttribute ("FrequencyCurrentMapping", 1);
    parameterOf (*document, "Frequency")->setAttribute ("mapped_value", 55);
    parameterOf (*document, "Frequency")->removeAttribute ("unmapped_value");
    parameterOf (*document, "InputGain")->setAttribute ("mapped_value", -6);
    parameterOf (*document, "InputGain")->removeAttribute ("unmapped_value");
    writeDocument (*document, notes);

    const HostRun run = orbitone::test::runHostOnPlugin ("chunk-load", { "--state-in", notes, "--set", "0=0.9", "--wait-ms", "800" });
    ASSERT_EQ (run.exitCode, 0) << run.describe();

    EXPECT_NEAR (run.getDouble ("state_in.param.8.value"), (55.0 + 109.0) / 218.0, 1e-5) << "the restored frequency, read at once";
    const auto frequencyText = run.get ("state_in.param.8.display");
    EXPECT_EQ (frequencyText.find ("Hz"), std::string::npos) << "the restored mapping is notes, not hertz: " << frequencyText;
    EXPECT_NEAR (run.getDouble ("state_in.param.0.value"), 54.0 / 72.0, 1e-5) << "-6 dB on -60..12 dB";

    EXPECT_NEAR (run.getDouble ("set.0"), 0.9, 1e-6);
    EXPECT_NEAR (run.getDouble ("param.0.value"), 0.9, 1e-6) << "the value the host set after the restore stands";
    EXPECT_NEAR (run.getDouble ("param.8.value"), (55.0 + 109.0) / 218.0, 1e-5);
}

// The plug-in's message thread is held past effSetChunk's wait: the host's answer to the latency the
// plug-in reports from that thread waits until the host is done (as a host whose answer takes a lock
// its own thread holds). While the call still waits, a second host thread changes parameters: one by
// automation that stops (three sets), one by a single set, one through effString2Parameter; then it
// saves. After the call has returned with the restore pending, the host sets one more. When the
// restore lands (the latency it changes is reported from the plug-in's message thread), each change
// the host made after the chunk arrived stands, every other value is the chunk's, and the state saved
// inside the wait is the one that stands.
TEST (StateThreadsHost, WhatTheHostSetsDuringOrAfterARestoresWaitStandsWhenItLands)
{
    const auto saved = temporaryFile ("all-at-0.42.chunk"), restored = temporaryFile ("all-at-0.42-oversampled.chunk");
    const auto meanwhile = temporaryFile ("saved-inside-the-wait.chunk"), landed = temporaryFile ("saved-once-landed.chunk");
    std::vector<std::string> everyParameter;
    for (int index = 0; index < 19; ++index)
        everyParameter.insert (everyParameter.end(), { "--set", std::to_string (index) + "=0.42" });
    everyParameter.insert (everyParameter.end(), { "--state-out", saved });
    ASSERT_EQ (orbitone::test::runHostOnPlugin ("chunk-save", everyParameter).exitCode, 0);

    // Another oversampling changes the latency, which the plug-in reports once the restore has landed.
    // Bytes after the text make a size no state of the plug-in's own has: the second host thread knows
    // the pending chunk by its size before it reads an answer.
    auto document = documentAt (saved);
    ASSERT_NE (document, nullptr);
    document->getChildByName ("App_State")->getChildByName ("Global_Properties")->setAttribute ("OversamplingFactor", 2);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*document, block);
    block.append (std::string (4096, '\0').data(), 4096);
    ASSERT_TRUE (juce::File (restored).replaceWithData (block.getData(), block.getSize()));

    const HostRun run = orbitone::test::runHostOnPlugin (
        "chunk-load", { "--state-in", restored, "--hold-message-thread", "--set-during-wait", "3=0.2", "--set-during-wait", "3=0.3",
                        "--set-during-wait", "3=0.35", "--set-during-wait", "8=0.123", "--string2param-during-wait", "0", "-6",
                        "--state-during-wait", meanwhile, "--set", "7=0.77", "--await-latency-report", "--state-out", landed });
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    ASSERT_EQ (run.getInt ("hold.held"), 1) << "the plug-in's message thread was held";
    ASSERT_EQ (run.getInt ("during_wait.pending_seen"), 1) << "the second host thread saw the chunk pending";
    ASSERT_EQ (run.getInt ("during_wait.inside"), 1) << "its changes and its save were made while effSetChunk waited";
    EXPECT_GE (run.getDouble ("state_in.ms"), (double) QXVPluginStateChunk::RESTORE_WAIT_MILLISECONDS - 50.0) << "the restore outlived the wait";
    ASSERT_EQ (run.getInt ("hold.reported_again"), 1) << "the restore landed";
    EXPECT_NEAR (run.getDouble ("during_wait.set.0"), 54.0 / 72.0, 1e-5) << "-6 dB on -60..12 dB";

    // What stands: the host's last word on each parameter it changed, the chunk's on every other.
    const std::map<int, double> changed { { 0, 54.0 / 72.0 }, { 3, 0.35 }, { 8, 0.123 }, { 7, 0.77 } };
    const auto expected = [&changed] (int index) { return changed.count (index) != 0 ? changed.at (index) : 0.42; };
    for (int index = 0; index < 19; ++index)
        EXPECT_NEAR (run.getDouble ("param." + std::to_string (index) + ".value"), expected (index), 1e-5) << "parameter " << index;

    // Saved inside the wait: the state the restore leaves, with the changes made so far (not yet the
    // set made after the wait). Saved once landed: the same, with that set.
    const auto inside = documentAt (meanwhile), once = documentAt (landed);
    ASSERT_NE (inside, nullptr);
    ASSERT_NE (once, nullptr);
    const auto unmappedValues = [] (juce::XmlElement& chunk) {
        std::vector<double> values;
        for (auto* entry : chunk.getChildByName ("App_State")->getChildByName ("Parameters")->getChildIterator())
            values.push_back (entry->getDoubleAttribute ("unmapped_value", -1.0));
        return values;
    };
    const auto insideValues = unmappedValues (*inside), onceValues = unmappedValues (*once);
    ASSERT_EQ (insideValues.size(), 19u);
    ASSERT_EQ (onceValues.size(), 19u);
    for (int index = 0; index < 19; ++index)
    {
        EXPECT_NEAR (insideValues[(size_t) index], index == 7 ? 0.42 : expected (index), 1e-5) << "saved inside the wait: parameter " << index;
        EXPECT_NEAR (onceValues[(size_t) index], expected (index), 1e-5) << "saved once landed: parameter " << index;
    }
    for (auto* chunk : { inside.get(), once.get() })
        EXPECT_EQ (chunk->getChildByName ("App_State")->getChildByName ("Global_Properties")->getIntAttribute ("OversamplingFactor"), 2);
}

// A worker thread saves while another thread sets every parameter and a third restores two
// states that differ in their node properties: every saved chunk holds, for each parameter, a
// normalised and a mapped value from one and the same change.
TEST (StateThreadsHost, ChunksSavedWhileOtherThreadsChangeTheStateAreWhole)
{
    const auto first = temporaryFile ("first.chunk"), second = temporaryFile ("second.chunk");
    ASSERT_EQ (orbitone::test::runHostOnPlugin ("chunk-save", { "--set", "8=0.3", "--set", "15=0.6", "--state-out", first }).exitCode, 0);
    auto document = documentAt (first);
    ASSERT_NE (document, nullptr);
    effectNodeOf (*document)->setAttribute ("ShiftMode", 2);
    effectNodeOf (*document)->setAttribute ("FMSource", 6);
    effectNodeOf (*document)->setAttribute ("OutputLimiterMode", 1);
    writeDocument (*document, second);

#if defined(ORBITONE_TSAN_BUILD) || defined(ORBITONE_ASAN_BUILD)
    // The sanitizer passes look at every access: fewer, still thousands. The optimised pass counts
    // the conflicts over the full hundred thousand.
    const int chunks = 10000;
#else
    const int chunks = 100000;
#endif
    const HostRun run = orbitone::test::runHostOnPlugin (
        "chunk-stress", { "--state-in", first, "--state-mid", second, "--chunks", std::to_string (chunks) }, 600000);
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_EQ (run.getInt ("chunk_stress.chunks"), chunks);
    EXPECT_EQ (run.getInt ("chunk_stress.chunks_without_pairs"), 0);
    EXPECT_EQ (run.getInt ("chunk_stress.pairs_checked"), 19LL * chunks);
    EXPECT_GT (run.getInt ("chunk_stress.restores"), 10);
    EXPECT_GT (run.getInt ("chunk_stress.sets"), 1000);
    EXPECT_EQ (run.getInt ("chunk_stress.conflicts"), 0) << run.get ("chunk_stress.conflict");
}
