/*
 * Tests the update package download and install flow against a local test server that serves a
 * version reply and a package. Each test builds a fixture, sets the server's replies, and then
 * runs a download job, clicks a card or submits a pool job. It then checks four things: the file
 * left at the package's name, the issue cards queued, how many requests reached the package path,
 * and what the desktop was asked to open. The server replies must be set before the job runs,
 * because the job reads the version reply first and only then fetches the package. The hostile
 * cases are links, pipes, wrong hashes, a full disk, bad replies and a stop during hashing; they
 * check that nothing is written, fetched or opened where it should not be.
 */
#include "UpdateTestFixture.h"
#include "online/QXVCheckForUpdateJob.h"
#include "online/QXVDownloadNewVersion.h"
#include "online/QXVDownloadUpdateJob.h"
#include "online/QXVForcedVersionDownloadNotification.h"
#include "online/QXVForcedVersionInstallerPopup.h"
#include "online/QXVInstallNewVersion.h"
#include "online/QXVInstallNewVersionConfirm.h"
#include "online/QXVInstallerLaunchJob.h"
#include "online/QXVIssues.h"
#include "frame/QXVSafeFileWriter.h"
#include "platform/QXVSha256.h"
#include "support/HostileFiles.h"
#include "frame/DiskTestHelpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbitone::test;

namespace
{
// A package of 100017 bytes (a 2-byte prefix, a 15-character text, then 100000 'p'), shared by
// every test that serves or hashes a real package.
const std::string PACKAGE_BYTES = std::string ("\x1f\x8b") + " package bytes " + std::string (100000, 'p');

// Builds the JSON body of a version reply. The "sha256" and "last_forced_update_version" keys are
// added only when their argument is non-empty, so a call with just a version and an address gives
// a reply with no hash to check against.
std::string replyFor (const std::string& version, const std::string& url, const std::string& sha256 = {}, const std::string& forced = {})
{
    auto reply = nlohmann::json { { "version", version }, { "changelog", "notes" }, { "download_url_linux", url } };
    if (! sha256.empty())
        reply["sha256"] = sha256;
    if (! forced.empty())
        reply["last_forced_update_version"] = forced;
    return reply.dump();
}

// The hex SHA-256 of PACKAGE_BYTES, which a reply advertises when the package should be taken as
// matching.
std::string packageHash() { return QXVSha256::hexOf (PACKAGE_BYTES.data(), PACKAGE_BYTES.size()).toStdString(); }

// Records the installer download announcements.
struct InstallerMessages : QXVMessageListener
{
    explicit InstallerMessages (QXVProcessorInterface* processor) : QXVMessageListener (processor)
    {
        listenToMessage ("INSTALLER_DOWNLOAD_STARTED");
        listenToMessage ("INSTALLER_DOWNLOAD_FINISHED");
        // Appends each announcement's identifier in arrival order, so tests can compare the exact
        // sequence of announcements and not just their presence.
        onMessage = [this] (const QXVMessage* message) { received.add (message->identifier); };
    }
    juce::StringArray received;
};

// Adds to UpdateFixture a recorder of desktop open requests and a listener for the installer
// announcements, both living as long as the fixture.
struct DownloadFixture : UpdateFixture
{
    DesktopActionsRecorder desktop;
    InstallerMessages messages { interface() };

    // The address the test server answers for the package: its base address with PACKAGE_PATH
    // appended.
    juce::String url() const { return server.getBaseURL() + juce::String (PACKAGE_PATH); }

    // Runs the download job on the calling thread, then pumps 20 rounds of messages, so the
    // announcements and the cards posted by the job arrive before the test asserts on them.
    void runDownload (const juce::String& cardVersion = "1.3.0", bool cardForced = false)
    {
        QXVDownloadUpdateJob job (interface(), cardVersion, cardForced);
        job.runJob();
        pumpMessages (20);
    }

    // The package's expected path for version "1.3.0", which is the default card version of
    // runDownload.
    juce::File installer() { return QXVCheckForUpdateJob::getInstallerFile ("1.3.0"); }

