/*
 * Tests the one log file that every logger and the static writer append to: the prefix of time,
 * label and optional instance identifier, how a message is split into lines, the trim a new logger
 * applies to an oversized file before its header, and that threads or separate processes writing
 * at once never interleave the lines of one message. Each test starts from a removed support
 * folder and a freshly created log file, and reads the file back through readLogLines and
 * parseLogLine.
 */
#include "DiskTestHelpers.h"

#include "frame/QXVLogger.h"

#include <gtest/gtest.h>
#include <thread>

using namespace orbitone::test::disk;

namespace
{
class LogFile : public ::testing::Test
{
protected:
    // Removing the folder first keeps an earlier run's lines and settings out; creating the file
    // after lets tests that fork or replace its contents start from an empty, existing file.
    void SetUp() override
    {
        removeSupportFolder();
        ASSERT_TRUE (QXVLogger::getLogFile().create().wasOk());
    }
    void TearDown() override { removeSupportFolder(); }
};

juce::MemoryBlock patternBytes (size_t size)
{
    juce::MemoryBlock block (size);
    auto* bytes = static_cast<uint8_t*> (block.getData());
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (uint8_t) ('a' + (i * 7 + i / 1000) % 26);
    return block;
}

juce::MemoryBlock readLogBytes()
{
    juce::MemoryBlock block;
    QXVLogger::getLogFile().loadFileAsData (block);
    return block;
}
} // namespace

TEST_F (LogFile, StaticLinesCarryTimeAndLabelWithoutIdentifierAtEveryLevel)
{
    const auto before = juce::Time::getCurrentTime();
    // Levels 0 to 6 cover every label, 6 printing as "INVLD"; static writes carry no instance
    // identifier.
    for (int level = 0; level <= 6; ++level)
        QXVLogger::writeToLogStatic ("level " + juce::String (level), (QXVLogLevel) level);
    const auto after = juce::Time::getCurrentTime();

    const auto lines = readLogLines();
    ASSERT_EQ (lines.size(), 7);
    const char* labels[] = { "TRACE", "DEBUG", "INFO ", "WARN ", "ERROR", "FOCUS", "INVLD" };
    for (int i = 0; i < 7; ++i)
    {
        const auto parsed = parseLogLine (lines[i]);
        ASSERT_TRUE (parsed.has_value()) << lines[i];
        EXPECT_FALSE (parsed->instanceID.has_value());
        EXPECT_EQ (parsed->label, labels[i]);
        EXPECT_EQ (parsed->text, "level " + std::to_string (i));

        // The stamp is UTC with milliseconds.
        const auto stamp = juce::Time::fromISO8601 (juce::String (parsed->time));
        // The stamp must parse as ISO 8601 and fall within the span of the writes, give or take a
        // millisecond.
        EXPECT_GE (stamp.toMilliseconds(), before.toMilliseconds() - 1);
        EXPECT_LE (stamp.toMilliseconds(), after.toMilliseconds() + 1);
    }
}

