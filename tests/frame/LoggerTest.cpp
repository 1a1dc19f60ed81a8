/*
 * Tests the per-instance logger as the processor builds it: the header and footer around each
 * instance's lines, the eight-character identifier, level filtering in which FOCUS is written only
 * at its own level, the stream that gathers text per level until a flush, and the crash-report
 * signal handlers, both how they are installed and removed and what a crashing child process
 * leaves in the log. Lines are matched to an instance by the identifier in their prefix, so other
 * instances and static writes in the same file do not disturb a test.
 */
#include "DiskTestHelpers.h"

#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVGlobalInfo.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVLogger.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVThreadPoolManager.h"
#include "frame/QXVVersion.h"
#include "platform/QXVSystemInfo.h"
#include "support/ScopedProcessLocale.h"
#include "support/TestEnvironment.h"

#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <set>
#include <sys/resource.h>

using namespace orbitone::test::disk;

namespace
{
// 61 '=' characters, the same width as the BEGIN LOG and END LOG lines.
const std::string RULE (61, '=');

class Logger : public ::testing::Test
{
protected:
    void SetUp() override { removeSupportFolder(); }
    void TearDown() override { removeSupportFolder(); }

    // The cast gives access to getLogger, getGlobalInfo and the log stream.
    static std::unique_ptr<OrbitoneAudioProcessor> makeProcessor()
    {
        return std::unique_ptr<OrbitoneAudioProcessor> (dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()));
    }
};

// A real invalid access, not one the undefined-behaviour sanitizer stops first.
__attribute__ ((noinline, no_sanitize ("undefined"))) void writeThroughNull()
{
    // volatile keeps the store from being removed or reordered, so the write really reaches
    // address zero.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

// Recursion that no optimiser can turn into a loop or drop: its end lies beyond any stack.
volatile int recursionLimit = 1 << 30;
// Each call holds a 1024-byte volatile array, and adding frame[0] after the call keeps it from
// being a tail call; recursionLimit is volatile so the end test cannot be folded, and 2^30 levels
// of at least 1 KB each lie far past any stack.
__attribute__ ((noinline)) int overflowStack (int depth)
{
    volatile char frame[1024];
    frame[0] = (char) depth;
    if (depth >= recursionLimit)
        return frame[0];
    return overflowStack (depth + 1) + frame[0];
}

// The lines written by one instance, as (label, text) pairs. The start-up health and update
// requests write their own lines through the instance's logger whenever their pool threads get to
// it; they are left out.
std::vector<std::pair<std::string, std::optional<std::string>>> linesOf (const juce::String& instanceID)
{
    // Lines with another identifier or none, such as static writes, are dropped; rfind (prefix, 0)
    // == 0 is a starts-with test, and a text may be absent when the line is a bare prefix.
    std::vector<std::pair<std::string, std::optional<std::string>>> result;
    for (const auto& line : readLogLines())
        if (auto parsed = parseLogLine (line); parsed && parsed->instanceID == instanceID.toStdString())
            if (! (parsed->text.has_value() && (parsed->text->rfind ("[Ping Test-", 0) == 0 || parsed->text->rfind ("[Update Request-", 0) == 0)))
                result.emplace_back (parsed->label, parsed->text);
    return result;
}

std::vector<std::optional<std::string>> textsOf (const juce::String& instanceID)
{
    std::vector<std::optional<std::string>> texts;
    for (auto& line : linesOf (instanceID))
        texts.push_back (line.second);
    return texts;
}
} // namespace

TEST_F (Logger, HeaderAndFooterFrameEachInstancesLinesInOrder)
{
    auto processor = makeProcessor();
    auto* logger = processor->getLogger();
    ASSERT_NE (logger, nullptr);
    const auto id = logger->getInstanceID();

    // Later checks use index 3 for the product line, 4 for the identifier, 6 for the system line
    // and 15 for the log level. Memory is megabytes divided by 1024 in integers, so 16,384 MB
    // shows "16 GB" and 1,536 MB "1 GB".
    const std::vector<std::optional<std::string>> header {
        RULE,
        "====================      BEGIN LOG      ====================",
        RULE,
        ("Orbitone 1.2.0r13 " + QXVLogger::getWrapperTypeName ((int) processor->wrapperType)).toStdString(),
        "Instance ID: " + id.toStdString(),
        "Machine ID: ",
        QXVSystemInfo::getOperatingSystemLine().toStdString(),
        QXVSystemInfo::getCpuLine().toStdString(),
        "Memory: " + std::to_string (juce::SystemStats::getMemorySizeInMegabytes() / 1024) + " GB",
        juce::SystemStats::getDeviceDescription().trim().toStdString(),
        juce::SystemStats::getJUCEVersion().toStdString(),
        "",
        "Host App: " + juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName().toStdString(),
        "Executable: " + juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString(),
        "",
        "Log Level: INFO ",
        "Log Crash Reports: false",
        "",
        RULE,
    };
    EXPECT_EQ (textsOf (id), header);
    EXPECT_TRUE (juce::String (*header[6]).startsWith ("Linux "));
    EXPECT_EQ (*header[3], "Orbitone 1.2.0r13 Undefined") << "a processor made without a plug-in wrapper";

    // Every header line is written at INFO.
    for (auto& line : linesOf (id))
        EXPECT_EQ (line.first, "INFO ");

    // Destroying the processor ends its logger, which adds the three footer lines after the
    // header.
    processor.reset();
    auto withFooter = header;
    withFooter.insert (withFooter.end(), { RULE, "====================       END LOG       ====================", RULE });
    EXPECT_EQ (textsOf (id), withFooter);
}

