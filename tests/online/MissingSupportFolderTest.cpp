#include "frame/DiskTestHelpers.h"
#include "support/DesktopActionsRecorder.h"
#include "support/TestEnvironment.h"
#include "support/UnprivilegedChild.h"

#include "processor/OrbitoneAudioProcessor.h"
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

constexpr const char* CHILD_CONFIG_HOME = "ORBITONE_TEST_CHILD_CONFIG_HOME";
constexpr const char* CHILD_USER = "ORBITONE_TEST_CHILD_USER";

// Runs the check as the unprivileged user, since write checks always pass for root. The child
// starts this test program afresh rather than going on in a fork of it: a fork would inherit the
// locks of the toolkit's threads without the threads. Returns false when privileges cannot be
// dropped here; a failure is printed by the child.
bool checkAsUnprivilegedUser (const UnprivilegedUser& user, const juce::File& configHome, bool& passed)
{
    const auto status = disk::runInChildProcess ([&] {
        ::setenv (CHILD_CONFIG_HOME, configHome.getFullPathName().toRawUTF8(), 1);
        ::setenv (CHILD_USER, (std::to_string (user.uid) + ":" + std::to_string (user.gid)).c_str(), 1);
        const char* const arguments[] = { "/proc/self/exe", "--gtest_filter=MissingSupportFolderChild.*", nullptr };
        ::execv (arguments[0], const_cast<char* const*> (arguments));
        return 127;
    });

    if (WIFEXITED (status) && WEXITSTATUS (status) == CANNOT_DROP_PRIVILEGES)
        return false;
    passed = WIFEXITED (status) && WEXITSTATUS (status) == 0;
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

        bool passed = false;
        const bool ran = checkAsUnprivilegedUser (user, configHome, passed);
        ::chmod (configHome.getFullPathName().toRawUTF8(), 0755);
        home.deleteRecursively();
        if (! ran)
            GTEST_SKIP() << "cannot run a child process as an unprivileged user here";
        EXPECT_TRUE (passed) << "read-only parent";
    }

    // The root exists but belongs to someone else and is read-only, so it cannot be repaired.
    if (::getuid() == 0)
    {
        const auto home = makeHomeFor (user);
        const auto configHome = home.getChildFile (".config");
        const auto root = configHome.getChildFile ("Corvexa");
        ASSERT_TRUE (root.createDirectory());
        ASSERT_EQ (::chmod (root.getFullPathName().toRawUTF8(), 0555), 0);

        bool passed = false;
        ASSERT_TRUE (checkAsUnprivilegedUser (user, configHome, passed));
        EXPECT_TRUE (passed) << "read-only root owned by another user";
        home.deleteRecursively();
    }
}

TEST (MissingSupportFolder, AUsableRootRaisesNothing)
{
    auto plugin = loadPlugin();
    EXPECT_EQ (plugin->getActionableIssueManager()->getNumIssues(), 0);
}

// The child side of the unprivileged-user test: drops to the user it is given first, in a process
// that has started no thread yet, then loads the plug-in.
TEST (MissingSupportFolderChild, LoadsAsTheUserItIsGiven)
{
    const char* configHome = std::getenv (CHILD_CONFIG_HOME);
    if (configHome == nullptr || ! becomeUserNamedIn (CHILD_USER))
        GTEST_SKIP() << "runs only as the child of the unprivileged-user test";

    EXPECT_EQ (loadAndCheckTheMissingFolderCard (juce::File (juce::String (configHome))), "");
}
