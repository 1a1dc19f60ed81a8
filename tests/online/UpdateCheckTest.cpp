/*
 * Drives the update check job against latest-version replies served by the fixture's local server,
 * and checks what the job leaves behind: the stored version settings, the changelog file, the card
 * queued with the issue manager and the contents of the updates folder. Each test builds a fresh
 * UpdateFixture, sets the reply, runs a single QXVCheckForUpdateJob to completion with runCheck,
 * and then inspects the result. The later tests look at the installer file in a version folder:
 * which kinds of file at its name are offered in place, which are removed, what a read-only folder
 * changes, and what happens when the file changes while its sha256 is being read.
 */
#include "IssueTestProcessor.h"
#include "UpdateTestFixture.h"
#include "online/QXVCheckForUpdateJob.h"
#include "online/QXVDiskPermissionsFailed.h"
#include "online/QXVDownloadNewVersion.h"
#include "online/QXVInstallNewVersion.h"
#include "online/QXVRequestManagerInterface.h"
#include "platform/QXVSha256.h"
#include "support/UnprivilegedChild.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>

using namespace orbitone::test;

namespace
{
// Builds a reply with a Linux download URL. The forced version and sha256 are added only when
// given, so an empty argument means the key is absent from the reply, not present with an empty
// value.
std::string latestReply (const std::string& version, const std::string& changelog, const std::string& forced = {},
                         const std::string& sha256 = {})
{
    auto reply = nlohmann::json { { "version", version }, { "changelog", changelog }, { "download_url_linux", "https://example.invalid/x.tar.gz" } };
    if (! forced.empty())
        reply["last_forced_update_version"] = forced;
    if (! sha256.empty())
        reply["sha256"] = sha256;
    return reply.dump();
}

// The exact bytes a matching installer must hold; packageHash is their sha256 as hex, for replies
// that check the installer.
const std::string PACKAGE = "package bytes";
std::string packageHash() { return QXVSha256::hexOf (PACKAGE.data(), PACKAGE.size()).toStdString(); }

juce::String fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString();
}

// runJob is called directly on the calling thread, so the job has finished and its effects are in
// place when runCheck returns.
void runCheck (UpdateFixture& f)
{
    QXVCheckForUpdateJob job (f.interface());
    job.runJob();
}
} // namespace

TEST (UpdateCheck, ANewerVersionStoresTheSettingsWritesTheChangelogAndQueuesTheDownloadCard)
{
    UpdateFixture f;
    // A forced version stored earlier is reset to 0.0.0 when the reply names none.
    f.interface()->getGlobalInfo()->setSetting (QXVVersionHelpers::LAST_FORCED_VERSION, "1.0.0");
    // Mixes \n, \r\n and a lone \r to check that every kind of line ending is rewritten.
    f.replyLatest (200, latestReply ("1.3.0", "Line one\nLine two\r\nLine three\r\u00e9nd"));
    IssueMessageRecorder messages (f.interface());

    runCheck (f);

    EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_KNOWN_VERSION), "1.3.0");
    EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_FORCED_VERSION), "0.0.0");
    const auto changelog = QXVFolderManager::getUpdateChangelog ("1.3.0");
    // Every line ending becomes \r\n, including the lone \r.
    EXPECT_EQ (fileBytes (changelog), juce::String::fromUTF8 ("Line one\r\nLine two\r\nLine three\r\n\u00e9nd"));
    // 36 bytes: "Line one\r\n" (10) + "Line two\r\n" (10) + "Line three\r\n" (12) + "énd" (4, as é
    // takes two bytes in UTF-8).
    EXPECT_EQ (changelog.getSize(), 36);

    const auto cards = f.queued<QXVIssues::DownloadNewVersion>();
    ASSERT_EQ (cards.size(), 1u);
    const auto& card = *cards.front();
    EXPECT_EQ (card.getMessageToUser(), "New update available");
    EXPECT_EQ (card.getSubMessageToUser(), "Version 1.3.0 is ready to download.");
    EXPECT_EQ (card.getPromptToUser(), "What would you like to do?");
    EXPECT_EQ (buttonLabels (card), (std::vector<juce::String> { "Ignore", "Download" }));
    EXPECT_FALSE (card.isUnskippable());
    EXPECT_TRUE (card.hasChangelog());
    EXPECT_TRUE (card.shouldShowOnEditorConstruction());
    // Newly heard of: the popup is asked for.
    EXPECT_NE (std::find (messages.received.begin(), messages.received.end(), "show"), messages.received.end());
    EXPECT_EQ (f.versionRequestsMade(), 1);
    // The running version, 1.2.0, is sent as product_version. The other tests compare reply
    // versions against it.
    EXPECT_EQ (f.server.getRequests().back().query.find ("product_version")->second, "1.2.0");
}