TEST_F (Logger, EachInstanceHasItsOwnEightDigitIdentifier)
{
    std::set<std::string> seen;
    std::vector<std::unique_ptr<QXVLogger>> loggers;
    for (int i = 0; i < 8; ++i)
    {
        // Index 4 of each header is its identifier line, and the set of eight must hold no
        // duplicate.
        loggers.push_back (std::make_unique<QXVLogger> (nullptr));
        const auto id = loggers.back()->getInstanceID();
        EXPECT_EQ (id.length(), 8);
        EXPECT_TRUE (id.containsOnly ("0123456789abcdef")) << id;
        seen.insert (id.toStdString());
        EXPECT_EQ (textsOf (id).at (4), "Instance ID: " + id.toStdString());
    }
    EXPECT_EQ (seen.size(), 8u);
}

TEST_F (Logger, LevelFilterHonoursTheThresholdAndKeepsFocusExclusive)
{
    auto processor = makeProcessor();
    auto* settings = processor->getGlobalInfo();

    struct Case
    {
        int loggerLevel;
        std::string written; // first letters of the levels that reach the file
        bool header;
        std::string levelLine;
    };
    // Each row gives the LOG_LEVEL setting and the probes among levels 0 to 5 that reach the file.
    // The header appears only at INFO or below, its lines being INFO; -1 is labelled "INVLD" yet
    // passes TRACE to ERROR. FOCUS (5) is written only when the level is exactly 5, and then
    // nothing else is; 7 passes nothing.
    const Case cases[] = {
        { -1, "TDIWE", true, "Log Level: INVLD" }, { 0, "TDIWE", true, "Log Level: TRACE" },
        { 1, "DIWE", true, "Log Level: DEBUG" },   { 2, "IWE", true, "Log Level: INFO " },
        { 3, "WE", false, "" },                    { 4, "E", false, "" },
        { 5, "F", false, "" },                     { 7, "", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.loggerLevel);
        settings->setSetting ("LOG_LEVEL", c.loggerLevel);
        // A logger made with the processor reads LOG_LEVEL; each row makes a new one with its own
        // identifier, so linesOf ignores earlier rows' lines.
        QXVLogger logger (processor.get());
        EXPECT_EQ ((int) logger.getLogLevel(), c.loggerLevel);
        EXPECT_EQ ((int) settings->getSetting ("LOG_LEVEL", -100), c.loggerLevel);

        const auto headerLines = textsOf (logger.getInstanceID());
        EXPECT_EQ (! headerLines.empty(), c.header);
        if (c.header)
        {
            // Index 15 is the "Log Level" line of the header.
            EXPECT_EQ (headerLines.at (15), c.levelLine);
        }

        for (int level = 0; level <= 5; ++level)
            logger.writeToLog ("probe", (QXVLogLevel) level);

        std::string written;
        for (auto& line : linesOf (logger.getInstanceID()))
            if (line.second == "probe")
                written += line.first[0];
        EXPECT_EQ (written, c.written);
    }

    // Static writes are never filtered.
    settings->setSetting ("LOG_LEVEL", 7);
    QXVLogger silent (processor.get());
    QXVLogger::writeToLogStatic ("static focus", QXVLogLevel::FOCUS_LEVEL);
    EXPECT_EQ (countLogLinesWithText (readLogLines(), "static focus"), 1);

    // The level can change at run time and is stored for the next instance.
    silent.setLogLevel (QXVLogLevel::DEBUG_LEVEL);
    silent.writeToLog ("now visible", QXVLogLevel::DEBUG_LEVEL);
    EXPECT_EQ (countLogLinesWithText (readLogLines(), "now visible"), 1);
    EXPECT_EQ ((int) settings->getSetting ("LOG_LEVEL", -100), 1);
}

