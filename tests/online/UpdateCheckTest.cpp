#include "IssueTestProcessor.h"
#include "UpdateTestFixture.h"
#include "online/QXVCheckForUpdateJob.h"
#include "online/QXVDiskPermissionsFailed.h"
#include "online/QXVDownloadNewVersion.h"
#include "online/QXVInstallNewVersion.h"
#include "online/QXVRequestManagerInterface.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

namespace
{
std::string latestReply (const std::string& version, const std::string& changelog, const std::string& forced = {})
{
    auto reply = nlohmann::json { { "version", version }, { "changelog", changelog }, { "download_url_linux", "https://example.invalid/x.tar.gz" } };
    if (! forced.empty())
        reply["last_forced_update_version"] = forced;
    return reply.dump();
}

juce::String fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString();
}

void runCheck (UpdateFixture& f)
{
    QXVCheckForUpdateJob job (f.interface());
    job.runJob();
}
} // namespace

TEST (UpdateCheck, ANewerVersionStoresTheSettingsWritesTheChangelogAndQueuesTheDownloadCard)
{
    UpdateFixture f;
    f.interface()->getGlobalInfo()->setSetting (QXVVersionHelpers::LAST_FORCED_VERSION, "1.0.0");
    f.replyLatest (200, latestReply ("1.3.0", "Line one\nLine two\r\nLine three\r\u00e9nd"));
    IssueMessageRecorder messages (f.interface());

    runCheck (f);

    EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_KNOWN_VERSION), "1.3.0");
    EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_FORCED_VERSION), "0.0.0");
    const auto changelog = QXVFolderManager::getUpdateChangelog ("1.3.0");
    EXPECT_EQ (fileBytes (changelog), juce::String::fromUTF8 ("Line one\r\nLine two\r\nLine three\r\n\u00e9nd"));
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
        EXPECT_EQ (QXVFolderManager::getUpdatesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), c.queued ? 1 : 0) << c.version;
    }
}

TEST (UpdateCheck, BrokenRepliesChangeNothingAndAreNotRetried)
{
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
        EXPECT_EQ (f.versionRequestsMade(), 1) << body;
        EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_KNOWN_VERSION), "0.0.0") << body;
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
    };
    for (const auto& c : cases)
    {
        UpdateFixture f;
        f.replyLatest (200, c.body);
        runCheck (f);
        EXPECT_EQ (f.versionRequestsMade(), 1) << c.name;
        EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_KNOWN_VERSION), "0.0.0") << c.name;
        EXPECT_TRUE (f.processor->getRequestManagerInterface()->hasUpdateCheckFailed()) << c.name;
        EXPECT_EQ (f.issues()->getNumIssues(), 0) << c.name;
        EXPECT_EQ (QXVFolderManager::getUpdatesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.name;
    }
}

TEST (UpdateCheck, AForcedVersionGivesTheUnskippableCardWithOneButton)
{
    UpdateFixture f;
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
    second.interface()->getGlobalInfo()->setSetting (QXVVersionHelpers::LAST_KNOWN_VERSION, "1.3.0");
    second.interface()->getGlobalInfo()->setSetting (QXVVersionHelpers::LAST_IGNORED_VERSION, "1.3.0");
    second.replyLatest (200, latestReply ("1.3.0", "x"));
    IssueMessageRecorder messages (second.interface());
    runCheck (second);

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
    const auto folder = QXVCheckForUpdateJob::getVersionFolder ("1.3.0");
    ASSERT_TRUE (folder.createDirectory());
    const auto installer = QXVCheckForUpdateJob::getInstallerFile ("1.3.0");
    ASSERT_TRUE (installer.replaceWithText ("package"));
    ASSERT_TRUE (folder.getChildFile ("stale.txt").replaceWithText ("old"));
    ASSERT_TRUE (folder.getChildFile (".hidden").replaceWithText ("old"));
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());

    f.replyLatest (200, latestReply ("1.3.0", "new notes"));
    runCheck (f);

    const auto cards = f.queued<QXVIssues::InstallNewVersion>();
    ASSERT_EQ (cards.size(), 1u);
    EXPECT_EQ (cards.front()->getSubMessageToUser(), "Version 1.3.0 is ready to install.");
    EXPECT_EQ (buttonLabels (*cards.front()), (std::vector<juce::String> { "Ignore", "Install" }));
    EXPECT_TRUE (installer.existsAsFile());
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
    for (const auto* hostile : { "../../x", "/tmp/x", "1.3.0$(id)", "1.3.0/../../..", "", "1.3.0 ", "01.3.0/.." })
    {
        EXPECT_EQ (QXVCheckForUpdateJob::getVersionFolder (hostile), juce::File()) << hostile;
        EXPECT_EQ (QXVCheckForUpdateJob::getInstallerFile (hostile), juce::File()) << hostile;
    }
    EXPECT_EQ (QXVCheckForUpdateJob::getInstallerFile ("1.3.0"), updates.getChildFile ("1.3.0/Orbitone v1.3.0.tar.gz"));
}
