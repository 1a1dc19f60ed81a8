#pragma once

// The child side of tests that must run as an unprivileged user (root passes every access check):
// the parent starts this test program afresh with "uid:gid" in an environment variable, and the
// child hands its own temporary home to that user and drops to it before doing anything else.
// The same fresh start serves tests that need a launcher in front of them (a namespace of their own).

#include "TestEnvironment.h"

#include <juce_core/juce_core.h>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace orbitone::test
{
// The exit status of a child that could not become the user; the parent then skips its check.
constexpr int CANNOT_DROP_PRIVILEGES = 77;

// False when the variable is not set (this process is not such a child). Exits with
// CANNOT_DROP_PRIVILEGES when the user cannot be taken.
inline bool becomeUserNamedIn (const char* variable)
{
    const char* user = std::getenv (variable);
    if (user == nullptr)
        return false;

    const auto ids = juce::StringArray::fromTokens (user, ":", "");
    const auto uid = (uid_t) ids[0].getLargeIntValue();
    const auto gid = (gid_t) ids[1].getLargeIntValue();

    // This process's own temporary home must stay removable once it runs as that user.
    auto ownFiles = getTemporaryHome().findChildFiles (juce::File::findFilesAndDirectories, true);
    ownFiles.add (getTemporaryHome());
    for (const auto& file : ownFiles)
        [[maybe_unused]] const auto changed = ::chown (file.getFullPathName().toRawUTF8(), uid, gid);

    if (::getuid() == 0 && (::setgroups (0, nullptr) != 0 || ::setgid (gid) != 0 || ::setuid (uid) != 0))
        std::_Exit (CANNOT_DROP_PRIVILEGES);
    if (::geteuid() == 0 && uid != 0)
        std::_Exit (CANNOT_DROP_PRIVILEGES);
    return true;
}

// Runs the tests matching gtestFilter in a fresh copy of this program with the assignment
// ("NAME=value") added to its environment, behind the launcher's words when there are any (its
// program found on PATH, e.g. { "unshare", "-rm" }). Returns the child's wait status, -1 when this
// program's path cannot be read.
inline int runThisProgramAgain (std::string assignment, const char* gtestFilter, std::vector<std::string> launcher = {})
{
    // Its own path: behind a launcher, /proc/self/exe would name the launcher.
    char self[4096] {};
    if (::readlink ("/proc/self/exe", self, sizeof (self) - 1) <= 0)
        return -1;
    auto filter = std::string ("--gtest_filter=") + gtestFilter;
    std::vector<char*> environment;
    for (auto** entry = environ; *entry != nullptr; ++entry)
        environment.push_back (*entry);
    environment.push_back (assignment.data());
    environment.push_back (nullptr);
    std::vector<char*> arguments;
    for (auto& word : launcher)
        arguments.push_back (word.data());
    arguments.push_back (self);
    arguments.push_back (filter.data());
    arguments.push_back (nullptr);

    const pid_t child = ::fork();
    if (child == 0)
    {
        ::execvpe (arguments[0], arguments.data(), environment.data());
        ::_exit (127);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    return status;
}

// The parent side: runs the tests matching gtestFilter in a fresh copy of this program, with
// "uid:gid" of the user "nobody" in the given variable. Returns the child's wait status.
inline int runAsUnprivilegedChild (const char* variable, const char* gtestFilter)
{
    const auto* nobody = ::getpwnam ("nobody");
    const auto uid = nobody != nullptr ? nobody->pw_uid : (uid_t) 65534;
    const auto gid = nobody != nullptr ? nobody->pw_gid : (gid_t) 65534;
    return runThisProgramAgain (std::string (variable) + "=" + std::to_string (uid) + ":" + std::to_string (gid), gtestFilter);
}
} // namespace orbitone::test