    // Shared checks for every failed download: no package at its name, the download card queued
    // once again, and neither an install card nor the forced waiting card. The finished
    // announcement must also be absent; a started announcement may still have been sent.
    void expectDownloadCardBackAndNoPackage()
    {
        EXPECT_FALSE (installer().exists());
        EXPECT_EQ (queued<QXVIssues::DownloadNewVersion>().size(), 1u);
        EXPECT_EQ (queued<QXVIssues::InstallNewVersion>().size(), 0u);
        EXPECT_EQ (queued<QXVIssues::ForcedVersionDownloadNotification>().size(), 0u);
        EXPECT_FALSE (messages.received.contains ("INSTALLER_DOWNLOAD_FINISHED"));
    }
};
} // namespace

TEST (InstallerDownload, ThePackageLandsInItsVersionFolderAndTheInstallCardIsQueued)
{
    DownloadFixture f;
    f.server.setReply (PACKAGE_PATH, { 200, PACKAGE_BYTES, 0, "application/gzip" });
    f.replyLatest (200, replyFor ("1.3.0", f.url().toStdString(), packageHash()));

    f.runDownload();

    // After a successful fetch the whole body is at the package's path, byte for byte.
    ASSERT_TRUE (f.installer().existsAsFile());
    juce::MemoryBlock bytes;
    f.installer().loadFileAsData (bytes);
    EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), PACKAGE_BYTES);
    // Exactly one entry in the version folder means the temporary file the download wrote was
    // renamed into place and not left beside it.
    EXPECT_EQ (f.installer().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left";
    EXPECT_EQ (f.messages.received, juce::StringArray ({ "INSTALLER_DOWNLOAD_STARTED", "INSTALLER_DOWNLOAD_FINISHED" }));

    // One install card is queued, pointing at the package file and carrying the version from the
    // reply.
    const auto cards = f.queued<QXVIssues::InstallNewVersion>();
    ASSERT_EQ (cards.size(), 1u);
    EXPECT_EQ (cards.front()->mInstallerFile, f.installer());
    EXPECT_EQ (cards.front()->mVersion, "1.3.0");

    // Already on disk and matching: not fetched again.
    f.messages.received.clear();
    // The second run finds a file whose hash matches the reply, so the server still counts one
    // package request. It announces only FINISHED, without STARTED.
    f.runDownload();
    EXPECT_EQ (f.server.countRequestsTo (PACKAGE_PATH), 1);
    EXPECT_EQ (f.messages.received, juce::StringArray ({ "INSTALLER_DOWNLOAD_FINISHED" }));
}

TEST (InstallerDownload, AForcedDownloadShowsTheWaitingCardUntilTheInstallCardReplacesIt)
{
    DownloadFixture f;
    f.server.setReply (PACKAGE_PATH, { 200, PACKAGE_BYTES, 300, "application/gzip" });
    // A forced reply: "last_forced_update_version" is set and no sha256 is given.
    f.replyLatest (200, replyFor ("1.3.0", f.url().toStdString(), {}, "1.2.5"));
    // The version is marked as ignored before the click, so the test can show that clicking
    // Download clears it.
    f.interface()->getGlobalInfo()->setSetting (QXVVersionHelpers::LAST_IGNORED_VERSION, "1.3.0");

    const auto card = std::make_shared<QXVIssues::DownloadNewVersion> (f.interface(), "1.3.0", true);
    f.issues()->addActionableIssue (card, true, true);
    // The click starts the download on its own; the test then only waits for the result.
    EXPECT_TRUE (click (*card, "Download"));
    f.issues()->popActionableIssue (card);
    // Choosing to download resets the ignored version to "0.0.0", and the forced waiting card is
    // shown while the download runs.
    EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_IGNORED_VERSION), "0.0.0");
    EXPECT_EQ (f.queued<QXVIssues::ForcedVersionDownloadNotification>().size(), 1u);

    // The download runs away from the test thread, so the test polls with the 10000 given to
    // waitUntil as its limit.
    ASSERT_TRUE (waitUntil ([&] { return ! f.queued<QXVIssues::InstallNewVersion>().empty(); }, 10000));
    const auto install = f.queued<QXVIssues::InstallNewVersion>().front();
    // The install card keeps the forced state, offers only "Install", and replaces the waiting
    // card.
    EXPECT_TRUE (install->mForced);
    EXPECT_EQ (install->getMessageToUser(), "Update required");
    EXPECT_EQ (buttonLabels (*install), (std::vector<juce::String> { "Install" }));
    EXPECT_EQ (f.queued<QXVIssues::ForcedVersionDownloadNotification>().size(), 0u);
}

