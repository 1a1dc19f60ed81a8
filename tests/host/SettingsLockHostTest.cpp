// Another process holds the machine-wide settings lock and never lets it go, as a frozen or debugged
// host, or one on a hung network home, does. Through the plug-in's VST2 entry, a load on a fresh
// profile returns and a close after an update check ends, both long before the lock is let go:
// before, the load never came back from the entry and the close waited as long as the lock was held.
#include "online/LocalHttpServer.h"
#include "online/OnlineTestFixtures.h"
#include "online/UpdateTestFixture.h"
#include "support/HeldFileLock.h"
#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

#include "frame/QXVFolderManager.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

namespace
{
// Far beyond the few seconds a run takes; a run still going then waits for the lock.
constexpr int RUN_TIMEOUT_MS = 45000;

juce::File settingsFile() { return QXVFolderManager::getAppFolder().getChildFile ("global.settings"); }
juce::File lockFile() { return settingsFile().getSiblingFile ("global.settings.lock"); }

// How often the log tells of the held lock after the given size.
int lockNoticesSince (juce::int64 logSize)
{
    const auto text = logTextSince (logSize);
    int count = 0;
    for (int at = text.indexOf ("Another process holds the settings lock"); at >= 0; at = text.indexOf (at + 1, "Another process holds the settings lock"))
        ++count;
    return count;
}
} // namespace

TEST (SettingsLockHost, AFreshLoadReturnsWhileAnotherProcessHoldsTheSettingsLock)
{
    settingsFile().deleteFile();
    ASSERT_TRUE (QXVFolderManager::getAppFolder().createDirectory());
    const auto logSize = logLength();
    HeldFileLock holder (lockFile());
    ASSERT_TRUE (holder.isHeld());

    const auto run = runHostOnPlugin ("param", { "--set", "0=0.5" }, RUN_TIMEOUT_MS);
    EXPECT_TRUE (holder.isStillHeld()) << "the host was done while the lock was still held";
    holder.release();

    ASSERT_FALSE (run.timedOut) << "the load waited for the lock";
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_NEAR (run.getDouble ("param.0.value"), 0.5, 1e-6);

    // The defaults were saved all the same, and the log told once.
    const auto saved = juce::XmlDocument::parse (settingsFile());
    ASSERT_NE (saved, nullptr);
    for (const auto* key : { "TOOLTIP_STATE", "FRAME_RATE_INDEX", "CRASH_LOG", "ENABLE_OPEN_GL", "LOG_LEVEL" })
        EXPECT_TRUE (saved->hasAttribute (key)) << key;
    EXPECT_EQ (lockNoticesSince (logSize), 1);
}

TEST (SettingsLockHost, ACloseAfterAnUpdateCheckEndsWhileAnotherProcessHoldsTheSettingsLock)
{
    // A first load without the lock stores the defaults, so the update check's save is the first
    // the next run makes.
    settingsFile().deleteFile();
    ASSERT_EQ (runHostOnPlugin ("info", {}, RUN_TIMEOUT_MS).exitCode, 0);

    LocalHttpServer server;
    server.setReply (LATEST_VERSION_PATH, { 200, R"({"version":"1.3.0","changelog":"notes"})" });
    setWebServiceBase (server.getBaseURL());
    HeldFileLock holder (lockFile());
    ASSERT_TRUE (holder.isHeld());

    // The check stores the version it heard of (a save that meets the lock) and the instance closes
    // while that save may still wait.
    const auto run = runHostOnPlugin ("open-close", { "--times", "1", "--blocks", "8", "--settle-ms", "1000" }, RUN_TIMEOUT_MS);
    EXPECT_TRUE (holder.isStillHeld()) << "the host was done while the lock was still held";
    holder.release();
    setWebServiceBase ({});

    ASSERT_FALSE (run.timedOut) << "the close waited for the lock";
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_GT (server.countRequestsTo (LATEST_VERSION_PATH), 0) << "the update check ran";
    EXPECT_LT (run.getDouble ("open_close.longest_close_ms"), RUN_TIMEOUT_MS / 2.0);
}
