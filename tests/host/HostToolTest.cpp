// The host tool's own error handling: every failure gives a clear message and its own exit code,
// so integration tests can tell a broken plug-in from a broken invocation.

#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
using orbitone::test::HostRun;

// Puts the named file in this test process's temporary home.
std::string temporaryFile (const std::string& name)
{
    return orbitone::test::getTemporaryHome().getChildFile (name).getFullPathName().toStdString();
}

// A failure must give this exit code and contain this fragment in the tool's error text.
struct ErrorCase
{
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
};

TEST (HostTool, FailuresExitWithTheirCodeAndSayWhy)
{
    const auto plugin = orbitone::test::pluginPath();
    const auto notALibrary = temporaryFile ("not-a-plugin.so");
    // A text file with a .so name exists but cannot be loaded, so it fails at loading rather than
    // at finding.
    ASSERT_TRUE (orbitone::test::getTemporaryHome().getChildFile ("not-a-plugin.so").replaceWithText ("text"));
    const auto out = temporaryFile ("unused.wav");

    // The codes here are 2 when the plug-in cannot be found or loaded, 1 for a bad invocation, and
    // 5 when an input file cannot be read.
    const std::vector<ErrorCase> cases {
        { "missing file", { "info", "/nonexistent/Orbitone.so" }, 2, "not found" },
        { "not a library", { "info", notALibrary }, 2, "cannot load" },
        { "missing entry", { "info", plugin, "--entry", "NoSuchEntry" }, 2, "no entry point 'NoSuchEntry'" },
        { "unknown command", { "frobnicate", plugin }, 1, "unknown command" },
        { "no plug-in", { "info" }, 1, "missing command or plug-in" },
        { "render without output", { "render", plugin }, 1, "--out" },
        { "unknown option", { "info", plugin, "--loud" }, 1, "unknown option --loud" },
        { "bad parameter set", { "info", plugin, "--set", "three" }, 1, "bad --set" },
        { "bad signal", { "render", plugin, "--out", out, "--in", "square:3" }, 1, "unknown signal" },
        { "missing input WAV", { "render", plugin, "--out", out, "--in", "wav:/nonexistent.wav" }, 5, "cannot open WAV" },
        { "missing state file", { "chunk-load", plugin, "--state-in", "/nonexistent.chunk" }, 5, "cannot read state file" },
        { "parameter out of range", { "param", plugin, "--set", "100000=0.5" }, 1, "out of range" },
        { "drag point off the editor", { "param", plugin, "--edit-drag", "1.5,0.5" }, 1, "bad --edit-drag" },
        { "drag cut off by no state", { "param", plugin, "--edit-drag", "0.5,0.5", "--drag-interrupt", "state" }, 1, "--state-mid" },
        { "click point off the editor", { "param", plugin, "--edit-click", "0.5,-0.1" }, 1, "bad --edit-click" },
        { "chunk after clicks with no state", { "param", plugin, "--edit-click", "0.5,0.5", "--click-chunk-ms", "200" }, 1, "--state-mid" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // runHost takes the whole argument list, so a case can leave out the plug-in or place it
        // after an unknown command.
        const HostRun run = orbitone::test::runHost (c.args);

        EXPECT_EQ (run.exitCode, c.exitCode) << run.describe();
        // The expected message need only appear inside the reported error, not match it whole.
        EXPECT_NE (run.get ("error").find (c.message), std::string::npos) << run.get ("error");
        // stderr must carry the tool's error prefix as well, not just the error key on stdout.
        EXPECT_NE (run.errors.find ("vst2host: error:"), std::string::npos);
        EXPECT_NE (run.get ("result"), "ok");
    }

    // Two cases name this output file, and neither may create it: a render refused for its input
    // writes nothing.
    EXPECT_FALSE (orbitone::test::getTemporaryHome().getChildFile ("unused.wav").exists());
}

TEST (HostTool, PrintsKeyValueLinesAndRepeatsKeysInOrder)
{
    const HostRun run = orbitone::test::runHostOnPlugin ("info", { "--can-do", "first", "--can-do", "second", "--log-calls" });

    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_EQ (run.get ("load"), "ok");
    EXPECT_EQ (run.get ("result"), "ok");

    // Every line of stdout is key=value, so nothing a test looks for can hide in free text.
    size_t lineCount = 0;
    // Counts the newlines in raw stdout. Matching the number of parsed lines means the parser
    // dropped no line.
    for (char ch : run.output)
        lineCount += ch == '\n' ? 1 : 0;
    EXPECT_EQ (run.lines.size(), lineCount);

    EXPECT_TRUE (run.has ("can_do.first"));
    EXPECT_TRUE (run.has ("can_do.second"));
    const auto calls = run.getAll ("am.call");
    ASSERT_FALSE (calls.empty());
    // rfind at position 0 only tests a prefix: the first logged call must begin with "version,".
    EXPECT_EQ (calls.front().rfind ("version,", 0), 0u) << "the entry asks the host version first";
    // The tool's own count of version calls must equal the number of logged calls with that
    // prefix, so the log and the counter agree.
    EXPECT_EQ (run.getInt ("am.version"), (long long) std::count_if (calls.begin(), calls.end(), [] (const std::string& c)
                                                                     { return c.rfind ("version,", 0) == 0; }));
}

TEST (HostTool, WavFilesRoundTripBetweenTestsAndHost)
{
    orbitone::test::WavAudio audio;
    audio.sampleRate = 44100;
    // Every sample is zero or a signed power of two, exact in 32-bit float, so the read-back
    // channels can be compared with ==.
    audio.channels = { { 0.0f, 0.5f, -1.0f, 0.25f }, { 1.0f, -0.5f, 0.125f, -0.0625f } };
    const auto path = temporaryFile ("roundtrip.wav");
    ASSERT_TRUE (orbitone::test::writeFloatWav (path, audio));

    orbitone::test::WavAudio back;
    std::string error;
    ASSERT_TRUE (orbitone::test::readWav (path, back, &error)) << error;
    EXPECT_EQ (back.sampleRate, 44100);
    EXPECT_EQ (back.channels, audio.channels);

    // Reading a missing file must fail and fill in the error text.
    EXPECT_FALSE (orbitone::test::readWav (temporaryFile ("absent.wav"), back, &error));
    EXPECT_FALSE (error.empty());

    // The host takes the same file as a WAV input and writes exactly the length asked for.
    const auto out = temporaryFile ("rendered.wav");
    const HostRun run = orbitone::test::runHostOnPlugin ("render", { "--in", "wav:" + path, "--frames", "64", "--out", out });
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    ASSERT_TRUE (orbitone::test::readWav (out, back, &error)) << error;
    // Without --rate the host renders at 48000 Hz, whatever the input WAV's 44100.
    EXPECT_EQ (back.sampleRate, 48000);
    EXPECT_EQ (back.numFrames(), 64u);
    // The written file has as many channels as the plug-in reports outputs.
    EXPECT_EQ (back.numChannels(), run.getInt ("num_outputs"));
}
} // namespace
