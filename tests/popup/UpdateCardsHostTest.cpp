// The version cards' buttons clicked with the display's real pointer in the editor that
// tools/vst2host opens through the plug-in's VST2 entry, against a loopback service offering a
// newer version. "Download" removes nothing where a link planted in the Updates folder points;
// "Continue" checks a large installer without holding the host's message thread, and the close of
// the instance ends that check. (In this folder so that it has a display of its own to click on.)
#include "online/UpdateHostFixture.h"
#include "support/SanitizerBuild.h"

#include "platform/QXVSha256.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <iostream>
#include <thread>

using namespace orbitone::test;
using namespace orbitone::test::updatehost;

namespace
{
// Centres of a version card's second button ("Download", "Install") and of the confirmation's
// second button ("Continue"), as fractions of the editor's 746 x 431.
const std::string SECOND_BUTTON_OF_VERSION_CARD { "0.6408,0.8875" };
const std::string CONTINUE_BUTTON { "0.6113,0.8457" };

// No opener can be started: whatever the plug-in asks of the desktop, nothing is launched.
const EnvironmentChanges NO_DESKTOP { { "PATH", std::string ("/nonexistent") } };

int scaled (int milliseconds) { return (int) (milliseconds * SANITIZER_SLOWDOWN); }
} // namespace

TEST (UpdateCardsThroughTheVst2Entry, DownloadRemovesNothingWhereALinkPoints)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    const std::string packageBytes = "package bytes";
    const auto packageHash = QXVSha256::hexOf (packageBytes.data(), packageBytes.size()).toStdString();
    for (const auto place : { LinkAt::Updates, LinkAt::VersionFolder, LinkAt::InstallerName })
    {
        SCOPED_TRACE (nameOf (place));
        UpdateService service;
        service.offer (packageHash, packageBytes);
        OutsideFolder outside;

        HostRun run;
        std::thread host ([&run] {
            run = runHostOnPlugin ("param", { "--edit-click", SECOND_BUTTON_OF_VERSION_CARD, "--gate", gateFile().getFullPathName().toStdString() },
                                   HOST_TIMEOUT_MILLISECONDS, NO_DESKTOP);
        });
        // The check at load offers the download; the link is planted afterwards, as it may be at any
        // time before the user presses "Download".
        const bool offered = waitForLog ("update check: version 9.9.9 offered for download", scaled (30000))
                             || versionFolder().getChildFile ("Changelog.txt").existsAsFile();
        const bool planted = plantLink (place, outside);
        const bool clicked = openGate();
        const bool downloadEnded = waitForLog ("update download", scaled (30000));
        const bool closed = openGate();
        host.join();
        ASSERT_EQ (run.exitCode, 0) << run.describe();
        ASSERT_TRUE (offered && planted && clicked && closed);
        ASSERT_EQ (run.getInt ("editor.clicks.count"), 1);
        EXPECT_EQ (service.server.countRequestsTo (LATEST_VERSION_PATH), 2) << "\"Download\" asked the service again";
        EXPECT_TRUE (downloadEnded) << logTextSince (0);

        outside.expectUntouched (nameOf (place));
        const auto log = logTextSince (0);
        EXPECT_TRUE (log.contains ("a link is in the way, not followed")) << log;
        if (place == LinkAt::InstallerName)
        {
            // A link at the package's own name is replaced by the package, never followed.
            EXPECT_EQ (service.server.countRequestsTo (PACKAGE_PATH), 1);
            EXPECT_FALSE (installerFile().isSymbolicLink());
            EXPECT_EQ (installerFile().loadFileAsString().toStdString(), packageBytes);
        }
        else
        {
            EXPECT_EQ (service.server.countRequestsTo (PACKAGE_PATH), 0);
            EXPECT_TRUE (linkPlace (place).isSymbolicLink()) << "the link is left as it was";
        }
    }
}

