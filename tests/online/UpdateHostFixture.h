#pragma once

// The update check and its cards met as a host meets them: tools/vst2host loads the built plug-in
// while a loopback service (named in global.settings) offers a newer version, and the test watches
// the support folder, the log and the service, and tells the host when to go on (--gate).

#include "LocalHttpServer.h"
#include "OnlineTestFixtures.h"
#include "UpdateTestFixture.h"
#include "frame/QXVFolderManager.h"
#include "support/HostRunner.h"
#include "support/HostileFiles.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <unistd.h>

namespace orbitone::test::updatehost
{
inline const juce::String VERSION = "9.9.9";
inline const juce::String INSTALLER_NAME = "Orbitone v9.9.9.tar.gz";

inline juce::File updatesFolder() { return QXVFolderManager::getAppFolder().getChildFile ("Updates"); }
inline juce::File versionFolder() { return updatesFolder().getChildFile (VERSION); }
inline juce::File installerFile() { return versionFolder().getChildFile (INSTALLER_NAME); }
inline juce::File gateFile() { return getTemporaryHome().getChildFile ("host.gate"); }

// A service that offers VERSION, answers the health check and the usage events (so that no
// connection card comes before the version card), and serves a package. Named in global.settings
// for as long as it lives; the support folder starts empty.
struct UpdateService
{
    LocalHttpServer server;

    UpdateService()
    {
        QXVFolderManager::getRootFolder().deleteRecursively();
        server.setReply ("/api/v1/health", { 200, "{}" });
        server.setReply ("/api/v2/events", { 200, "{}" });
        setWebServiceBase (server.getBaseURL());
        gateFile().deleteFile();
    }

    ~UpdateService()
    {
        setWebServiceBase ({});
        gateFile().deleteFile();
    }

    void offer (const std::string& sha256, const std::string& packageBytes = "package bytes")
    {
        auto reply = nlohmann::json { { "version", VERSION.toStdString() },
                                      { "changelog", "notes" },
                                      { "download_url_linux", server.getBaseURL().toStdString() + PACKAGE_PATH } };
        if (! sha256.empty())
            reply["sha256"] = sha256;
        server.setReply (LATEST_VERSION_PATH, { 200, reply.dump() });
        server.setReply (PACKAGE_PATH, { 200, packageBytes, 0, "application/gzip" });
    }
};

// Waits (at most the given time) until the log holds the text.
inline bool waitForLog (const juce::String& text, int milliseconds)
{
    return waitUntil ([&text] { return logTextSince (0).contains (text); }, milliseconds);
}

// Lets the host go on past its next gate, and waits (bounded) until it has.
inline bool openGate (int milliseconds = 60000)
{
    gateFile().replaceWithText ("go");
    return waitUntil ([] { return ! gateFile().exists(); }, milliseconds);
}

// What a link planted in the Updates folder points at: a folder of the user's outside the support
// folder, holding what a version folder might (a hidden file and a file of the installer's name
// among them), and the same again in a sub-folder named after the version.
struct OutsideFolder
{
    juce::File folder = getTemporaryHome().getChildFile ("outside");

    OutsideFolder()
    {
        folder.deleteRecursively();
        for (const auto& place : { folder, folder.getChildFile (VERSION) })
        {
            place.createDirectory();
            place.getChildFile ("notes.txt").replaceWithText ("the user's notes\n");
            place.getChildFile (".hidden").replaceWithText ("hidden\n");
            place.getChildFile ("Changelog.txt").replaceWithText ("the user's own changelog\n");
            place.getChildFile (INSTALLER_NAME).replaceWithText ("the user's own file of the installer's name\n");
        }
        before = snapshot (folder);
    }

    ~OutsideFolder() { folder.deleteRecursively(); }

    // Adds a failure for every entry that went, changed or appeared.
    void expectUntouched (const std::string& where) const { expectSameEntries (before, snapshot (folder), where); }

    std::map<std::string, std::string> before;
};

// Where a link is planted, and where it points.
enum class LinkAt
{
    Updates,       // the Updates folder itself, to the outside folder
    VersionFolder, // Updates/<version>, to the outside folder
    InstallerName  // the installer's name in a real version folder, to the user's file of that name
};

inline const char* nameOf (LinkAt place)
{
    switch (place)
    {
        case LinkAt::Updates:       return "Updates";
        case LinkAt::VersionFolder: return "Updates/<version>";
        case LinkAt::InstallerName: return "the installer's name";
    }
    return "";
}

inline juce::File linkPlace (LinkAt place)
{
    switch (place)
    {
        case LinkAt::Updates:       return updatesFolder();
        case LinkAt::VersionFolder: return versionFolder();
        case LinkAt::InstallerName: return installerFile();
    }
    return {};
}

// Plants the link, moving aside whatever real folder or file stands in its place.
inline bool plantLink (LinkAt place, const OutsideFolder& outside)
{
    const auto link = linkPlace (place);
    if (link.exists())
        if (! link.moveFileTo (link.getSiblingFile (link.getFileName() + ".moved")))
            return false;
    link.getParentDirectory().createDirectory();
    const auto target = place == LinkAt::InstallerName ? outside.folder.getChildFile (INSTALLER_NAME) : outside.folder;
    return ::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

// The host runs this long at most in these tests: each waits on its gates, at most two minutes each.
inline constexpr int HOST_TIMEOUT_MILLISECONDS = 600000;
} // namespace orbitone::test::updatehost
