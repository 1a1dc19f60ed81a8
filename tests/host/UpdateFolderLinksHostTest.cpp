// Links planted in the Updates folder, met by the update check that every load of the plug-in runs
// against a loopback service offering a newer version: wherever the link stands (the Updates folder,
// the version's folder, the installer's name), nothing where it points is removed or changed (a
// hidden file and the user's own file of the installer's name included), the link stays, and the log
// says a link was refused. A stop at close ends a long installer hash at once and keeps the file,
// and ends the cleaning of a huge version folder.
#include "online/UpdateHostFixture.h"
#include "support/SanitizerBuild.h"

#include "platform/QXVSha256.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orbitone::test;
using namespace orbitone::test::updatehost;

namespace
{
// The host renders a little and then waits at its gate until the test has seen the check end.
HostRun runGatedHost()
{
    return runHostOnPlugin ("render", { "--in", "silence", "--seconds", "0.1", "--out", "/dev/null", "--gate",
                                        gateFile().getFullPathName().toStdString() },
                            HOST_TIMEOUT_MILLISECONDS);
}

// How far the log says a stopped hash got: "stopped after N of M bytes".
std::pair<juce::int64, juce::int64> stoppedHashBytes (const juce::String& log, const juce::String& which)
{
    for (const auto& line : juce::StringArray::fromLines (log))
        if (line.contains (which) && line.contains ("stopped after "))
        {
            const auto numbers = line.fromFirstOccurrenceOf ("stopped after ", false, false);
            return { numbers.upToFirstOccurrenceOf (" of ", false, false).getLargeIntValue(),
                     numbers.fromFirstOccurrenceOf (" of ", false, false).upToFirstOccurrenceOf (" ", false, false).getLargeIntValue() };
        }
    return { -1, -1 };
}
} // namespace

TEST (UpdateFolderLinksThroughTheVst2Entry, TheCheckAtLoadRemovesNothingWhereALinkPoints)
{
    const std::string packageBytes = "package bytes";
    for (const auto place : { LinkAt::Updates, LinkAt::VersionFolder, LinkAt::InstallerName })
    {
        SCOPED_TRACE (nameOf (place));
        UpdateService service;
        // The reply names the hash of another package, so the user's file of that name does not match.
        service.offer (QXVSha256::hexOf (packageBytes.data(), packageBytes.size()).toStdString(), packageBytes);
        OutsideFolder outside;
        if (place == LinkAt::InstallerName)
            ASSERT_TRUE (versionFolder().createDirectory());
        ASSERT_TRUE (plantLink (place, outside));

        HostRun run;
        std::thread host ([&run] { run = runGatedHost(); });
        const bool concluded = waitForLog ("update check: version 9.9.9", (int) (30000 * SANITIZER_SLOWDOWN));
        const bool closed = openGate();
        host.join();
        ASSERT_EQ (run.exitCode, 0) << run.describe();
        EXPECT_TRUE (closed);
        EXPECT_TRUE (concluded) << "the check says how it ended:\n" << logTextSince (0);
        EXPECT_GE (service.server.countRequestsTo (LATEST_VERSION_PATH), 1);

        outside.expectUntouched (nameOf (place));
        EXPECT_TRUE (linkPlace (place).isSymbolicLink()) << "the link is left as it was";
        // The log says what happened: a link refused, not only that something could not be written.
        const auto log = logTextSince (0);
        EXPECT_TRUE (log.contains ("a link is in the way, not followed")) << log;
        if (place == LinkAt::InstallerName)
            EXPECT_TRUE (log.contains ("update check: version 9.9.9 offered for download")) << log;
        else
            EXPECT_TRUE (log.contains ("update check: version 9.9.9 not offered")) << log;
    }
}

// A 512 MiB installer in place and a reply whose hash it does not match: the check reads it for
// seconds, and then removes it. A close meanwhile ends the reading at its next chunk, as "unknown":
// the file stays.
TEST (UpdateFolderLinksThroughTheVst2Entry, ACloseDuringTheInstallerHashEndsItAndKeepsTheInstaller)
{
    UpdateService service;
    service.offer (std::string (64, '0'));
    ASSERT_TRUE (makeSparseInstaller (installerFile()));

    HostRun run;
    std::thread host ([&run] { run = runGatedHost(); });
    // The hash starts as soon as the reply is in; the close comes once the log says it runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds ((int) (30000 * SANITIZER_SLOWDOWN));
    while (service.server.countRequestsTo (LATEST_VERSION_PATH) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    const bool hashing = waitForLog ("checking installer", (int) (30000 * SANITIZER_SLOWDOWN));
    const bool closed = openGate();
    host.join();
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_TRUE (closed);
    EXPECT_TRUE (hashing) << logTextSince (0);
    std::cout << "[ measured ] effClose during the check's hash of a 512 MiB installer: " << run.get ("close.ms") << " ms" << std::endl;

    EXPECT_TRUE (installerFile().existsAsFile()) << "a stopped hash is no mismatch: the installer stays";
    EXPECT_EQ (installerFile().getSize(), SPARSE_INSTALLER_BYTES);
    const auto [hashed, size] = stoppedHashBytes (logTextSince (0), "installer");
    EXPECT_EQ (size, SPARSE_INSTALLER_BYTES) << logTextSince (0);
    EXPECT_GE (hashed, 0);
    EXPECT_LT (hashed, size) << "the stop ended the hash before its end";
    installerFile().getParentDirectory().deleteRecursively();
}

// 100,000 files left in the version's folder: the check's cleaning removes them one by one for
// seconds. A close meanwhile ends it at its next file, as it ends a hash: the close does not wait
// for the whole removal, the rest stays for the next check, and nothing is offered.
TEST (UpdateFolderLinksThroughTheVst2Entry, ACloseDuringTheCleaningOfAHugeVersionFolderEndsIt)
{
    constexpr int files = 100000;
    UpdateService service;
    service.offer ({});
    const auto folder = versionFolder().getFullPathName().toStdString();
    ASSERT_TRUE (versionFolder().createDirectory());
    for (int i = 0; i < files; ++i)
    {
        const auto path = folder + "/stale " + std::to_string (i);
        const int descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE (descriptor, 0) << path;
        ::close (descriptor);
    }
    const auto modified = [&folder] {
        struct stat info {};
        ::stat (folder.c_str(), &info);
        return std::make_pair (info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    };
    const auto filled = modified();

    HostRun run;
    std::thread host ([&run] { run = runGatedHost(); });
    // The first removal changes the folder's time; the close comes then.
    const bool removing = waitUntil ([&] { return modified() != filled; }, (int) (30000 * SANITIZER_SLOWDOWN));
    const bool closed = openGate();
    host.join();
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_TRUE (removing) << logTextSince (0);
    EXPECT_TRUE (closed);

    int left = 0;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
        left += entry.path().filename().string().rfind ("stale ", 0) == 0 ? 1 : 0;
    std::cout << "[ measured ] effClose during the cleaning of " << files << " files: " << run.get ("close.ms") << " ms, " << left
              << " files left" << std::endl;
    // The pool joins the job at close: files left mean the job itself ended the removal early.
    EXPECT_GT (left, 0) << "the close waited for the whole removal";
    const auto log = logTextSince (0);
    EXPECT_TRUE (log.contains ("update check: version 9.9.9 not offered: the cleaning of its folder")
                 && log.contains ("stopped at a close")) << log;
    EXPECT_FALSE (log.contains ("update check: version 9.9.9 offered")) << log;
    std::filesystem::remove_all (updatesFolder().getFullPathName().toStdString());
}