TEST_F (Logger, StreamsGatherEntriesPerLevelAndWriteThemOnFlush)
{
    auto processor = makeProcessor();
    // The start-up requests log from their pool threads; they are done before the streams are watched.
    auto* pools = dynamic_cast<QXVThreadPoolManager*> (processor->getThreadPoolManagerInterface());
    // The wait keeps the start-up requests' pool-thread lines from landing among the stream's.
    ASSERT_TRUE (orbitone::test::waitUntil ([pools] { return pools->getNumListedJobs() == 0; }, 10000));
    processor->getLogger()->setLogLevel (QXVLogLevel::TRACE_LEVEL);
    const auto id = processor->getLogger()->getInstanceID();
    // Lines of this instance so far, header included; newLines returns only what came after them.
    const auto before = linesOf (id).size();
    auto newLines = [&] {
        auto lines = linesOf (id);
        std::vector<std::pair<std::string, std::optional<std::string>>> fresh (lines.begin() + (long) before, lines.end());
        return fresh;
    };
    using Lines = std::vector<std::pair<std::string, std::optional<std::string>>>;

    {
        auto stream = processor->getLogStream();
        EXPECT_EQ (stream.getLogger(), processor->getLogger());

        // Text given no level is flushed as ERROR.
        stream << "no level yet " << 42;
        EXPECT_TRUE (newLines().empty()) << "nothing is written before a flush";
        stream << logFlush;
        EXPECT_EQ (newLines(), (Lines { { "ERROR", "no level yet 42" } }));

        // Repeating the same level keeps one entry, so "a", "b" and 2.5 join without spaces as
        // "ab2.5"; a new level starts a new entry.
        stream << logWarn << "a" << logWarn << "b" << 2.5 << logInfo << "c" << logFlush;
        EXPECT_EQ (newLines(), (Lines { { "ERROR", "no level yet 42" }, { "WARN ", "ab2.5" }, { "INFO ", "c" } }));

        // After a flush, text without a level continues at the last flushed level; a level with no
        // text writes the prefix alone.
        stream << "continued" << logDebug;
    }
    // Leaving the scope destroys the stream, which writes what it still held: "continued" at INFO
    // and a DEBUG entry with no text.
    EXPECT_EQ (newLines(), (Lines { { "ERROR", "no level yet 42" },
                                    { "WARN ", "ab2.5" },
                                    { "INFO ", "c" },
                                    { "INFO ", "continued" },
                                    { "DEBUG", std::nullopt } }));

    // Each entry is filtered by its own level.
    processor->getLogger()->setLogLevel (QXVLogLevel::WARN_LEVEL);
    // The temporary stream writes when destroyed at the end of the statement; at WARN the DEBUG
    // and FOCUS entries are dropped, so "kept" alone is added and the count reaches six.
    processor->getLogStream() << logDebug << "dropped" << logError << "kept" << logFocus << "focus dropped";
    EXPECT_EQ (newLines().back(), (std::pair<std::string, std::optional<std::string>> { "ERROR", "kept" }));
    EXPECT_EQ (newLines().size(), 6u);

    // Numbers are written alike whatever locale the host set for the process.
    {
        const orbitone::test::ScopedProcessLocale german (orbitone::test::DECIMAL_COMMA_LOCALE);
        ASSERT_TRUE (german.isSet());
        // In a decimal-comma locale the numbers must still use a point; 1.0e-7 prints as "1e-07".
        processor->getLogStream() << logWarn << 0.5 << " " << 2.5f << " " << 1.0e-7 << " " << 1234 << logFlush;
    }
    EXPECT_EQ (newLines().back(), (std::pair<std::string, std::optional<std::string>> { "WARN ", "0.5 2.5 1e-07 1234" }));
}

TEST_F (Logger, CrashReportHandlersComeAndGoWithTheLoggersThatAskForThem)
{
    // The SIGSEGV action before any logger asks is saved for the comparisons below.
    struct sigaction original {};
    ::sigaction (SIGSEGV, nullptr, &original);

    auto first = std::make_unique<QXVLogger> (nullptr);
    auto second = std::make_unique<QXVLogger> (nullptr);
    first->setLogCrashReports (true);
    second->setLogCrashReports (true);

    struct sigaction installed {};
    ::sigaction (SIGSEGV, nullptr, &installed);
    EXPECT_NE (installed.sa_handler, original.sa_handler);

    // With one of two requesting loggers gone, the handler stays for the other.
    first.reset();
    struct sigaction current {};
    ::sigaction (SIGSEGV, nullptr, &current);
    EXPECT_EQ (current.sa_handler, installed.sa_handler) << "another logger still wants crash reports";

    // Once the last logger stops asking, none of the six signals keeps the logger's handler and
    // SIGSEGV gets its saved action back.
    second->setLogCrashReports (false);
    for (int signalNumber : { SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS })
    {
        ::sigaction (signalNumber, nullptr, &current);
        EXPECT_NE (current.sa_handler, installed.sa_handler) << signalNumber;
    }
    ::sigaction (SIGSEGV, nullptr, &current);
    EXPECT_EQ (current.sa_handler, original.sa_handler);
}