TEST (UpdateCheck, OnlyARealNewerVersionQueuesACard)
{
    struct Case
    {
        const char* version;
        bool queued;
        const char* storedAsKnown;
    };
    // The reply's version is stored as known whatever it is. A card and a version folder appear
    // only for a strictly newer version of three numeric parts. 1.10.0 counts as newer than 1.2.0
    // because the parts are compared as numbers (10 > 2). "1.3" and "1.3.0-beta" do not count as
    // newer.
    const Case cases[] = {
        { "1.2.0", false, "1.2.0" },  { "1.1.9", false, "1.1.9" },  { "1.3", false, "1.3" },
        { "1.3.0-beta", false, "1.3.0-beta" }, { "1.10.0", true, "1.10.0" }, { "2.0.0", true, "2.0.0" },
    };
    for (const auto& c : cases)
    {
        UpdateFixture f;
        f.replyLatest (200, latestReply (c.version, "notes"));
        runCheck (f);
        EXPECT_EQ (f.queued<QXVIssues::DownloadNewVersion>().size(), c.queued ? 1u : 0u) << c.version;
        EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_KNOWN_VERSION), c.storedAsKnown) << c.version;
        // A queued card comes with exactly one entry in the updates folder; no card means the
        // folder stays empty.
        EXPECT_EQ (QXVFolderManager::getUpdatesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), c.queued ? 1 : 0) << c.version;
    }
}

TEST (UpdateCheck, BrokenRepliesChangeNothingAndAreNotRetried)
{
    // A server error, text that is not JSON, JSON cut off after 20 characters, a reply with no
    // version (even with a forced version), and an empty body.
    const std::pair<int, std::string> replies[] = {
        { 500, latestReply ("1.3.0", "x") },
        { 200, "not json at all" },
        { 200, latestReply ("1.3.0", "x").substr (0, 20) },
        { 200, R"({"changelog":"x","last_forced_update_version":"9.0.0"})" },
        { 200, "" },
    };
    for (const auto& [status, body] : replies)
    {
        UpdateFixture f;
        f.replyLatest (status, body);
        runCheck (f);
        // One request per check: a broken reply is not retried.
        EXPECT_EQ (f.versionRequestsMade(), 1) << body;
        EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_KNOWN_VERSION), "0.0.0") << body;
        // The forced version in the versionless reply is not stored either, so a reply is used
        // whole or not at all.
        EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_FORCED_VERSION), "0.0.0") << body;
        EXPECT_EQ (f.issues()->getNumIssues(), 0) << body;
        EXPECT_EQ (QXVFolderManager::getUpdatesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << body;
    }
}

