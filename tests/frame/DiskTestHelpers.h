#pragma once

#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"

#include <functional>
#include <optional>
#include <regex>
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
} // namespace orbitone::test::disk