// "Install", then "Continue" on a 512 MiB installer that changed since the check: the host loads a
// project (effSetChunk) 0.2 s after the click and closes the instance. The chunk is served while
// the installer is still being read, so the close finds the check running and ends it: the file,
// whose hash was never finished, stays. Before, the click read the whole file on the message thread
// (the chunk waited seconds for it), found it changed and removed it.
TEST (UpdateCardsThroughTheVst2Entry, ContinueLeavesTheMessageThreadFreeAndTheCloseStopsItsCheck)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    const auto state = getTemporaryHome().getChildFile ("project.chunk").getFullPathName().toStdString();
    const auto saved = runHostOnPlugin ("chunk-save", { "--set", "8=0.125", "--state-out", state });
    ASSERT_EQ (saved.exitCode, 0) << saved.describe();

    UpdateService service;
    service.offer (SPARSE_INSTALLER_SHA256);
    ASSERT_TRUE (makeSparseInstaller (installerFile()));

    HostRun run;
    std::thread host ([&] {
        run = runHostOnPlugin ("param",
                               { "--edit-click", SECOND_BUTTON_OF_VERSION_CARD, "--edit-click", CONTINUE_BUTTON, "--click-chunk-ms", "200",
                                 "--state-mid", state, "--gate", gateFile().getFullPathName().toStdString() },
                               HOST_TIMEOUT_MILLISECONDS, NO_DESKTOP);
    });
    // The check reads the whole installer before it offers it.
    const bool offered = waitForLog ("update check: version 9.9.9 offered, installer in place", scaled (60000));
    // Changed after the check: the hash on "Continue" would no longer match.
    const int descriptor = ::open (installerFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
    const bool changed = descriptor >= 0 && ::pwrite (descriptor, "x", 1, SPARSE_INSTALLER_BYTES - 1) == 1;
    if (descriptor >= 0)
        ::close (descriptor);
    const bool clicked = openGate() && openGate();
    // The close comes once "Continue" has begun its check: the host has loaded the project by then
    // (its gate before the close comes after the chunk), and the check reads for seconds.
    const bool checking = waitForLog ("against its sha256 before opening it", scaled (60000));
    const auto logAtClose = logTextSince (0);
    const bool closed = openGate (scaled (60000));
    host.join();
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    ASSERT_TRUE (changed && clicked && checking && closed) << logTextSince (0);
    ASSERT_FALSE (logAtClose.contains (" does not match its sha256") || logAtClose.contains ("changed while it was read before opening it"))
        << "the check ended before the close:\n" << logAtClose;
    ASSERT_EQ (run.getInt ("editor.clicks.count"), 2);
    std::cout << "[ measured ] effSetChunk 0.2 s after \"Continue\": " << run.get ("editor.clicks.set_chunk_ms") << " ms; effClose then: "
              << run.get ("close.ms") << " ms" << std::endl;
    EXPECT_TRUE (offered) << "the check offered the installer in place:\n" << logTextSince (0);
    EXPECT_NEAR (run.getDouble ("param.8.value"), saved.getDouble ("set.8"), 1.0e-4) << "the project's state was restored";

    const auto log = logTextSince (0);
    EXPECT_TRUE (log.contains ("checking installer")) << "\"Continue\" checked the installer:\n" << log;
    EXPECT_TRUE (installerFile().existsAsFile()) << "a check the close stopped is no mismatch: the installer stays";
    EXPECT_EQ (installerFile().getSize(), SPARSE_INSTALLER_BYTES);
    // The chunk came back while the check still ran: the close, after it, found the check running.
    EXPECT_TRUE (log.contains ("before opening it stopped after ")) << log;
    std::cout << "[ measured ] the check had read "
              << log.fromFirstOccurrenceOf ("before opening it stopped after ", false, false).upToFirstOccurrenceOf (";", false, false)
              << " at the close" << std::endl;
    installerFile().getParentDirectory().deleteRecursively();
}