TEST_F (Logger, ACrashingPluginProcessLeavesItsCrashReportInTheLog)
{
    {
        // The settings object is destroyed at once, so a processor made later reads CRASH_LOG as
        // true and its header says so.
        QXVGlobalInfo settings (nullptr);
        settings.setSetting ("CRASH_LOG", true);
    }

    struct Case
    {
        const char* name;
        int signalNumber;
        void (*crash)();
    };
    const Case cases[] = {
        { "SIGSEGV", SIGSEGV, &writeThroughNull },   // a fault the kernel raises
        { "SIGABRT", SIGABRT, [] { std::abort(); } }, // a signal the process sends itself
        // A stack overflow: the handler runs on the alternate signal stack, the thread's own is used up.
        { "SIGSEGV", SIGSEGV, [] { (void) overflowStack (0); } },
    };

    for (const auto& c : cases)
    {
        // &c - cases is the row index, telling the two SIGSEGV rows apart.
        SCOPED_TRACE (testing::Message() << c.name << ", case " << (&c - cases));
        // Each case starts without a log file, so the crash line found belongs to this child.
        QXVLogger::getLogFile().deleteFile();

        const auto started = juce::Time::getCurrentTime();
        const auto status = runInChildProcess ([&c] {
            auto processor = std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
            // Core dumps are turned off so the crash leaves no core file; return 3 is reached only
            // if the crash did not end the child, and the status check rejects it.
            const rlimit noCore { 0, 0 };
            ::setrlimit (RLIMIT_CORE, &noCore);
            c.crash();
            return 3;
        });
        // The report is handed on to the previous handler: the default one ends the child by the
        // signal, a sanitizer's ends it with its own exit code.
        ASSERT_TRUE (WIFSIGNALED (status) || (WIFEXITED (status) && WEXITSTATUS (status) != 0 && WEXITSTATUS (status) != 3))
            << "child status " << status;
        if (WIFSIGNALED (status))
        {
            EXPECT_EQ (WTERMSIG (status), c.signalNumber);
        }

        const auto lines = readLogLines();
        int crashLine = -1;
        // The loop keeps overwriting crashLine, so the last matching line is used.
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains ("] Crash: "))
                crashLine = i;
        ASSERT_GE (crashLine, 0) << lines.joinIntoString ("\n");
        EXPECT_EQ (countLogLinesWithText (lines, "Log Crash Reports: true"), 1);

        const auto crash = parseLogLine (lines[crashLine]);
        ASSERT_TRUE (crash.has_value()) << lines[crashLine];
        // The report has no identifier, which also tells its lines from the health request's
        // below.
        EXPECT_FALSE (crash->instanceID.has_value());
        EXPECT_EQ (crash->label, "ERROR");

        // The local time as juce::Time prints it, within the seconds the child lived.
        bool timeMatches = false;
        // Every whole second from the floored start to now is tried: a start at 12:00:03.750
        // begins at 12:00:03.000. toString (true, true, true, false) prints date, time and seconds
        // on a 12-hour clock.
        for (auto t = started.toMilliseconds() / 1000 * 1000; t <= juce::Time::currentTimeMillis(); t += 1000)
            timeMatches = timeMatches || *crash->text == ("Crash: " + juce::Time (t).toString (true, true, true, false)).toStdString();
        EXPECT_TRUE (timeMatches) << *crash->text;

        ASSERT_LT (crashLine + 2, lines.size());
        const auto type = parseLogLine (lines[crashLine + 1]);
        ASSERT_TRUE (type.has_value());
        // The next line names the signal and its number, such as "Exception Type: SIGSEGV (11)" on
        // Linux, with the crash line's stamp.
        EXPECT_EQ (type->text, std::string ("Exception Type: ") + c.name + " (" + std::to_string (c.signalNumber) + ")");
        EXPECT_EQ (type->time, crash->time);

        int frames = 0;
        for (int i = crashLine + 2; i < lines.size(); ++i)
        {
            const auto frame = parseLogLine (lines[i]);
            ASSERT_TRUE (frame.has_value()) << lines[i];
            // The start-up health request may still log from its pool thread while the report is
            // written; its lines carry the instance's identifier, the report's do not.
            if (frame->instanceID.has_value())
                continue;
            EXPECT_EQ (frame->label, "ERROR");
            EXPECT_FALSE (frame->text->empty());
            ++frames;
        }
        // Between 2 and 128 report lines must follow the type line.
        EXPECT_GE (frames, 2);
        EXPECT_LE (frames, 128);
    }
}
