// Another process holds the machine-wide settings lock and never lets it go, as a frozen or debugged
// host, or one on a hung network home, does. Through the plug-in's VST2 entry, a load on a fresh
// profile waits for the lock once, a close after an update check ends the wait of the check's save,
// and a host that quits without closing the plug-in meanwhile still has that save written.
#include "online/LocalHttpServer.h"
#include "online/OnlineTestFixtures.h"
#include "online/UpdateTestFixture.h"
#include "support/HeldFileLock.h"
#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

#include "frame/QXVFolderManager.h"
#include "frame/QXVGlobalInfo.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

using namespace orbitone::test;

namespace
{
// Only a run that waits for the lock with no bound reaches it: what a run must do is checked by the
// events its log records.
constexpr int RUN_TIMEOUT_MS = 45000;

const juce::String WAIT_RAN_OUT = "Another process holds the settings lock";
const juce::String STOP_ENDED_WAIT = "A stop ended the wait for the settings lock";

juce::File settingsFile() { return QXVFolderManager::getAppFolder().getChildFile ("global.settings"); }
juce::File lockFile() { return settingsFile().getSiblingFile ("global.settings.lock"); }

int countOf (const juce::String& log, const juce::String& text)
{
    int count = 0;
    for (int at = log.indexOf (text); at >= 0; at = log.indexOf (at + 1, text))
        ++count;
    return count;
}

// How often any process opened a file since this watch began: a save opens the lock file once, and
// then tries the lock until it takes it, a stop or the bound ends its wait.
class OpenWatch
{
public:
    explicit OpenWatch (const juce::File& file) : mDescriptor (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        if (mDescriptor >= 0)
            mWatching = ::inotify_add_watch (mDescriptor, file.getFullPathName().toRawUTF8(), IN_OPEN) >= 0;
    }
    ~OpenWatch()
    {
        if (mDescriptor >= 0)
            ::close (mDescriptor);
    }

    bool isWatching() const noexcept { return mWatching; }

    int countOpens()
    {
        alignas (inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read (mDescriptor, buffer, sizeof (buffer))) > 0;)
            for (ssize_t at = 0; at < got; at += (ssize_t) sizeof (inotify_event) + reinterpret_cast<inotify_event*> (buffer + at)->len)
                mOpens += (reinterpret_cast<inotify_event*> (buffer + at)->mask & IN_OPEN) != 0 ? 1 : 0;
        return mOpens;
    }

    OpenWatch (const OpenWatch&) = delete;
    OpenWatch& operator= (const OpenWatch&) = delete;

private:
    int mDescriptor = -1;
    bool mWatching = false;
    int mOpens = 0;
};

// When the first log line holding the text was written, by the time the line itself carries.
std::optional<juce::Time> loggedAt (const juce::String& log, const juce::String& text)
{
    for (const auto& line : juce::StringArray::fromLines (log))
        if (line.contains (text) && line.startsWithChar ('['))
            return juce::Time::fromISO8601 (line.substring (1, line.indexOfChar (']')));
    return std::nullopt;
}
} // namespace

TEST (SettingsLockHost, AFreshLoadWaitsForTheLockOnceWhileAnotherProcessHoldsIt)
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
    const auto log = logTextSince (logSize);
    EXPECT_EQ (countOf (log, WAIT_RAN_OUT), 1);

    // The first default's save waits out the bound, and each later save tries once: the other defaults
    // are saved and the instance's log begun in far less than the two waits three of them would add.
    const auto waitRanOut = loggedAt (log, WAIT_RAN_OUT);
    const auto logBegun = loggedAt (log, "BEGIN LOG");
    ASSERT_TRUE (waitRanOut.has_value() && logBegun.has_value()) << log;
    EXPECT_LT ((*logBegun - *waitRanOut).inMilliseconds(), 2 * QXVGlobalInfo::LOCK_WAIT_MILLISECONDS) << "a later save waited for the lock too";
}