TEST_F (LogFile, MessagesSplitIntoLinesThatShareOnePrefix)
{
    struct Case
    {
        juce::String text;
        std::vector<std::optional<std::string>> lines;
    };
    // std::nullopt is a line with the prefix and no text. Only the message's end is trimmed, so "
    // \n\t " keeps the first line's three spaces and leaves a second line with no text, while
    // "one\n\ntwo" keeps its middle line as "". Only "\n" splits: a "\r" before it is dropped and
    // a lone "\r" stays in the text.
    const Case cases[] = {
        { "", { std::nullopt } },
        { "  \t ", { std::nullopt } },
        { "   \n\t ", { "   ", std::nullopt } },
        { "one\r\ntwo", { "one", "two" } },
        { "one\ntwo", { "one", "two" } },
        { "one\n\ntwo", { "one", "", "two" } },
        { "trailing   \n", { "trailing" } },
        { "lone\rreturn", { "lone\rreturn" } },
        { "  indented", { "  indented" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.toStdString());
        // Emptied for each case so every line read belongs to this one message.
        QXVLogger::getLogFile().replaceWithText ({});
        QXVLogger::writeToLogStatic (c.text, QXVLogLevel::WARN_LEVEL);

        juce::StringArray lines;
        lines.addTokens (QXVLogger::getLogFile().loadFileAsString(), "\n", "");
        // Splitting on "\n" leaves an empty last token when the file ends in a newline; it is
        // removed before counting.
        ASSERT_EQ (lines[lines.size() - 1], "") << "every message ends with one newline";
        lines.remove (lines.size() - 1);
        ASSERT_EQ ((size_t) lines.size(), c.lines.size());

        std::string firstTime;
        for (int i = 0; i < lines.size(); ++i)
        {
            const auto parsed = parseLogLine (lines[i]);
            ASSERT_TRUE (parsed.has_value()) << lines[i];
            EXPECT_EQ (parsed->text, c.lines[(size_t) i]);
            // Every line of one message carries the stamp of its first line.
            if (i == 0)
                firstTime = parsed->time;
            EXPECT_EQ (parsed->time, firstTime);
        }
    }
}

TEST_F (LogFile, ALogOverTenMebibytesKeepsItsLastMebibyteBeforeTheNewHeader)
{
    const auto logFile = QXVLogger::getLogFile();

    // Exactly the limit: only appended to.
    const auto atLimit = patternBytes ((size_t) QXVLogger::MAX_LOG_FILE_BYTES);
    // A file of exactly MAX_LOG_FILE_BYTES is left whole: the new logger only appends, so the
    // result is longer and starts with the same bytes.
    logFile.replaceWithData (atLimit.getData(), atLimit.getSize());
    {
        // The scope ends the logger before the file is read, so everything it writes is in the
        // file.
        QXVLogger logger (nullptr);
    }
    auto bytes = readLogBytes();
    ASSERT_GT (bytes.getSize(), atLimit.getSize());
    EXPECT_EQ (std::memcmp (bytes.getData(), atLimit.getData(), atLimit.getSize()), 0);

    // One byte over: cut to the last mebibyte, then the header follows.
    const auto overLimit = patternBytes ((size_t) QXVLogger::MAX_LOG_FILE_BYTES + 1);
    logFile.replaceWithData (overLimit.getData(), overLimit.getSize());
    juce::String instanceID;
    {
        QXVLogger logger (nullptr);
        instanceID = logger.getInstanceID();
    }
    bytes = readLogBytes();
    // After the trim, the first TRIMMED_LOG_FILE_BYTES of the file must equal the last that many
    // bytes of the oversized content, with the header right after them.
    const auto kept = (size_t) QXVLogger::TRIMMED_LOG_FILE_BYTES;
    ASSERT_GT (bytes.getSize(), kept);
    EXPECT_EQ (std::memcmp (bytes.getData(), static_cast<const char*> (overLimit.getData()) + overLimit.getSize() - kept, kept), 0);

    const auto appended = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()) + kept, (int) (bytes.getSize() - kept));
    EXPECT_TRUE (appended.startsWith ("[")) << appended.substring (0, 80);
    // The BEGIN LOG line carries the new logger's identifier, tying the header to the logger that
    // trimmed.
    EXPECT_TRUE (appended.contains ("[" + instanceID + "][INFO ] ====================      BEGIN LOG      ===================="));
    EXPECT_FALSE (logFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*temp*").size() > 0)
        << "no temporary file is left beside the log";
}

