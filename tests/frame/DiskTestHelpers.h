#pragma once

#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"

#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <regex>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace orbitone::test::disk
{
// Every test starts from a machine without the product's support folder.
inline void removeSupportFolder() { QXVFolderManager::getRootFolder().deleteRecursively(); }

inline juce::StringArray readLogLines()
{
    juce::StringArray lines;
    lines.addLines (QXVLogger::getLogFile().loadFileAsString());
    if (! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);
    return lines;
}

struct LogLine
{
    std::string time;
    std::optional<std::string> instanceID;
    std::string label;
    std::optional<std::string> text; // absent when the line is the prefix alone
};

inline std::optional<LogLine> parseLogLine (const juce::String& line)
{
    static const std::regex pattern (
        R"(^\[(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)\](?:\[([0-9a-f]{8})\])?\[(TRACE|DEBUG|INFO |WARN |ERROR|FOCUS|INVLD)\]( ([\s\S]*))?$)");
    std::smatch match;
    const auto text = line.toStdString();
    if (! std::regex_match (text, match, pattern))
        return std::nullopt;

    LogLine parsed;
    parsed.time = match[1];
    if (match[2].matched)
        parsed.instanceID = match[2];
    parsed.label = match[3];
    if (match[4].matched)
        parsed.text = match[5];
    return parsed;
}

// Lines whose text (after the prefix) equals the given text.
inline int countLogLinesWithText (const juce::StringArray& lines, const std::string& text)
{
    int count = 0;
    for (const auto& line : lines)
        if (auto parsed = parseLogLine (line); parsed && parsed->text == text)
            ++count;
    return count;
}

// Runs the body in a forked child and returns its wait status. The child leaves with _exit, so no
// test-process teardown runs twice.
inline int runInChildProcess (const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit (body());

    int status = 0;
    ::waitpid (child, &status, 0);
    return status;
}

// The exit code of a child that could not become an unprivileged user; its test is then skipped.
constexpr int CANNOT_DROP_PRIVILEGES = 77;

// Write checks always pass for root, so checks of access run the body in a forked child as the
// user "nobody", in a home of its own that the body's support folder lies in. When the body
// returns 0, inspect sees that home before it is removed. Returns the child's exit code (128 plus
// the signal when it was killed).
inline int runAsNobody (const std::function<int (const juce::File& home)>& body,
                        const std::function<void (const juce::File& home)>& inspect = {})
{
    char pattern[] = "/tmp/orbitone-nobody-XXXXXX";
    if (::mkdtemp (pattern) == nullptr)
        return -1;
    const juce::File home { juce::String (pattern) };
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (uid == 0)
    {
        const auto* nobody = ::getpwnam ("nobody");
        uid = nobody != nullptr ? nobody->pw_uid : 65534;
        gid = nobody != nullptr ? nobody->pw_gid : 65534;
        [[maybe_unused]] const auto changed = ::chown (pattern, uid, gid);
    }
    const auto status = runInChildProcess ([&] {
        if (::getuid() == 0 && (::setgroups (0, nullptr) != 0 || ::setgid (gid) != 0 || ::setuid (uid) != 0))
            return CANNOT_DROP_PRIVILEGES;
        if (::geteuid() == 0)
            return CANNOT_DROP_PRIVILEGES;
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        ::alarm (60);
        return body (home);
    });
    const auto code = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    if (code == 0 && inspect)
        inspect (home);
    home.deleteRecursively();
    return code;
}
} // namespace orbitone::test::disk
