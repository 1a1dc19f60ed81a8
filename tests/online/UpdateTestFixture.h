#pragma once

#include "LocalHttpServer.h"
#include "OnlineTestFixtures.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVThreadPoolManager.h"
#include "frame/QXVVersionHelpers.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVIssueBase.h"

#include <nlohmann/json.hpp>
#include "support/DesktopActionsRecorder.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

namespace orbitone::test
{
inline const std::string LATEST_VERSION_PATH = "/api/v2/products/orbitone/versions/latest";
inline const std::string PACKAGE_PATH = "/downloads/orbitone.tar.gz";

// An installer of the largest size a download keeps, all zero bytes, and its SHA-256 (of 512 MiB).
inline constexpr juce::int64 SPARSE_INSTALLER_BYTES = QXVRequestBase::MAX_DOWNLOAD_BYTES;
inline const std::string SPARSE_INSTALLER_SHA256 = "9acca8e8c22201155389f65abbf6bc9723edc7384ead80503839f49dcc56d767";

// Makes the file such an installer, sparse so that it takes no room on the disk.
inline bool makeSparseInstaller (const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;
    file.deleteFile();
    return file.create() && ::truncate (file.getFullPathName().toRawUTF8(), SPARSE_INSTALLER_BYTES) == 0;
}

// A processor pointed at a local web service, with the version settings and the Updates folder of
// the machine reset. The start-up check has already met an unscripted (404) service and ended.
struct UpdateFixture
{
    LocalHttpServer server;
    std::unique_ptr<OrbitoneAudioProcessor> processor;

    UpdateFixture()
    {
        setWebServiceBase (server.getBaseURL());
        QXVFolderManager::getUpdatesFolder().deleteRecursively();
        processor = makeProcessor();
        // The start-up requests leave on the processor's first tick, not in its constructor.
        EXPECT_TRUE (waitUntil ([this] { return server.countRequestsTo (LATEST_VERSION_PATH) > 0; }, 10000));
        waitForIdlePools();
        for (const auto& key : { QXVVersionHelpers::LAST_KNOWN_VERSION, QXVVersionHelpers::LAST_FORCED_VERSION, QXVVersionHelpers::LAST_IGNORED_VERSION })
            processor->getGlobalInfo()->setSetting (key, "0.0.0");
        for (const auto& issue : issues()->getAllIssues())
            issues()->popActionableIssue (issue);
        mStartupVersionRequests = server.countRequestsTo (LATEST_VERSION_PATH);
    }

    ~UpdateFixture()
    {
        if (processor != nullptr)
            waitForIdlePools();
        processor.reset();
        setWebServiceBase ({});
    }

    QXVActionableIssueManagerInterface* issues() { return processor->getActionableIssueManager(); }
    QXVProcessorInterface* interface() { return processor.get(); }

    void waitForIdlePools()
    {
        auto* pools = dynamic_cast<QXVThreadPoolManager*> (processor->getThreadPoolManagerInterface());
        ASSERT_TRUE (waitUntil ([pools] { return pools->getNumListedJobs() == 0; }, 10000));
    }

    // Latest-version requests made since the start-up check.
    int versionRequestsMade() const { return server.countRequestsTo (LATEST_VERSION_PATH) - mStartupVersionRequests; }

    void replyLatest (int status, const std::string& body) { server.setReply (LATEST_VERSION_PATH, { status, body }); }

    juce::String setting (const juce::Identifier& key) { return processor->getGlobalInfo()->getSetting (key, {}).toString(); }

    template <typename T>
    std::vector<std::shared_ptr<const T>> queued()
    {
        return issues()->getIssuesOfType<T>();
    }

    std::vector<juce::String> titles()
    {
        std::vector<juce::String> all;
        for (const auto& issue : issues()->getAllIssues())
            all.push_back (issue->getMessageToUser());
        return all;
    }

private:
    int mStartupVersionRequests = 0;
};

// Every file and folder under the test's home, with its size and modification time, so that a test
// can show where a run wrote.
struct HomeListing
{
    std::map<juce::String, std::pair<juce::int64, juce::int64>> entries;

    static HomeListing take()
    {
        HomeListing listing;
        for (const auto& entry : juce::RangedDirectoryIterator (getTemporaryHome(), true, "*", juce::File::findFilesAndDirectories))
            listing.entries[entry.getFile().getFullPathName()] = { entry.getFileSize(), entry.getModificationTime().toMilliseconds() };
        return listing;
    }

    // Paths added or changed since this listing, outside the product's support folder.
    std::vector<juce::String> changesOutsideSupportFolder() const
    {
        const auto support = QXVFolderManager::getRootFolder();
        std::vector<juce::String> changed;
        for (const auto& [path, stamp] : take().entries)
        {
            const juce::File file (path);
            if (file == support || file.isAChildOf (support))
                continue;
            const auto before = entries.find (path);
            if (before == entries.end() || (before->second != stamp && ! file.isDirectory()))
                changed.push_back (path);
        }
        return changed;
    }

    // Files and folders below the folder, relative to it.
    static std::set<juce::String> under (const juce::File& folder)
    {
        std::set<juce::String> names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            names.insert (entry.getFile().getRelativePathFrom (folder));
        return names;
    }
};

inline std::vector<juce::String> buttonLabels (const QXVIssues::IssueBase& issue)
{
    std::vector<juce::String> labels;
    for (const auto& button : issue.getButtonDescriptions())
        labels.push_back (button.text);
    return labels;
}

// Clicks the button with that label; fails the test when the card has none.
inline bool click (const QXVIssues::IssueBase& issue, const juce::String& label)
{
    for (const auto& button : issue.getButtonDescriptions())
        if (button.text == label)
            return button.run();
    ADD_FAILURE() << "no button " << label;
    return false;
}
} // namespace orbitone::test