// The reply is read as the bytes that arrived: a version or changelog that is not UTF-8 makes the
// whole reply unusable, however a decoder would have mended it.
TEST (UpdateCheck, RepliesThatAreNotUtf8AreRefusedAsTheyArrived)
{
    const auto replyWith = [] (const std::string& version, const std::string& changelog)
    { return "{\"version\":\"" + version + "\",\"changelog\":\"" + changelog + "\"}"; };
    const struct
    {
        const char* name;
        std::string body;
    } cases[] = {
        { "raw bytes after the version", replyWith ("1.9.0\xff\xfe", "x") },
        { "an overlong slash", replyWith ("1.9.0\xc0\xaf", "x") },
        { "an overlong in three bytes", replyWith ("1.9.0", "\xe0\x80\xaf") },
        { "an encoded surrogate", replyWith ("1.9.0\xed\xa0\x80", "x") },
        { "a sequence cut short", replyWith ("1.9.0", "notes \xe2\x82") },
        { "past U+10FFFF", replyWith ("1.9.0", "\xf4\x90\x80\x80") },
        { "a Latin-1 changelog", replyWith ("1.9.0", "caf\xe9") },
        { "a UTF-16 reply with its mark", [&replyWith] {
              // The same reply as UTF-16 little-endian: a byte-order mark, then a zero byte after
              // each ASCII byte.
              std::string bytes = "\xff\xfe";
              for (const char c : replyWith ("1.9.0", "x"))
                  bytes += std::string { c, '\0' };
              return bytes; }() },
    };
    for (const auto& c : cases)
    {
        UpdateFixture f;
        f.replyLatest (200, c.body);
        runCheck (f);
        EXPECT_EQ (f.versionRequestsMade(), 1) << c.name;
        EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_KNOWN_VERSION), "0.0.0") << c.name;
        // The refusal is recorded as a failed update check, while the settings, issues and folder
        // stay untouched.
        EXPECT_TRUE (f.processor->getRequestManagerInterface()->hasUpdateCheckFailed()) << c.name;
        EXPECT_EQ (f.issues()->getNumIssues(), 0) << c.name;
        EXPECT_EQ (QXVFolderManager::getUpdatesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.name;
    }
}

TEST (UpdateCheck, AForcedVersionGivesTheUnskippableCardWithOneButton)
{
    UpdateFixture f;
    // Forced version 1.2.1 is newer than the running 1.2.0, so the card cannot be skipped and
    // offers only Download.
    f.replyLatest (200, latestReply ("1.3.0", "x", "1.2.1"));
    runCheck (f);

    EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_FORCED_VERSION), "1.2.1");
    const auto cards = f.queued<QXVIssues::DownloadNewVersion>();
    ASSERT_EQ (cards.size(), 1u);
    EXPECT_TRUE (cards.front()->isUnskippable());
    EXPECT_EQ (cards.front()->getMessageToUser(), "Version 1.2.0 is unsupported.");
    EXPECT_EQ (cards.front()->getSubMessageToUser(), "Please download and install the new version.");
    EXPECT_EQ (buttonLabels (*cards.front()), (std::vector<juce::String> { "Download" }));
    EXPECT_TRUE (f.issues()->hasAnyUnskippableIssues());

    // Forced only when older than the forced version.
    UpdateFixture same;
    // A forced version equal to the running one does not force anything: the ordinary card is
    // queued.
    same.replyLatest (200, latestReply ("1.3.0", "x", "1.2.0"));
    runCheck (same);
    ASSERT_EQ (same.queued<QXVIssues::DownloadNewVersion>().size(), 1u);
    EXPECT_FALSE (same.queued<QXVIssues::DownloadNewVersion>().front()->isUnskippable());
}