TEST (InstallerDownload, FailedDownloadsLeaveNoFileAndBringTheDownloadCardBack)
{
    {
        // 404, retried once.
        DownloadFixture f;
        // No reply is set for PACKAGE_PATH here. The server counts two requests, and the waiting
        // card added just before must be gone afterwards.
        f.replyLatest (200, replyFor ("1.3.0", f.url().toStdString()));
        f.issues()->addActionableIssue (std::make_shared<QXVIssues::ForcedVersionDownloadNotification> (f.interface()), false, false);
        f.runDownload ("1.3.0", true);
        EXPECT_EQ (f.server.countRequestsTo (PACKAGE_PATH), 2);
        f.expectDownloadCardBackAndNoPackage();
        EXPECT_TRUE (f.messages.received.contains ("INSTALLER_DOWNLOAD_STARTED"));
        // The card's sub-message tells the user the download failed.
        EXPECT_EQ (f.queued<QXVIssues::DownloadNewVersion>().front()->getSubMessageToUser(), "The download failed. Please try again.");
    }
    {
        // The version request itself fails: the card comes back as it was.
        DownloadFixture f;
        // When the version request itself fails, no package request is made, so no announcement at
        // all is received.
        f.replyLatest (500, "");
        f.runDownload ("1.3.0", true);
        f.expectDownloadCardBackAndNoPackage();
        EXPECT_TRUE (f.queued<QXVIssues::DownloadNewVersion>().front()->mForced);
        EXPECT_EQ (f.queued<QXVIssues::DownloadNewVersion>().front()->getSubMessageToUser(),
                   "The update service could not be reached.");
        EXPECT_TRUE (f.messages.received.isEmpty());
    }
    {
        DownloadFixture f;
        // A 503 on the package brings back the download card and also queues a MaintenanceMode
        // card.
        f.server.setReply (PACKAGE_PATH, { 503, "down" });
        f.replyLatest (200, replyFor ("1.3.0", f.url().toStdString()));
        f.runDownload();
        f.expectDownloadCardBackAndNoPackage();
        EXPECT_EQ (f.queued<QXVIssues::MaintenanceMode>().size(), 1u);
    }
    {
        DownloadFixture f;
        // An address on a closed local port makes the connection fail, which queues a
        // ConnectionFailed card.
        const auto unreachable = "http://127.0.0.1:" + std::to_string (findClosedPort()) + PACKAGE_PATH;
        f.replyLatest (200, replyFor ("1.3.0", unreachable));
        f.runDownload();
        f.expectDownloadCardBackAndNoPackage();
        EXPECT_EQ (f.queued<QXVIssues::ConnectionFailed>().size(), 1u);
    }
    {
        DownloadFixture f;
        f.server.setReply (PACKAGE_PATH, { 200, PACKAGE_BYTES, 0, "application/gzip" });
        // The reply advertises a hash of 64 'a' characters, which differs from the package's hash.
        f.replyLatest (200, replyFor ("1.3.0", f.url().toStdString(), std::string (64, 'a')));
        f.runDownload();
        // A wrong hash is not retried: one request only, and no file of any kind, temporary or
        // final, stays in the version folder.
        EXPECT_EQ (f.server.countRequestsTo (PACKAGE_PATH), 1);
        f.expectDownloadCardBackAndNoPackage();
        EXPECT_EQ (f.installer().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 0);
    }
}

