#include "frame/DiskTestHelpers.h"
#include "support/DesktopActionsRecorder.h"
#include "support/TestEnvironment.h"

#include "frame/OrbitoneAudioProcessor.h"
#include "frame/QXVVersionHelpers.h"
#include "online/QXVActionableIssueManager.h"
#include "online/QXVIssues.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

using namespace orbitone::test;

namespace
{
std::unique_ptr<OrbitoneAudioProcessor> loadPlugin()
{
    return std::unique_ptr<OrbitoneAudioProcessor> (dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()));
}

// Loads the plug-in with XDG_CONFIG_HOME at configHome and returns what went wrong, empty when the
// missing-support-folder card was queued with its texts, kept the focus, and its button handed the
// account page to the desktop without closing the card.
std::string loadAndCheckTheMissingFolderCard (const juce::File& configHome)
{
    const juce::String previous = std::getenv ("XDG_CONFIG_HOME");
    ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);

    std::string fault;
    {
        DesktopActionsRecorder desktop;
        auto plugin = loadPlugin();
        auto* queue = plugin->getActionableIssueManager();
        const auto cards = queue->getIssuesOfType<QXVIssues::NoDiskAccess>();
        const auto active = queue->getActiveIssue();

        if (cards.size() != 1)
            fault = "queued missing-folder cards: " + std::to_string (cards.size());
        else if (active.get() != cards[0].get())
            fault = "the card is not active";
        else if (active->getMessageToUser() != "Missing support directory"
                 || active->getSubMessageToUser() != "The required support directory is unavailable."
                 || active->getPromptToUser() != "Please quit and re-install the plugin to resolve the issue." || ! active->isUnskippable())
            fault = "texts: " + active->getMessageToUser().toStdString() + " / " + active->getSubMessageToUser().toStdString();
        else
        {
            const auto buttons = active->getButtonDescriptions();
            if (buttons.size() != 1 || buttons[0].text != "Download installer")
                fault = "buttons";
            else if (buttons[0].run())
                fault = "the button closed the card";
            else if (desktop.getRequests()
                     != std::vector<DesktopActionsRecorder::Request> {
                         { DesktopActionsRecorder::Action::OpenUrl, "https://www.corvexa.invalid/account/products" } })
                fault = "desktop requests: " + std::to_string (desktop.getRequests().size());
            else if (queue->getNumIssues() != 1)
                fault = "queue size after the click";
        }
    }

    ::setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
    return fault;
}

struct UnprivilegedUser
{
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();

    UnprivilegedUser()
    {
        if (uid == 0)
        {
            const auto* nobody = ::getpwnam ("nobody");
            uid = nobody != nullptr ? nobody->pw_uid : 65534;
            gid = nobody != nullptr ? nobody->pw_gid : 65534;
        }
    }

    void give (const juce::File& file) const { ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), uid, gid), 0); }
};

constexpr int CANNOT_DROP_PRIVILEGES = 77;

// Runs the check in a child that runs as the unprivileged user, since write checks always pass for
// root. Returns false when privileges cannot be dropped here.
bool checkAsUnprivilegedUser (const UnprivilegedUser& user, const juce::File& configHome, std::string& fault)
{
    char faultText[256] = {};
    int pipeEnds[2];
    if (::pipe (pipeEnds) != 0)
        return false;

    const auto status = disk::runInChildProcess ([&] {
        ::close (pipeEnds[0]);
        if (::getuid() == 0 && (::setgroups (0, nullptr) != 0 || ::setgid (user.gid) != 0 || ::setuid (user.uid) != 0))
            return CANNOT_DROP_PRIVILEGES;
        if (::geteuid() == 0)
            return CANNOT_DROP_PRIVILEGES;
        const auto childFault = loadAndCheckTheMissingFolderCard (configHome);
        [[maybe_unused]] const auto written = ::write (pipeEnds[1], childFault.c_str(), std::min<size_t> (childFault.size(), 255));
        return childFault.empty() ? 0 : 1;
    });
    ::close (pipeEnds[1]);
    [[maybe_unused]] const auto bytes = ::read (pipeEnds[0], faultText, sizeof (faultText) - 1);
    ::close (pipeEnds[0]);

    if (WIFEXITED (status) && WEXITSTATUS (status) == CANNOT_DROP_PRIVILEGES)
        return false;
    fault = WIFEXITED (status) ? std::string (faultText) : "child status " + std::to_string (status);
    return true;
}

juce::File makeHomeFor (const UnprivilegedUser& user)
{
    char pattern[] = "/tmp/orbitone-support-root-XXXXXX";
    if (::mkdtemp (pattern) == nullptr)
        return {};
    const juce::File home { juce::String (pattern) };
    home.getChildFile (".config").createDirectory();
    user.give (home);
    user.give (home.getChildFile (".config"));
    return home;
}
} // namespace

TEST (MissingSupportFolder, AFileWhereTheRootFolderShouldBeRaisesTheCard)
{
    const auto configHome = getTemporaryHome().getChildFile ("file-as-root");
    ASSERT_TRUE (configHome.createDirectory());
    ASSERT_TRUE (configHome.getChildFile ("Corvexa").replaceWithText ("not a folder"));
    EXPECT_EQ (loadAndCheckTheMissingFolderCard (configHome), "");
}

TEST (MissingSupportFolder, ARootThatCannotBeWrittenRaisesTheCardForAnUnprivilegedUser)
{
    const UnprivilegedUser user;

    // The root cannot be created: its parent is read-only.
    {
        const auto home = makeHomeFor (user);
        ASSERT_NE (home, juce::File());
        const auto configHome = home.getChildFile (".config");
        ASSERT_EQ (::chmod (configHome.getFullPathName().toRawUTF8(), 0555), 0);

        std::string fault;
        const bool ran = checkAsUnprivilegedUser (user, configHome, fault);
        ::chmod (configHome.getFullPathName().toRawUTF8(), 0755);
        home.deleteRecursively();
        if (! ran)
            GTEST_SKIP() << "cannot run a child process as an unprivileged user here";
        EXPECT_EQ (fault, "") << "read-only parent";
    }

    // The root exists but belongs to someone else and is read-only, so it cannot be repaired.
    if (::getuid() == 0)
    {
        const auto home = makeHomeFor (user);
        const auto configHome = home.getChildFile (".config");
        const auto root = configHome.getChildFile ("Corvexa");
        ASSERT_TRUE (root.createDirectory());
        ASSERT_EQ (::chmod (root.getFullPathName().toRawUTF8(), 0555), 0);

        std::string fault;
        ASSERT_TRUE (checkAsUnprivilegedUser (user, configHome, fault));
        EXPECT_EQ (fault, "") << "read-only root owned by another user";
        home.deleteRecursively();
    }
}

TEST (MissingSupportFolder, AUsableRootRaisesNothing)
{
    auto plugin = loadPlugin();
    EXPECT_EQ (plugin->getActionableIssueManager()->getNumIssues(), 0);
}