TEST (UpdateCheck, AnIgnoredVersionStaysInTheBellWithoutShowingInTheNextSession)
{
    {
        UpdateFixture first;
        first.replyLatest (200, latestReply ("1.3.0", "x"));
        runCheck (first);
        const auto card = first.queued<QXVIssues::DownloadNewVersion>().front();
        EXPECT_FALSE (click (*card, "Ignore"));
        EXPECT_EQ (first.setting (QXVVersionHelpers::LAST_IGNORED_VERSION), "1.3.0");
        EXPECT_FALSE (card->shouldShowOnEditorConstruction());
    }

    UpdateFixture second;
    // Stands in for the next session: the same version is already known and was ignored.
    second.interface()->getGlobalInfo()->setSetting (QXVVersionHelpers::LAST_KNOWN_VERSION, "1.3.0");
    second.interface()->getGlobalInfo()->setSetting (QXVVersionHelpers::LAST_IGNORED_VERSION, "1.3.0");
    second.replyLatest (200, latestReply ("1.3.0", "x"));
    IssueMessageRecorder messages (second.interface());
    runCheck (second);

    // The ignored version's card stays in the queue (the bell) but does not ask to be shown, and
    // no "show" message is sent.
    ASSERT_EQ (second.queued<QXVIssues::DownloadNewVersion>().size(), 1u);
    EXPECT_TRUE (second.issues()->hasIssuesInQueue());
    EXPECT_FALSE (second.issues()->shouldShowOnEditorConstruction());
    EXPECT_EQ (std::find (messages.received.begin(), messages.received.end(), "show"), messages.received.end());

    // A newer version heard of later asks for the popup again.
    second.replyLatest (200, latestReply ("1.4.0", "x"));
    runCheck (second);
    EXPECT_TRUE (second.issues()->shouldShowOnEditorConstruction());
}

TEST (UpdateCheck, APresentInstallerQueuesTheInstallCardAndTheFolderIsCleanedAroundIt)
{
    UpdateFixture f;
    // A version folder and an installer prepared before the check runs, as if an earlier session
    // had downloaded it.
    const auto folder = QXVCheckForUpdateJob::getVersionFolder ("1.3.0");
    ASSERT_TRUE (folder.createDirectory());
    const auto installer = QXVCheckForUpdateJob::getInstallerFile ("1.3.0");
    ASSERT_TRUE (installer.replaceWithText ("package"));
    ASSERT_TRUE (folder.getChildFile ("stale.txt").replaceWithText ("old"));
    ASSERT_TRUE (folder.getChildFile (".hidden").replaceWithText ("old"));
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());

    // The reply's changelog replaces whatever changelog the earlier session left.
    f.replyLatest (200, latestReply ("1.3.0", "new notes"));
    runCheck (f);

    const auto cards = f.queued<QXVIssues::InstallNewVersion>();
    ASSERT_EQ (cards.size(), 1u);
    EXPECT_EQ (cards.front()->getSubMessageToUser(), "Version 1.3.0 is ready to install.");
    EXPECT_EQ (buttonLabels (*cards.front()), (std::vector<juce::String> { "Ignore", "Install" }));
    EXPECT_TRUE (installer.existsAsFile());
    // Other files in the version folder are removed, hidden ones included, but subfolders are left
    // in place.
    EXPECT_FALSE (folder.getChildFile ("stale.txt").exists());
    EXPECT_FALSE (folder.getChildFile (".hidden").exists());
    EXPECT_TRUE (folder.getChildFile ("sub").isDirectory());
    EXPECT_EQ (fileBytes (QXVFolderManager::getUpdateChangelog ("1.3.0")), "new notes");
}

TEST (UpdateCheck, TheChangelogIsCappedAtACharacterBoundary)
{
    UpdateFixture f;
    // Two-byte characters throughout, one byte ahead so the cap falls inside a character.
    const auto longText = "x" + juce::String::repeatedString (juce::String::fromUTF8 ("\u00e9"), 200000);
    f.replyLatest (200, latestReply ("1.3.0", longText.toStdString()));
    runCheck (f);

    const auto changelog = QXVFolderManager::getUpdateChangelog ("1.3.0");
    // One byte under the cap: the half character at the cap is dropped and the file ends on a
    // whole é.
    EXPECT_EQ (changelog.getSize(), (juce::int64) QXVCheckForUpdateJob::MAX_CHANGELOG_BYTES - 1);
    EXPECT_TRUE (fileBytes (changelog).endsWith (juce::String::fromUTF8 ("\u00e9")));
    EXPECT_EQ (f.queued<QXVIssues::DownloadNewVersion>().size(), 1u);

    // A line break is never split at the cap.
    const auto breaks = juce::String::repeatedString ("a", (int) QXVCheckForUpdateJob::MAX_CHANGELOG_BYTES - 1) + "\nrest";
    const auto encoded = QXVCheckForUpdateJob::encodeChangelog (breaks);
    EXPECT_EQ (encoded.getSize(), QXVCheckForUpdateJob::MAX_CHANGELOG_BYTES - 1);
}