TEST (InstallerDownload, ThePackageIsFlushedBeforeItsRenameAndNoLinkLeadsItOutside)
{
    const auto outside = getTemporaryHome().getChildFile ("Outside");
    ASSERT_TRUE (outside.createDirectory());
    // The start-up update check may write on a pool thread meanwhile.
    std::mutex stepsLock;
    std::vector<std::pair<juce::String, juce::String>> steps;
    // The observer is told the name of each step the safe writer takes and the file or folder it
    // acts on. The test uses this to check the order of flushes and the rename.
    QXVSafeFileWriter::setStepObserver ([&] (const juce::String& step, const juce::String& name) {
        const std::lock_guard<std::mutex> lock (stepsLock);
        steps.emplace_back (step, name);
    });
    // Cleared however the test ends, before what the observer holds goes.
    struct ObserverReset
    {
        ~ObserverReset() { QXVSafeFileWriter::setStepObserver (nullptr); }
    } observerReset;
    {
        // A dangling link at the package's name: replaced by the package, never followed.
        DownloadFixture f;
        f.server.setReply (PACKAGE_PATH, { 200, PACKAGE_BYTES, 0, "application/gzip" });
        f.replyLatest (200, replyFor ("1.3.0", f.url().toStdString(), packageHash()));
        ASSERT_TRUE (f.installer().getParentDirectory().createDirectory());
        // The link points to a file in "Outside" that does not exist, so following it would create
        // a file there.
        ASSERT_EQ (::symlink (outside.getChildFile ("planted.tar.gz").getFullPathName().toRawUTF8(),
                              f.installer().getFullPathName().toRawUTF8()),
                   0);
        {
            const std::lock_guard<std::mutex> lock (stepsLock);
            // Clears any steps recorded before this download, such as those of the start-up check.
            steps.clear();
        }
        f.runDownload();

        // The link itself was replaced by a regular file holding the full package.
        EXPECT_FALSE (f.installer().isSymbolicLink());
        EXPECT_EQ (f.installer().getSize(), (juce::int64) PACKAGE_BYTES.size());
        EXPECT_EQ (f.queued<QXVIssues::InstallNewVersion>().size(), 1u);
        const auto name = f.installer().getFileName();
        std::vector<std::pair<juce::String, juce::String>> package;
        // From the package's own flush on (the link's removal before it flushes the folder too).
        const std::lock_guard<std::mutex> lock (stepsLock);
        // Keeps only steps whose name starts with the package's name; the temporary file's name
        // also starts with it. Collection begins at the first "sync file", which skips the earlier
        // steps for the link's removal.
        for (const auto& step : steps)
            if (step.second.startsWith (name) && (! package.empty() || step.first == "sync file"))
                package.push_back (step);
        // The order must be: flush the temporary file, rename it to the package's name, then flush
        // the folder. A rename before the flush could leave a package at its name whose bytes were
        // never written out.
        ASSERT_EQ (package.size(), 3u);
        EXPECT_EQ (package[0].first, "sync file");
        EXPECT_TRUE (package[0].second.endsWith (QXVRequestBase::TEMPORARY_FILE_SUFFIX)) << package[0].second;
        EXPECT_EQ (package[1], std::make_pair (juce::String ("rename"), name));
        EXPECT_EQ (package[2], std::make_pair (juce::String ("sync folder"), name));
    }
    {
        // The version's folder a link to a folder outside: nothing fetched into it.
        DownloadFixture f;
        f.server.setReply (PACKAGE_PATH, { 200, PACKAGE_BYTES, 0, "application/gzip" });
        f.replyLatest (200, replyFor ("1.3.0", f.url().toStdString()));
        // Here the version folder itself is a link to "Outside"; the download must refuse it and
        // not write through it.
        ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), f.installer().getParentDirectory().getFullPathName().toRawUTF8()), 0);
        f.runDownload();
        f.expectDownloadCardBackAndNoPackage();
    }
    // Covers both cases above: "Outside" must still be empty after them.
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing written where a link points";
    outside.deleteRecursively();
}

TEST (InstallerDownload, AFullDiskMidwayIsNamedOnTheCardAndLeavesNoPartialFile)
{
    DownloadFixture f;
    f.server.setReply (PACKAGE_PATH, { 200, PACKAGE_BYTES, 0, "application/gzip" });
    f.replyLatest (200, replyFor ("1.3.0", f.url().toStdString()));
    // Makes the safe writer's writes fail with ENOSPC. It is reset to 0 right after the run, so
    // later tests write normally.
    QXVSafeFileWriter::injectWriteError (ENOSPC);
    f.runDownload();
    QXVSafeFileWriter::injectWriteError (0);
    f.expectDownloadCardBackAndNoPackage();
    const auto cards = f.queued<QXVIssues::DownloadNewVersion>();
    ASSERT_EQ (cards.size(), 1u);
    // The out-of-space error reaches the card as its own message, not the generic failure text.
    EXPECT_EQ (cards.front()->getSubMessageToUser(), "Not enough free disk space to download.");
    // The partly written temporary file is removed on failure.
    EXPECT_EQ (f.installer().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 0) << "no temporary file left";
}

