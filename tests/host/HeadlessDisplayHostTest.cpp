// A host without a display, through the plug-in's VST2 entry: loading, playing, saving and closing never
// reach for an X server, and asking for the editor is refused cleanly. The host tool notes every attempt of
// its process to reach an X server, whether one answers or not.

#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

namespace
{
using orbitone::test::EnvironmentChanges;
using orbitone::test::HostRun;

// Puts the named file in this test process's temporary home, where the host writes its audio and
// state.
std::string temporaryFile (const std::string& name)
{
    return orbitone::test::getTemporaryHome().getChildFile (name).getFullPathName().toStdString();
}

// A display number no server listens on, by socket file or abstract name.
int unusedDisplayNumber()
{
    // /proc/net/unix lists the open Unix sockets, with abstract ones named after "@". It is read
    // once for all the numbers tried.
    const auto sockets = juce::File ("/proc/net/unix").loadFileAsString();
    for (int number = 4242;; ++number)
    {
        const juce::String path = "/tmp/.X11-unix/X" + juce::String (number);
        // A number is taken only if neither the socket file nor the abstract name exists. Matching
        // "@path" followed by a newline or a space keeps a socket named X42420 from ruling out
        // 4242.
        if (! juce::File (path).exists() && ! sockets.contains ("@" + path + "\n") && ! sockets.contains ("@" + path + " "))
            return number;
    }
}

// The session of a headless host: the editor asked for once, a tone played, the state saved.
HostRun playAndSave (const std::string& stateOut, const EnvironmentChanges& environment)
{
    // Parameter 8 set to 0.625 is the value the restore reads back later. --edit-open asks for the
    // editor once, and 60000 ms bounds the run.
    return orbitone::test::runHostOnPlugin ("render",
                                            { "--in", "sine:440:-6", "--seconds", "0.5", "--set", "8=0.625", "--edit-open", "--out",
                                              temporaryFile ("headless.wav"), "--state-out", stateOut },
                                            60000, environment);
}

void expectPlayedAndSaved (const HostRun& run)
{
    EXPECT_EQ (run.get ("result"), "ok");
    EXPECT_EQ (run.getInt ("out.nonfinite"), 0);
    EXPECT_GT (run.getDouble ("out.peak_dbfs"), -40.0) << "the tone came through";
    EXPECT_GT (run.getInt ("state_out.bytes"), 0);
}

void expectEditorRefused (const HostRun& run)
{
    // A result of 0 from both the size request and the open request is the refusal.
    EXPECT_EQ (run.getInt ("editor.rect_result"), 0);
    EXPECT_EQ (run.getInt ("editor.open_result"), 0);
}
} // namespace

TEST (HeadlessDisplayHost, WithoutADisplayNothingReachesForAnXServerAndTheEditorIsRefused)
{
    struct Case
    {
        const char* name;
        EnvironmentChanges environment;
    };
    // A host may have no display with the variable removed or with it set empty, and both must
    // behave alike.
    const Case cases[] = {
        { "DISPLAY unset", { { "DISPLAY", std::nullopt } } },
        { "DISPLAY empty", { { "DISPLAY", std::string() } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto saved = temporaryFile ("headless.chunk");

        const HostRun session = playAndSave (saved, c.environment);
        ASSERT_EQ (session.exitCode, 0) << session.describe();
        // This is counted apart from the whole-run total below, so an attempt made during loading
        // is told apart from one made later.
        EXPECT_EQ (session.getInt ("x.connect_attempts.after_load"), 0);
        expectEditorRefused (session);
        expectPlayedAndSaved (session);
        // On failure, prints each address the process tried.
        EXPECT_EQ (session.getInt ("x.connect_attempts"), 0) << ::testing::PrintToString (session.getAll ("x.connect_attempt"));

        // A fresh process reads the saved state, waits 300 ms and asks for the editor again, so
        // restoring and a second editor request are also checked without a display.
        const HostRun restore = orbitone::test::runHostOnPlugin ("chunk-load", { "--state-in", saved, "--settle-ms", "300", "--edit-open" },
                                                                 60000, c.environment);
        ASSERT_EQ (restore.exitCode, 0) << restore.describe();
        expectEditorRefused (restore);
        EXPECT_NEAR (restore.getDouble ("param.8.value"), 0.625, 1e-6) << "the saved state came back";
        EXPECT_EQ (restore.getInt ("x.connect_attempts"), 0) << ::testing::PrintToString (restore.getAll ("x.connect_attempt"));
    }
}

TEST (HeadlessDisplayHost, ADisplayWithNoServerFailsOnlyTheEditor)
{
    // A display is named but nothing listens on it: playing and saving must still succeed, and
    // only the editor fails.
    const int number = unusedDisplayNumber();
    const HostRun session = playAndSave (temporaryFile ("gone.chunk"), { { "DISPLAY", ":" + std::to_string (number) } });
    ASSERT_EQ (session.exitCode, 0) << session.describe();
    expectEditorRefused (session);
    expectPlayedAndSaved (session);

    // Only the display named is tried, never one of the toolkit's own choosing.
    const auto attempts = session.getAll ("x.connect_attempt");
    ASSERT_FALSE (attempts.empty()) << "the display named was tried";
    // Each attempt must point at display N alone: its socket file, its abstract socket, or TCP
    // port 6000 + N. For example, 4242 gives tcp:10242.
    for (const auto& address : attempts)
        EXPECT_TRUE (address == "unix:/tmp/.X11-unix/X" + std::to_string (number)
                     || address == "abstract:/tmp/.X11-unix/X" + std::to_string (number)
                     || address == "tcp:" + std::to_string (6000 + number))
            << address;
}

TEST (HeadlessDisplayHost, WithADisplayTheEditorOpensInTheHostsWindow)
{
    const char* display = std::getenv ("DISPLAY");
    // An empty value counts as no display, as in the headless cases above.
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    const HostRun session =
        orbitone::test::runHostOnPlugin ("render", { "--in", "sine:440:-6", "--seconds", "0.5", "--edit-open", "--host-window", "--out",
                                                     temporaryFile ("shown.wav"), "--state-out", temporaryFile ("shown.chunk") });
    ASSERT_EQ (session.exitCode, 0) << session.describe();
    // This is an ASSERT because the editor checks that follow mean nothing if the host never made
    // a window.
    ASSERT_EQ (session.getInt ("editor.host_window"), 1) << "the host could not open " << display;
    EXPECT_NE (session.getInt ("editor.rect_result"), 0);
    EXPECT_GT (session.getInt ("editor.width"), 0);
    EXPECT_GT (session.getInt ("editor.height"), 0);
    // With a server and a host window, the open request returns 1, unlike the refusals above.
    EXPECT_EQ (session.getInt ("editor.open_result"), 1);
    expectPlayedAndSaved (session);
}