TEST (UpdateCheck, VersionTextsNeverNamePlacesOutsideTheUpdatesFolder)
{
    const auto updates = QXVFolderManager::getUpdatesFolder();
    // Parent steps, absolute paths, shell characters, the empty string, a trailing space and a
    // leading zero followed by a parent step all give an empty File for both the folder and the
    // installer.
    for (const auto* hostile : { "../../x", "/tmp/x", "1.3.0$(id)", "1.3.0/../../..", "", "1.3.0 ", "01.3.0/.." })
    {
        EXPECT_EQ (QXVCheckForUpdateJob::getVersionFolder (hostile), juce::File()) << hostile;
        EXPECT_EQ (QXVCheckForUpdateJob::getInstallerFile (hostile), juce::File()) << hostile;
    }
    // A valid version names a folder directly under the updates folder, with an installer file
    // named from that version inside it.
    EXPECT_EQ (QXVCheckForUpdateJob::getInstallerFile ("1.3.0"), updates.getChildFile ("1.3.0/Orbitone v1.3.0.tar.gz"));
}

namespace
{
// The kind of what stands at the name, links not followed; 0 when nothing does.
mode_t kindAt (const juce::File& file)
{
    struct stat info {};
    // Masking with S_IFMT keeps only the file-type bits, so permissions do not affect comparisons
    // between kinds.
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// A socket bound where its address fits, then moved to the name.
bool makeSocketAt (const juce::File& file)
{
    const auto bound = juce::File::createTempFile (".sock");
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // snprintf cuts the path to fit sun_path and always terminates it.
    std::snprintf (address.sun_path, sizeof (address.sun_path), "%s", bound.getFullPathName().toRawUTF8());
    const int socket = ::socket (AF_UNIX, SOCK_STREAM, 0);
    // The bind creates the socket's entry at the temp path, and the rename moves that entry to the
    // wanted name.
    const bool made = socket >= 0 && ::bind (socket, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
                      && ::rename (address.sun_path, file.getFullPathName().toRawUTF8()) == 0;
    // Closing the socket leaves its entry on disk, so the socket still stands at the name for the
    // check.
    if (socket >= 0)
        ::close (socket);
    return made;
}
} // namespace

// Only a regular file with content that matches the reply's sha256, or that no sha256 checks, is
// offered as the installer in place; Continue refuses anything else. Whatever else stands at its
// name brings the download card: a file that does not match goes, the rest is left as it is.
TEST (UpdateCheck, OnlyAPlainInstallerThatMatchesIsOfferedInPlace)
{
    struct Case
    {
        const char* name;
        // Returns false when this machine cannot create that kind of file, for example when mknod
        // is not permitted; the case is then skipped.
        std::function<bool (const juce::File&)> make; // false: this machine cannot make it
        bool replyNamesHash;
        bool offered;
        bool removed;
    };
    const auto writePackage = [] (const juce::File& file) { return file.replaceWithData (PACKAGE.data(), PACKAGE.size()); };
    // Only a regular file with content that either matches or is unchecked is offered; an empty
    // file is not, even without a sha256. Only the mismatched regular file is removed. Folders, a
    // FIFO, a socket, a device and a link to a matching package are left as they are.
    const Case cases[] = {
        { "a matching package", writePackage, true, true, false },
        { "a package no sha256 checks", writePackage, false, true, false },
        { "a package that does not match", [] (const juce::File& file) { return file.replaceWithText ("altered"); }, true, false, true },
        { "an empty file", [] (const juce::File& file) { return file.create().wasOk(); }, false, false, false },
        { "a folder", [] (const juce::File& file) { return file.createDirectory().wasOk(); }, true, false, false },
        { "a folder, no sha256", [] (const juce::File& file) { return file.createDirectory().wasOk(); }, false, false, false },
        { "a FIFO", [] (const juce::File& file) { return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; }, false, false, false },
        { "a socket", makeSocketAt, false, false, false },
        { "a device", [] (const juce::File& file)
          { return ::mknod (file.getFullPathName().toRawUTF8(), S_IFCHR | 0600, ::makedev (1, 3)) == 0; }, false, false, false },
        { "a link to a matching package", [&writePackage] (const juce::File& file) {
              // The link's target really matches, but the link itself is not offered and is left
              // in place.
              const auto target = file.getSiblingFile ("elsewhere.tar.gz");
              return writePackage (target) && target.createSymbolicLink (file, true); }, true, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        UpdateFixture f;
        const auto installer = QXVCheckForUpdateJob::getInstallerFile ("1.3.0");
        ASSERT_TRUE (installer.getParentDirectory().createDirectory());
        if (! c.make (installer))
        {
            // Reports the skip with errno, which the failed creation call has just set.
            std::cout << "[ SKIPPED  ] " << c.name << ": this machine cannot make one (" << std::strerror (errno) << ")" << std::endl;
            continue;
        }
        // Recorded before the check, so the check below can show whether the same kind of file
        // still stands at the name afterwards.
        const auto kind = kindAt (installer);
        f.replyLatest (200, latestReply ("1.3.0", "notes", {}, c.replyNamesHash ? packageHash() : std::string()));
        // Only the log written after this point is searched, so lines from earlier cases cannot
        // match.
        const auto logStart = logLength();

        runCheck (f);

        EXPECT_EQ (f.queued<QXVIssues::InstallNewVersion>().size(), c.offered ? 1u : 0u) << logTextSince (logStart);
        EXPECT_EQ (f.queued<QXVIssues::DownloadNewVersion>().size(), c.offered ? 0u : 1u);
        // 0 means nothing stands at the name; otherwise the same kind of file must remain.
        EXPECT_EQ (kindAt (installer), c.removed ? 0 : kind) << "what stands at the installer's name";
        const auto line = "update check: version 1.3.0 " + juce::String (c.offered ? "offered, installer in place" : "offered for download");
        EXPECT_TRUE (logTextSince (logStart).contains (line)) << logTextSince (logStart);
        // juce::File's listing skips a socket, so its removal of the folder would leave it.
        std::filesystem::remove_all (installer.getParentDirectory().getFullPathName().toStdString());
    }
}

namespace
{
constexpr const char* READ_ONLY_CHILD_USER = "ORBITONE_TEST_UPDATE_CHECK_AS_USER";

// An installer that does not match the reply's sha256 in a version folder the user may not write:
// it cannot go, so it is not offered, and the card says the folder refuses writes.
void expectAnAlteredInstallerInAReadOnlyFolderIsNotOffered()
{
    UpdateFixture f;
    const auto installer = QXVCheckForUpdateJob::getInstallerFile ("1.3.0");
    const auto folder = installer.getParentDirectory();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (installer.replaceWithText ("altered"));
    // 0555 removes write permission from the folder, so the mismatched installer inside it cannot
    // be unlinked.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    f.replyLatest (200, latestReply ("1.3.0", "notes", {}, packageHash()));
    const auto logStart = logLength();

    runCheck (f);
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

    const auto log = logTextSince (logStart);
    EXPECT_EQ (installer.loadFileAsString(), "altered") << "the folder kept it";
    EXPECT_EQ (f.queued<QXVIssues::InstallNewVersion>().size(), 0u) << log;
    EXPECT_FALSE (log.contains ("installer in place")) << log;
    // The log says why the mismatched file is still there.
    EXPECT_TRUE (log.contains ("does not match its sha256; not removed: permission denied")) << log;
    const auto denied = f.queued<QXVIssues::DiskPermissionsFailed>();
    ASSERT_EQ (denied.size(), 1u) << log;
    // The permissions card names the folder that refused the write, not the installer file.
    EXPECT_EQ (denied.front()->getFile(), folder);
}
} // namespace

TEST (UpdateCheck, AnAlteredInstallerThatCannotBeRemovedIsNotOffered)
{
    // A user who is not root cannot write to the folder, so the check runs directly in this
    // process.
    if (::geteuid() != 0)
        return expectAnAlteredInstallerInAReadOnlyFolderIsNotOffered();
    // Root removes files from any folder: the check runs in a child that drops to a plain user.
    const auto status = runAsUnprivilegedChild (READ_ONLY_CHILD_USER, "UpdateCheckAsUnprivilegedUser.*");
    // The child's dedicated exit code means no unprivileged user was available, which counts as a
    // skip rather than a failure.
    if (WIFEXITED (status) && WEXITSTATUS (status) == CANNOT_DROP_PRIVILEGES)
        GTEST_SKIP() << "root removes files from any folder, and no unprivileged user is available";
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the unprivileged check, status " << status;
}

TEST (UpdateCheckAsUnprivilegedUser, AnAlteredInstallerInAReadOnlyFolderIsNotOffered)
{
    // Proceeds only when becomeUserNamedIn switches users, so in a normal run this test skips.
    if (! becomeUserNamedIn (READ_ONLY_CHILD_USER))
        GTEST_SKIP() << "runs only as the child of the read-only installer folder test";
    expectAnAlteredInstallerInAReadOnlyFolderIsNotOffered();
}

// Reading an installer against its sha256 opens its name afresh and takes a while (up to 512 MiB):
// a file swapped in or rewritten meanwhile is not the one that was read, so it is neither offered
// nor, when the one read did not match, removed in its place.
TEST (UpdateCheck, AnInstallerThatChangesWhileItIsReadIsNeitherOfferedNorRemoved)
{
    const auto installer = QXVCheckForUpdateJob::getInstallerFile ("1.3.0");
    ASSERT_TRUE (installer.getParentDirectory().createDirectory());
    // The rename puts a new file at the name in one step, while the handle opened earlier still
    // reads the old file.
    const auto swapIn = [] (const juce::File& file) {
        const auto other = file.getSiblingFile ("other");
        other.replaceWithText ("another package");
        ::rename (other.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8());
    };
    // Grows the same file in place instead of replacing it.
    const auto append = [] (const juce::File& file) { file.appendText (" and more"); };
    const struct
    {
        const char* name;
        std::string read;
        std::function<void (const juce::File&)> change;
        juce::String left;
    } cases[] = {
        { "the matching file replaced", PACKAGE, swapIn, "another package" },
        { "the matching file grown", PACKAGE, append, PACKAGE + " and more" },
        { "the file that does not match replaced", "altered", swapIn, "another package" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (installer.replaceWithData (c.read.data(), c.read.size()));
        // Asked once the file is open, before its first bytes are read.
        int asked = 0;
        // The callback first runs once the file is open and makes its change only on that first
        // call. It returns false every time.
        const auto state = QXVCheckForUpdateJob::examineInstaller (nullptr, installer, packageHash(), {}, [&] {
            if (asked++ == 0)
                c.change (installer);
            return false;
        });
        EXPECT_GT (asked, 0);
        // Every kind of change, whether a replacement or growth, and whether the file read matched
        // or not, is reported as Changed.
        EXPECT_EQ (state, QXVCheckForUpdateJob::InstallerState::Changed);
        // The changed file is left exactly as the change made it. In the mismatch case it is not
        // removed, even though an unchanged mismatch would be.
        EXPECT_EQ (installer.loadFileAsString(), c.left);
    }
    // Left alone, the same reading takes the matching file.
    ASSERT_TRUE (installer.replaceWithData (PACKAGE.data(), PACKAGE.size()));
    // With no change during the read, the same matching file is taken as the installer in place.
    EXPECT_EQ (QXVCheckForUpdateJob::examineInstaller (nullptr, installer, packageHash(), {}, [] { return false; }),
               QXVCheckForUpdateJob::InstallerState::InPlace);
    // This test makes no fixture, so it removes the version folder itself.
    installer.getParentDirectory().deleteRecursively();
}