// A pipe at the package's name would block the hash's reader for ever, and a link to /dev/zero would
// feed it for ever: both give up at once, in the update check, the download and the install card.
TEST (InstallerDownload, APipeOrALinkToADeviceAtThePackagesNameIsNeverHashed)
{
    const auto package = QXVCheckForUpdateJob::getInstallerFile ("1.3.0");
    ASSERT_TRUE (package.getParentDirectory().createDirectory());
    // A regular file with the real package bytes, hashed as a timing baseline next to the hostile
    // file.
    const auto plain = package.getSiblingFile ("plain.tar.gz");
    ASSERT_TRUE (plain.replaceWithData (PACKAGE_BYTES.data(), PACKAGE_BYTES.size()));

    for (const auto kind : { HostileKind::Fifo, HostileKind::LinkToZero })
    {
        SCOPED_TRACE (nameOf (kind));
        package.deleteFile();
        // The hostile file (a FIFO, or a link to a device) is made at the package's own name.
        makeHostileFile (kind, package);
        // Where the reader could wait or read for ever, the child is stopped instead.
        const auto status = disk::runInChildProcess ([&] {
            ::alarm (20);
            const auto timeOf = [] (const std::function<void()>& work) {
                const auto start = juce::Time::getMillisecondCounterHiRes();
                work();
                return juce::Time::getMillisecondCounterHiRes() - start;
            };
            // Each duration is the minimum over three attempts, which lowers the effect of
            // scheduling noise.
            double usual = 1.0e9, hostile = 1.0e9;
            bool refused = true;
            for (int attempt = 0; attempt < 3; ++attempt)
            {
                // The plain file must hash to packageHash, which proves the reader itself works.
                usual = std::min (usual, timeOf ([&] { refused = refused && QXVCheckForUpdateJob::sha256Of (plain) == juce::String (packageHash()); }));
                hostile = std::min (hostile, timeOf ([&] {
                                        // For the hostile file, sha256Of must give no value and
                                        // checkExpectedHash must report Differs; refused records
                                        // whether both held in every attempt.
                                        refused = refused && ! QXVCheckForUpdateJob::sha256Of (package).has_value()
                                                  && QXVCheckForUpdateJob::checkExpectedHash (nullptr, package, packageHash())
                                                         == QXVCheckForUpdateJob::HashCheck::Differs;
                                    }));
            }
            // Exit code 1 means some check failed. Exit code 2 means the hostile file took more
            // than 500 ms longer than the plain one; for example, usual 3 ms and hostile 504 ms
            // gives 2. Otherwise the code is 0.
            return ! refused ? 1 : hostile > usual + 500.0 ? 2 : 0;
        });
        ASSERT_TRUE (WIFEXITED (status)) << "the hash waited on the pipe or read the device for ever";
        EXPECT_EQ (WEXITSTATUS (status), 0) << "1: not refused, 2: slower than a real package's hash by more than 0.5 s";
    }
    package.getParentDirectory().deleteRecursively();
}