namespace
{
// Each line also carries 200 bytes of padding, so one message is over 800 bytes.
constexpr int MESSAGES = 150;
constexpr int LINES_PER_MESSAGE = 4;
const juce::String PADDING = juce::String::repeatedString ("x", 200);

// Writes MESSAGES messages of LINES_PER_MESSAGE lines, each line naming its writer and message.
void writeMessages (QXVLogger* logger, int writer)
{
    for (int m = 0; m < MESSAGES; ++m)
    {
        juce::StringArray lines;
        for (int l = 0; l < LINES_PER_MESSAGE; ++l)
            lines.add ("writer " + juce::String (writer) + " message " + juce::String (m) + " line " + juce::String (l) + PADDING);
        // A null logger selects the static writer, whose lines have no identifier.
        if (logger != nullptr)
            logger->writeToLog (lines.joinIntoString ("\n"), QXVLogLevel::INFO_LEVEL);
        else
            QXVLogger::writeToLogStatic (lines.joinIntoString ("\n"), QXVLogLevel::INFO_LEVEL);
    }
}

// Every message of every writer is present, and its lines follow one another.
void expectWholeMessages (int writers)
{
    const auto lines = readLogLines();
    // Five writers, for instance, must give 5 × 150 × 4 = 3000 lines.
    ASSERT_EQ (lines.size(), writers * MESSAGES * LINES_PER_MESSAGE);

    std::map<std::string, int> messagesPerWriter;
    // Stepping by LINES_PER_MESSAGE works only if every message starts on a multiple of four; one
    // stray line shifts every later group and fails the comparisons.
    for (int i = 0; i < lines.size(); i += LINES_PER_MESSAGE)
    {
        const auto head = parseLogLine (lines[i]);
        ASSERT_TRUE (head.has_value()) << lines[i];
        // The head's text up to " line", such as "writer 2 message 17", must open every line of
        // the group, each with its own line number and the head's identifier.
        const auto message = juce::String (*head->text).upToFirstOccurrenceOf (" line", false, false);
        for (int l = 0; l < LINES_PER_MESSAGE; ++l)
        {
            const auto parsed = parseLogLine (lines[i + l]);
            ASSERT_TRUE (parsed.has_value()) << lines[i + l];
            EXPECT_EQ (parsed->instanceID, head->instanceID);
            EXPECT_EQ (parsed->text, (message + " line " + juce::String (l) + PADDING).toStdString());
        }
        ++messagesPerWriter[message.upToFirstOccurrenceOf (" message", false, false).toStdString()];
    }

    for (int writer = 0; writer < writers; ++writer)
        EXPECT_EQ (messagesPerWriter["writer " + std::to_string (writer)], MESSAGES);
}
} // namespace

TEST_F (LogFile, ConcurrentWritersNeverMixLinesOfDifferentMessages)
{
    // Both loggers exist before the file is emptied, so their header lines are gone and only
    // message lines remain to count.
    QXVLogger first (nullptr);
    QXVLogger second (nullptr);
    QXVLogger::getLogFile().replaceWithText ({});

    std::vector<std::thread> threads;
    // Two threads share each logger and a fifth uses the static writer, so mixing is checked
    // within an instance, across instances and against static writes.
    threads.emplace_back (writeMessages, &first, 0);
    threads.emplace_back (writeMessages, &first, 1);
    threads.emplace_back (writeMessages, &second, 2);
    threads.emplace_back (writeMessages, &second, 3);
    threads.emplace_back (writeMessages, nullptr, 4);
    for (auto& thread : threads)
        thread.join();

    expectWholeMessages (5);
}

// Hosts may run instances in separate processes that share the one log file.
TEST_F (LogFile, InstancesInSeparateProcessesNeverMixLines)
{
    std::vector<pid_t> children;
    for (int writer = 0; writer < 3; ++writer)
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            // Each child writes with the static writer only; _exit ends it without running atexit
            // handlers or static destructors copied from the parent.
            writeMessages (nullptr, writer);
            ::_exit (0);
        }
        children.push_back (child);
    }
    for (auto child : children)
    {
        int status = 0;
        ::waitpid (child, &status, 0);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }

    // No logger writes a header here and the file was created empty, so exactly 3 × 150 × 4 lines
    // are expected.
    expectWholeMessages (3);
}