TEST (SettingsLockHost, ACloseAfterAnUpdateCheckEndsTheWaitOfItsSave)
{
    // A first load without the lock stores the defaults, so the update check's saves are the first
    // the next runs make.
    settingsFile().deleteFile();
    ASSERT_EQ (runHostOnPlugin ("info", {}, RUN_TIMEOUT_MS).exitCode, 0);

    LocalHttpServer server;
    setWebServiceBase (server.getBaseURL());
    HeldFileLock holder (lockFile());
    ASSERT_TRUE (holder.isHeld());

    // The check stores the version it heard of, a save that meets the lock: once that save has opened
    // the lock file, its wait for the lock has begun, and the host closes the instance (--gate). The
    // close ends the save's wait. A run on a machine so busy that the close came after the wait had
    // run out on its own shows nothing, and is made again (up to five times).
    const auto gate = getTemporaryHome().getChildFile ("settings-lock.gate");
    bool stopEndedTheWait = false;
    juce::String lastLog;
    for (int attempt = 1; attempt <= 5 && ! stopEndedTheWait; ++attempt)
    {
        SCOPED_TRACE (attempt);
        // A version not stored yet, so that storing it saves.
        const auto version = "1.3." + juce::String (attempt);
        server.setReply (LATEST_VERSION_PATH, { 200, R"({"version":")" + version.toStdString() + R"(","changelog":"notes"})" });
        const auto logSize = logLength();
        const auto requestsBefore = server.countRequestsTo (LATEST_VERSION_PATH);
        // The first load stored every default: the check's save is the first this run makes.
        OpenWatch opens (lockFile());
        ASSERT_TRUE (opens.isWatching());
        gate.deleteFile();
        HostRun run;
        std::thread host ([&run, &gate] {
            run = runHostOnPlugin ("open-close", { "--times", "1", "--blocks", "8", "--gate", gate.getFullPathName().toStdString() },
                                   RUN_TIMEOUT_MS);
        });
        const bool saving = waitUntil ([&] { return server.countRequestsTo (LATEST_VERSION_PATH) > requestsBefore && opens.countOpens() > 0; },
                                       RUN_TIMEOUT_MS);
        gate.create();
        host.join();
        gate.deleteFile();
        ASSERT_TRUE (saving) << "the check's save never began:\n" << logTextSince (logSize);
        ASSERT_EQ (run.getInt ("gate.timeouts"), 0) << "the host closed without the gate";
        ASSERT_TRUE (holder.isStillHeld()) << "the lock was let go during the run";
        ASSERT_FALSE (run.timedOut) << "the close waited for the lock";
        ASSERT_EQ (run.exitCode, 0) << run.describe();

        // Each note is written once a process. A wait that ran out before the close was asked for
        // leaves its note first, and the saves at the close then only try once and log the stop: the
        // close came too late to show anything. A wait that runs out after a stop is the fault.
        const auto log = logTextSince (logSize);
        const auto stopAt = log.indexOf (STOP_ENDED_WAIT);
        const auto ranOutAt = log.indexOf (WAIT_RAN_OUT);
        const bool closeCameLate = ranOutAt >= 0 && ranOutAt < stopAt;
        lastLog = log;
        stopEndedTheWait = server.countRequestsTo (LATEST_VERSION_PATH) > requestsBefore && stopAt >= 0 && ! closeCameLate;
        if (stopEndedTheWait)
        {
            EXPECT_LT (ranOutAt, 0) << "a save waited out the bound after the close:\n" << log;
            // Saved without the lock all the same.
            const auto saved = juce::XmlDocument::parse (settingsFile());
            ASSERT_NE (saved, nullptr);
            EXPECT_EQ (saved->getStringAttribute ("LAST_KNOWN_VERSION"), version);
        }
    }
    holder.release();
    setWebServiceBase ({});
    EXPECT_TRUE (stopEndedTheWait) << "no close ended the wait of the update check's save; the last run's log:\n" << lastLog;
}

// A host quits without closing the plug-in while the update check's save waits for a lock another
// process holds. The host exits without a crash, and the version that save stores is on disk: the
// exit waited for the save, which wrote without the lock once its bound had passed. (The check stores
// the last forced version first; what it goes on to store once the exit has begun is not waited for.)
TEST (SettingsLockHost, AHostThatQuitsWithoutClosingWhileASaveWaitsKeepsWhatItSaves)
{
    settingsFile().deleteFile();
    ASSERT_EQ (runHostOnPlugin ("info", {}, RUN_TIMEOUT_MS).exitCode, 0);

    LocalHttpServer server;
    setWebServiceBase (server.getBaseURL());
    server.setReply (LATEST_VERSION_PATH, { 200, R"({"version":"1.4.0","last_forced_update_version":"1.1.0","changelog":"notes"})" });
    HeldFileLock holder (lockFile());
    ASSERT_TRUE (holder.isHeld());
    OpenWatch opens (lockFile());
    ASSERT_TRUE (opens.isWatching());
    const auto gate = getTemporaryHome().getChildFile ("settings-quit.gate");
    gate.deleteFile();
    const auto logSize = logLength();

    // A host that never closes the plug-in leaves it allocated, which a leak check reports as the
    // process ends; any other sanitizer error (a save that outlived what it uses) still fails the run.
    HostRun run;
    std::thread host ([&run, &gate] {
        run = runHostOnPlugin ("open-close", { "--times", "1", "--blocks", "8", "--gate", gate.getFullPathName().toStdString(), "--exit-unclosed" },
                               RUN_TIMEOUT_MS, { { "ASAN_OPTIONS", "detect_leaks=0" } });
    });
    const bool saving = waitUntil ([&] { return server.countRequestsTo (LATEST_VERSION_PATH) > 0 && opens.countOpens() > 0; }, RUN_TIMEOUT_MS);
    gate.create();
    host.join();
    gate.deleteFile();
    setWebServiceBase ({});

    ASSERT_TRUE (saving) << "the check's save never began:\n" << logTextSince (logSize);
    ASSERT_FALSE (run.timedOut);
    EXPECT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_TRUE (holder.isStillHeld());
    const auto saved = juce::XmlDocument::parse (settingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("LAST_FORCED_VERSION"), "1.1.0") << logTextSince (logSize);
}