TEST (InstallerDownload, HostileRepliesFetchNothingWriteNothingAndLaunchNothing)
{
    struct Case
    {
        const char* version;
        const char* url; // empty: the local package address
    };
    // The versions hold path parts, an absolute path, shell syntax, or an older version. The
    // addresses use other schemes or an unresolvable host. An empty address means the local
    // package, so the case tests only the version.
    const Case cases[] = {
        { "../../x", "" },  { "/tmp/x", "" },        { "1.3.0$(id)", "" },          { "1.2.0", "" },
        { "1.3.0", "ftp://127.0.0.1/x" }, { "1.3.0", "file:///etc/passwd" }, { "1.3.0", "http://example.invalid/x" }, { "1.3.0", "" },
    };
    for (const auto& c : cases)
    {
        DownloadFixture f;
        const auto url = juce::String (c.url).isEmpty() ? f.url() : juce::String (c.url);
        // The last case is found by address, since its body is replaced.
        const bool isTheLastCase = &c == &cases[std::size (cases) - 1];
        // The last case is the same reply with an address that is fine but no "sha256" key of the
        // right kind: refused as a whole.
        auto body = replyFor (c.version, url.toStdString());
        if (isTheLastCase)
            body = nlohmann::json { { "version", "1.3.0" }, { "changelog", "x" }, { "download_url_linux", url.toStdString() }, { "sha256", 42 } }.dump();
        f.replyLatest (200, body);
        f.server.setReply (PACKAGE_PATH, { 200, PACKAGE_BYTES, 0, "application/gzip" });

        f.runDownload();

        // Every case is refused before the package is fetched: no request, nothing opened, and no
        // "x" file at the root or app folders.
        EXPECT_EQ (f.server.countRequestsTo (PACKAGE_PATH), 0) << c.version << " " << c.url;
        EXPECT_TRUE (f.desktop.getRequests().empty());
        EXPECT_FALSE (QXVFolderManager::getRootFolder().getChildFile ("x").exists());
        EXPECT_FALSE (QXVFolderManager::getAppFolder().getChildFile ("x").exists());
        // The Updates folder stays empty, so no version folder was made from the reply's version.
        EXPECT_EQ (QXVFolderManager::getUpdatesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.version;
        EXPECT_EQ (f.queued<QXVIssues::DownloadNewVersion>().size(), 1u) << c.version << " " << c.url;
        // The card comes back with the card's version ("1.3.0" from runDownload), not the reply's.
        EXPECT_EQ (f.queued<QXVIssues::DownloadNewVersion>().front()->mVersion, "1.3.0");
    }
}

TEST (InstallerDownload, InstallCancelAndContinueOpenTheVerifiedPackageOnce)
{
    DownloadFixture f;
    ASSERT_TRUE (f.installer().getParentDirectory().createDirectory());
    // A small package file; no expected hash is given to the cards below, so the test does not
    // depend on a hash.
    ASSERT_TRUE (f.installer().replaceWithText ("package"));

    const auto install = std::make_shared<QXVIssues::InstallNewVersion> (f.interface(), f.installer(), "1.3.0", false);
    // "Install" does not open anything; it queues a confirm card with "Cancel" and "Continue".
    EXPECT_TRUE (click (*install, "Install"));
    auto confirms = f.queued<QXVIssues::InstallNewVersionConfirm>();
    ASSERT_EQ (confirms.size(), 1u);
    EXPECT_EQ (confirms.front()->getMessageToUser(), "DAW Restart Required");
    EXPECT_EQ (confirms.front()->getSubMessageToUser(), "Please quit your DAW once installation begins.");
    EXPECT_EQ (buttonLabels (*confirms.front()), (std::vector<juce::String> { "Cancel", "Continue" }));

    // "Cancel" puts the unforced install card back and opens nothing.
    EXPECT_TRUE (click (*confirms.front(), "Cancel"));
    ASSERT_EQ (f.queued<QXVIssues::InstallNewVersion>().size(), 1u);
    EXPECT_FALSE (f.queued<QXVIssues::InstallNewVersion>().front()->mForced);
    EXPECT_TRUE (f.desktop.getRequests().empty());

    // The same confirm card is then clicked "Continue". The opening happens on a pool job, so the
    // test waits for idle pools before checking.
    EXPECT_TRUE (click (*confirms.front(), "Continue"));
    f.waitForIdlePools();
    using Request = DesktopActionsRecorder::Request;
    // The package is opened exactly once, through the desktop's open-file action.
    EXPECT_EQ (f.desktop.getRequests(), (std::vector<Request> { { DesktopActionsRecorder::Action::OpenFile, f.installer().getFullPathName() } }));
    // After opening, an in-progress card with only "Dismiss" is queued.
    const auto progress = f.queued<QXVIssues::ForcedVersionInstallerPopup>();
    ASSERT_EQ (progress.size(), 1u);
    EXPECT_EQ (buttonLabels (*progress.front()), (std::vector<juce::String> { "Dismiss" }));

    // Forced: only Continue, and the in-progress card has no button.
    const auto forced = std::make_shared<QXVIssues::InstallNewVersionConfirm> (f.interface(), f.installer(), "1.3.0", true);
    EXPECT_EQ (buttonLabels (*forced), (std::vector<juce::String> { "Continue" }));
}

TEST (InstallerDownload, ContinueWithoutAUsablePackageOpensNothingAndBringsTheDownloadCardBack)
{
    struct Case
    {
        const char* name;
        std::function<juce::File (DownloadFixture&)> prepare;
        // False makes the recorder report that opening failed.
        bool desktopOpens;
        // The expected number of open requests: 0 when the file is refused before opening, 1 when
        // opening is tried.
        int launches;
        const char* cardSays;
    };
    const Case cases[] = {
        { "deleted", [] (DownloadFixture& f) { return f.installer(); }, true, 0, "is missing or damaged" },
        { "a folder", [] (DownloadFixture& f) { f.installer().createDirectory(); return f.installer(); }, true, 0, "is missing or damaged" },
        { "outside Updates", [] (DownloadFixture&) {
              // A file with content but outside the Updates folder, at the package's file name.
              auto outside = getTemporaryHome().getChildFile ("Orbitone v1.3.0.tar.gz");
              outside.replaceWithText ("package");
              return outside; }, true, 0, "is missing or damaged" },
        { "a link at its name", [] (DownloadFixture& f) {
              const auto users = getTemporaryHome().getChildFile ("users.tar.gz");
              users.replaceWithText ("the user's own file");
              f.installer().getParentDirectory().createDirectory();
              ::symlink (users.getFullPathName().toRawUTF8(), f.installer().getFullPathName().toRawUTF8());
              return f.installer(); }, true, 0, "is missing or damaged" },
        { "launch fails", [] (DownloadFixture& f) {
              f.installer().getParentDirectory().createDirectory();
              f.installer().replaceWithText ("package");
              // A plain package that is opened, but the desktop reports failure.
              return f.installer(); }, false, 1, "could not be opened" },
    };
    for (const auto& c : cases)
    {
        DownloadFixture f;
        f.desktop.setOpensFiles (c.desktopOpens);
        const auto file = c.prepare (f);
        const auto confirm = std::make_shared<QXVIssues::InstallNewVersionConfirm> (f.interface(), file, "1.3.0", false);

        EXPECT_TRUE (click (*confirm, "Continue")) << c.name;
        f.waitForIdlePools();
        // Only the "launch fails" case reaches the desktop; no case queues the in-progress card.
        EXPECT_EQ ((int) f.desktop.getRequests().size(), c.launches) << c.name;
        EXPECT_EQ (f.queued<QXVIssues::ForcedVersionInstallerPopup>().size(), 0u) << c.name;
        ASSERT_EQ (f.queued<QXVIssues::DownloadNewVersion>().size(), 1u) << c.name;
        // The card tells what happened, not only the log.
        EXPECT_TRUE (f.queued<QXVIssues::DownloadNewVersion>().front()->getSubMessageToUser().contains (c.cardSays))
            << c.name << ": " << f.queued<QXVIssues::DownloadNewVersion>().front()->getSubMessageToUser();
    }
    // The file the link pointed to is left unchanged.
    EXPECT_EQ (getTemporaryHome().getChildFile ("users.tar.gz").loadFileAsString(), "the user's own file");
}

// A stop (the close of the instance) during the hash of a 512 MiB installer ends it at its next
// chunk, whichever job reads it: the file, which did not match, stays, since nothing was learnt of
// it, and nothing is opened. "Continue" leaves the reading to a pool job: the click returns first.
TEST (InstallerDownload, AStopDuringALargeInstallersHashEndsItAndKeepsTheInstaller)
{
    // The installer is as large as the biggest download allowed; each case checks that it keeps
    // this size after the stop.
    constexpr juce::int64 size = QXVRequestBase::MAX_DOWNLOAD_BYTES;
    struct Case
    {
        const char* name;
        std::function<void (UpdateFixture&)> start;
        const char* what; // how the job names its reading in the log
    };
    // Queues a job on the thread pool with no further arguments, as the first two cases need.
    const auto submit = [] (UpdateFixture& f, std::shared_ptr<QXVThreadPoolJobBase> job)
    { f.interface()->getThreadPoolManagerInterface()->processJob (std::move (job), {}, {}); };
    const Case cases[] = {
        { "update check", [&] (UpdateFixture& f) { submit (f, std::make_shared<QXVCheckForUpdateJob> (f.interface())); }, "the check stopped" },
        { "download", [&] (UpdateFixture& f) { submit (f, std::make_shared<QXVDownloadUpdateJob> (f.interface(), "1.3.0", false)); },
          "the check stopped" },
        { "Continue",
          [] (UpdateFixture& f) {
              const auto installer = QXVCheckForUpdateJob::getInstallerFile ("1.3.0");
              // The confirm card is given the package's hash, so "Continue" must hash the
              // installer before opening it.
              auto confirm = std::make_shared<QXVIssues::InstallNewVersionConfirm> (f.interface(), installer, "1.3.0", false, packageHash());
              EXPECT_TRUE (click (*confirm, "Continue"));
              // A QXVInstallerLaunchJob is still queued or running when the click returns, so the
              // reading did not block the click.
              EXPECT_TRUE (f.interface()->getThreadPoolManagerInterface()->anyQueuedOrActiveJobsMatchingType<QXVInstallerLaunchJob>())
                  << "the click returned with the installer still to be read";
          },
          "the check before opening it stopped" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        UpdateFixture f;
        DesktopActionsRecorder desktop;
        // The reply advertises packageHash, which the sparse installer does not match.
        f.replyLatest (200, replyFor ("1.3.0", f.server.getBaseURL().toStdString() + PACKAGE_PATH, packageHash()));
        const auto installer = QXVCheckForUpdateJob::getInstallerFile ("1.3.0");
        ASSERT_TRUE (makeSparseInstaller (installer));
        const auto logStart = logLength();

        c.start (f);
        // Waits for the log to show that reading has begun. Resetting the processor then stops the
        // instance while the hash is in progress.
        ASSERT_TRUE (waitUntil ([logStart] { return logTextSince (logStart).contains ("checking installer"); }, 20000));
        f.processor.reset();

        // A stopped hash is not taken as a mismatch, so the installer is neither deleted nor
        // opened.
        EXPECT_EQ (installer.getSize(), size) << "a stopped hash is no mismatch: the installer stays";
        EXPECT_TRUE (desktop.getRequests().empty());
        const auto log = logTextSince (logStart);
        // Takes the rest of the log line after the case's phrase. For example, " after 8192 of
        // <size>" gives hashed 8192, and the number after " of " must equal size.
        const auto line = log.fromFirstOccurrenceOf (c.what, false, false).upToFirstOccurrenceOf ("\n", false, false);
        ASSERT_TRUE (line.startsWith (" after ")) << log;
        const auto hashed = line.fromFirstOccurrenceOf (" after ", false, false).getLargeIntValue();
        std::cout << "[ measured ] " << c.name << ": stopped after " << hashed << " of " << size << " bytes" << std::endl;
        EXPECT_EQ (line.fromFirstOccurrenceOf (" of ", false, false).getLargeIntValue(), size);
        // Stopped early: fewer bytes hashed than the file holds.
        EXPECT_LT (hashed, size) << "the stop ended the reading before its end";
        installer.getParentDirectory().deleteRecursively();
    }
}

// Only a package with content is taken as already downloaded or as downloaded: a pipe or an empty
// file at its name is replaced by the download, a folder there makes the download fail (it is
// attempted), and an empty package from the service is no package. No sha256 names any of them.
TEST (InstallerDownload, OnlyAPackageWithContentIsTakenAsTheInstaller)
{
    struct Case
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
        std::string served;
        bool installed;
    };
    const Case cases[] = {
        { "a FIFO at its name", [] (const juce::File& file) { return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; },
          PACKAGE_BYTES, true },
        { "an empty file at its name", [] (const juce::File& file) { return file.create().wasOk(); }, PACKAGE_BYTES, true },
        { "a folder at its name", [] (const juce::File& file) { return file.createDirectory().wasOk(); }, PACKAGE_BYTES, false },
        { "an empty package served", [] (const juce::File&) { return true; }, "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DownloadFixture f;
        f.server.setReply (PACKAGE_PATH, { 200, c.served, 0, "application/gzip" });
        f.replyLatest (200, replyFor ("1.3.0", f.url().toStdString()));
        ASSERT_TRUE (f.installer().getParentDirectory().createDirectory());
        ASSERT_TRUE (c.make (f.installer()));

        f.runDownload();

        // Every case fetches the package exactly once, so none is taken as already downloaded.
        EXPECT_EQ (f.server.countRequestsTo (PACKAGE_PATH), 1) << "the download is attempted";
        EXPECT_EQ (f.queued<QXVIssues::InstallNewVersion>().size(), c.installed ? 1u : 0u);
        EXPECT_EQ (f.queued<QXVIssues::DownloadNewVersion>().size(), c.installed ? 0u : 1u);
        if (c.installed)
            EXPECT_EQ (f.installer().getSize(), (juce::int64) PACKAGE_BYTES.size());
        // Clears the version folder, including whatever was made at the package's name, before the
        // next case.
        std::filesystem::remove_all (f.installer().getParentDirectory().getFullPathName().toStdString());
    }
}
