#include "support/DesktopActionsRecorder.h"
#include "support/TestEnvironment.h"

#include "platform/QXVXdgDesktopActions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using orbitone::test::DesktopActionsRecorder;

namespace
{
// How long the system actions wait, at the least, for the starter of an opener to end.
constexpr auto STARTER_WAIT = std::chrono::seconds (1);
} // namespace

TEST (DesktopActions, EachActionIsOneXdgOpenArgumentNeverAShellLine)
{
    const auto home = orbitone::test::getTemporaryHome();
    const auto folder = home.getChildFile ("with space; $(rm -rf x) 'quoted'");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Orbitone v1.2.0.tar.gz");
    ASSERT_TRUE (file.replaceWithText ("x"));

    struct Case
    {
        const char* name;
        juce::StringArray command, expected;
    };
    const std::vector<Case> cases = {
        { "a folder shows itself", QXVXdgDesktopActions::getRevealCommand (folder), { "xdg-open", folder.getFullPathName() } },
        { "a file shows its folder", QXVXdgDesktopActions::getRevealCommand (file), { "xdg-open", folder.getFullPathName() } },
        { "a missing path shows its parent", QXVXdgDesktopActions::getRevealCommand (folder.getChildFile ("gone")),
          { "xdg-open", folder.getFullPathName() } },
        { "an address goes as it is", QXVXdgDesktopActions::getOpenUrlCommand (juce::URL ("https://www.corvexa.invalid/account/products")),
          { "xdg-open", "https://www.corvexa.invalid/account/products" } },
        { "a package opens with its application", QXVXdgDesktopActions::getOpenFileCommand (file), { "xdg-open", file.getFullPathName() } },
        { "no file, nothing to run", QXVXdgDesktopActions::getOpenFileCommand (juce::File()), {} },
        { "no folder, nothing to reveal", QXVXdgDesktopActions::getRevealCommand (juce::File()), {} },
        { "no address, nothing to open", QXVXdgDesktopActions::getOpenUrlCommand (juce::URL()), {} },
        { "an option-like address is refused", QXVXdgDesktopActions::getOpenUrlCommand (juce::URL ("--help")), {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.command, c.expected) << c.name;
}

TEST (DesktopActions, ARecorderReplacesTheSystemActionsAndRestoresThemWhenGone)
{
    auto& system = QXVDesktopActions::get();
    EXPECT_NE (dynamic_cast<QXVXdgDesktopActions*> (&system), nullptr);
    {
        DesktopActionsRecorder outer;
        {
            DesktopActionsRecorder inner;
            EXPECT_EQ (&QXVDesktopActions::get(), &inner);
            QXVDesktopActions::get().openFile (juce::File ("/tmp/package.tar.gz"));
            EXPECT_EQ (inner.getRequests(), (std::vector<DesktopActionsRecorder::Request> {
                                                { DesktopActionsRecorder::Action::OpenFile, "/tmp/package.tar.gz" } }));
        }
        EXPECT_EQ (&QXVDesktopActions::get(), &outer);
        EXPECT_TRUE (outer.getRequests().empty());
    }
    EXPECT_EQ (&QXVDesktopActions::get(), &system);
}

TEST (DesktopActions, TheSystemActionsStartTheOpenerWithOnePathAndNoShellAndNothingOfTheHost)
{
    // An xdg-open of our own, first on PATH, writes down the arguments it was given.
    const auto home = orbitone::test::getTemporaryHome();
    const auto bin = home.getChildFile ("opener-bin");
    ASSERT_TRUE (bin.createDirectory());
    const auto record = home.getChildFile ("opener-arguments");
    const auto opener = bin.getChildFile ("xdg-open");
    const auto recordPath = record.getFullPathName().quoted();
    // Beside its arguments it writes down its parent and the descriptors it was handed.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " + recordPath + ".part\nmv " + recordPath + ".part "
                                         + recordPath + "\necho $PPID > " + recordPath + ".parent\nls -l /proc/$$/fd > " + recordPath
                                         + ".fds.part\nmv " + recordPath + ".fds.part " + recordPath + ".fds\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const auto marker = home.getChildFile ("shell-ran");
    const auto folder = home.getChildFile ("Pack $(cd; touch shell-ran) `cd; touch shell-ran` \"quoted\"");
    ASSERT_TRUE (folder.createDirectory());

    const juce::String path (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "");
    // A descriptor of the host's that a child would inherit (no close-on-exec), as hosts hold sockets
    // and devices.
    const int hostsOwn = ::open (home.getChildFile ("host-socket").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE (hostsOwn, 3);

    ::setenv ("PATH", (bin.getFullPathName() + ":" + path).toRawUTF8(), 1);
    QXVXdgDesktopActions actions;
    const auto called = std::chrono::steady_clock::now();
    actions.revealToUser (folder.getChildFile ("Broken.xml"));
    const auto callTook = std::chrono::steady_clock::now() - called;
    ::setenv ("PATH", path.toRawUTF8(), 1);

    const auto fds = home.getChildFile ("opener-arguments.fds");
    ASSERT_TRUE (orbitone::test::waitUntil ([fds] { return fds.existsAsFile(); }, 20000)) << "the opener never ran";

    // Nothing left for this process to reap: a call that returned within the second it waits for the
    // opener's starter had reaped it. (A starter a busy machine held up longer is left to end
    // unwaited, and this process may then have it to reap.)
    if (callTook < STARTER_WAIT)
    {
        int status = 0;
        errno = 0;
        const auto reaped = ::waitpid (-1, &status, WNOHANG);
        const int error = errno;
        EXPECT_EQ (reaped, -1) << "no child of the host is left behind";
        EXPECT_EQ (error, ECHILD);
    }
    ::close (hostsOwn);
    // The count of arguments, then each on its own line.
    EXPECT_EQ (record.loadFileAsString(), "1\n" + folder.getFullPathName() + "\n");
    EXPECT_FALSE (marker.exists());
    const auto handed = fds.loadFileAsString();
    EXPECT_FALSE (handed.contains ("host-socket")) << "none of the host's descriptors: " << handed;
    EXPECT_TRUE (handed.contains ("0 -> /dev/null") && handed.contains ("1 -> /dev/null") && handed.contains ("2 -> /dev/null")) << handed;
    EXPECT_NE (home.getChildFile ("opener-arguments.parent").loadFileAsString().trim(), juce::String (::getpid()))
        << "the opener is not the host's child";
}
