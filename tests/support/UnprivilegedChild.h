#pragma once

// The child side of tests that must run as an unprivileged user (root passes every access check):
// the parent starts this test program afresh with "uid:gid" in an environment variable, and the
// child hands its own temporary home to that user and drops to it before doing anything else.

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

// The parent side: runs the tests matching gtestFilter in a fresh copy of this program, with
// "uid:gid" of the user "nobody" in the given variable. Returns the child's wait status.
inline int runAsUnprivilegedChild (const char* variable, const char* gtestFilter)
{
    const auto* nobody = ::getpwnam ("nobody");
    const auto uid = nobody != nullptr ? nobody->pw_uid : (uid_t) 65534;
    const auto gid = nobody != nullptr ? nobody->pw_gid : (gid_t) 65534;
    auto assignment = std::string (variable) + "=" + std::to_string (uid) + ":" + std::to_string (gid);
    auto filter = std::string ("--gtest_filter=") + gtestFilter;
    std::vector<char*> environment;
    for (auto** entry = environ; *entry != nullptr; ++entry)
        environment.push_back (*entry);
    environment.push_back (assignment.data());
    environment.push_back (nullptr);
    char program[] = "/proc/self/exe";
    char* const arguments[] = { program, filter.data(), nullptr };

    const pid_t child = ::fork();
    if (child == 0)
    {
        ::execve (program, arguments, environment.data());
        ::_exit (127);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    return status;
}
} // namespace orbitone::test
