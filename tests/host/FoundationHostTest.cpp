// The plug-in as a host sees it: loaded through its VST2 entry by tools/vst2host.
#include "support/HostRunner.h"

#include <cmath>
#include <gtest/gtest.h>

using orbitone::test::runHostOnPlugin;

TEST (HostEntry, AnswersOnlyAHostThatGivesItsVersion)
{
    // With a host version of 0 the entry hands back no effect, so the tool prints "none". The same
    // command with 2400 must load, which ties the refusal to the version alone.
    const auto refused = runHostOnPlugin ("info", { "--host-version", "0" });
    EXPECT_EQ (refused.get ("effect"), "none") << refused.describe();

    const auto loaded = runHostOnPlugin ("info", { "--host-version", "2400" });
    ASSERT_EQ (loaded.exitCode, 0) << loaded.describe();
    EXPECT_EQ (loaded.get ("effect"), "ok");
    EXPECT_EQ (loaded.get ("magic"), "VstP");
}

TEST (HostEntry, ReportsTheProductsIdentity)
{
    const auto run = runHostOnPlugin ("info");
    ASSERT_EQ (run.exitCode, 0) << run.describe();

    // Values are compared as the text the tool prints. vendor_version 66048 is version_hex 0x10200
    // written in decimal, and a can_do of -1 refuses, here for every MIDI event kind.
    const std::pair<const char*, const char*> expected[] = {
        { "unique_id", "ORBT" },     { "version_hex", "0x10200" },   { "num_programs", "1" },
        { "num_params", "19" },      { "num_inputs", "4" },          { "num_outputs", "2" },
        { "flags", "0x231" },        { "effect_name", "Orbitone" }, { "product", "Orbitone" },
        { "vendor", "Corvexa" },     { "vendor_version", "66048" }, { "category_name", "effect" },
        { "initial_delay", "0" },    { "program.0.name", "None" },
        { "can_do.receiveVstEvents", "-1" }, { "can_do.receiveVstMidiEvent", "-1" },
        { "can_do.sendVstEvents", "-1" },    { "can_do.sendVstMidiEvent", "-1" },
    };
    // Each key is checked on its own and named on failure, so one wrong field does not hide the
    // rest.
    for (const auto& [key, value] : expected)
        EXPECT_EQ (run.get (key), value) << key;
}

TEST (HostEntry, KeepsItsSingleProgram)
{
    // Switching to program 3 and renaming must change nothing: the current program stays 0 and its
    // name stays "None".
    const auto run = runHostOnPlugin ("program", { "--program", "3", "--rename", "Renamed" });
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_EQ (run.get ("program.after"), "0");
    EXPECT_EQ (run.get ("program.name.after"), "None");
}

TEST (HostAudio, PassesTheMainInputAndNeverTheSideChain)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> options;
        bool expectLeft, expectRight;
    };
    const Case cases[] = {
        { "stereo main", { "--in", "sine:440", "--sidechain", "noise" }, true, true },
        { "mono main feeds both sides", { "--speaker-in", "mono", "--channels-in", "1", "--in", "sine:440", "--sidechain", "noise" }, true, true },
        { "side-chain alone", { "--in", "silence", "--sidechain", "noise" }, false, false },
        { "mono main, side-chain alone", { "--speaker-in", "mono", "--channels-in", "1", "--in", "silence", "--sidechain", "noise" }, false, false },
    };
    for (const auto& c : cases)
    {
        // All dry: the effect passes its input, late by its latency.
        auto options = c.options;
        // Options shared by every case follow the case's own. The audio goes to /dev/null, since
        // only the peaks and counts the tool prints are checked.
        options.insert (options.end(), { "--set", "2=0", "--seconds", "0.25", "--out", "/dev/null" });
        const auto run = runHostOnPlugin ("render", options);
        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.describe();
        // A -6 dBFS sine passes at its level; silence stays exactly silent.
        const double left = run.getDouble ("out.ch0.peak_dbfs"), right = run.getDouble ("out.ch1.peak_dbfs");
        // A channel of exact zeros peaks at 20·log10(0), negative infinity, so silence is tested
        // with isinf rather than a threshold. Side-chain noise leaking to either output would make
        // it finite.
        if (c.expectLeft)
            EXPECT_NEAR (left, -6.0, 0.01) << c.name;
        else
            EXPECT_TRUE (std::isinf (left) && left < 0) << c.name << ": left peak " << left;
        if (c.expectRight)
            EXPECT_NEAR (right, -6.0, 0.01) << c.name;
        else
            EXPECT_TRUE (std::isinf (right) && right < 0) << c.name << ": right peak " << right;
        EXPECT_EQ (run.getInt ("out.nonfinite"), 0) << c.name;
    }
}

TEST (HostAudio, ZeroSampleCallsAndOddBlockSizesAreHarmlessAtEveryRate)
{
    for (const char* rate : { "44100", "48000", "96000" })
    {
        const auto run = runHostOnPlugin ("render", { "--rate", rate, "--in", "impulse:100", "--sidechain", "noise", "--zero-calls", "3", "--block",
                                                      "4096", "--block-pattern", "1,31,512,4096,7,1000", "--frames", "20000", "--set", "2=0",
                                                      "--out", "/dev/null" });
        ASSERT_EQ (run.exitCode, 0) << rate << ": " << run.describe();
        // All dry: exactly the impulse, late by the effect's latency, nothing of the side-chain,
        // nothing lost at block edges.
        const auto latency = run.getInt ("initial_delay.end");
        // Comparing two booleans requires the latency to be zero at 96 kHz and nonzero at 44.1 and
        // 48 kHz.
        EXPECT_EQ (latency == 0, std::string (rate) == "96000") << rate << ": the effect oversamples below 88.2 kHz only";
        // The impulse at frame 100 must peak at 100 plus the latency on both channels, with
        // nothing earlier on channel 0.
        EXPECT_EQ (run.getInt ("out.ch0.peak_index"), 100 + latency) << rate;
        EXPECT_EQ (run.getInt ("out.ch1.peak_index"), 100 + latency) << rate;
        EXPECT_EQ (run.getInt ("out.ch0.first_nonzero"), 100 + latency) << rate;
        // Within 1e-6 of 0 dBFS, the unit impulse comes out at full scale, not scaled down.
        EXPECT_NEAR (run.getDouble ("out.ch0.peak_dbfs"), 0.0, 1.0e-6) << rate;
        // One sample of 1.0 in 20000 frames gives a mean square of 1/20000, so the RMS is
        // 10·log10(1/20000), about -43.01 dBFS. Any stray nonzero sample, such as side-chain
        // noise, would raise it.
        EXPECT_NEAR (run.getDouble ("out.rms_dbfs"), 10.0 * std::log10 (1.0 / 20000.0), 0.01) << rate;
        EXPECT_EQ (run.getInt ("out.nonfinite"), 0) << rate;
    }
}

TEST (HostLifecycle, LoadsProcessesAndUnloadsTwentyTimes)
{
    // The third argument is the timeout in milliseconds: 300000, five minutes, for twenty load,
    // process and unload cycles, where the calls above leave it out.
    const auto run = runHostOnPlugin ("soak", { "--times", "20" }, 300000);
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_EQ (run.get ("soak.completed"), "20");
}
