// The changelog of an offered version: its lines in their fonts, read lazily, scrolled, and never
// read beyond what the update check writes.

#include "frame/QXVFolderManager.h"
#include "online/QXVCheckForUpdateJob.h"
#include "support/HostileFiles.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVChangelogViewport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbitone::test;

namespace
{
using Line = std::pair<juce::String, float>; // text and font height

// Splits at each '\n' and pairs every line with the font height of the attribute covering its
// first character, or 0 when none does. An empty line takes the attribute covering its '\n', and a
// final newline adds no empty line.
std::vector<Line> linesWithFonts (const juce::AttributedString& attributed)
{
    const auto fontAt = [&attributed] (int index)
    {
        for (int i = 0; i < attributed.getNumAttributes(); ++i)
            if (attributed.getAttribute (i).range.contains (index))
                return attributed.getAttribute (i).font.getHeight();
        return 0.0f;
    };
    std::vector<Line> lines;
    const auto& text = attributed.getText();
    for (int start = 0; start < text.length();)
    {
        auto end = text.indexOfChar (start, '\n');
        if (end < 0)
            end = text.length();
        lines.emplace_back (text.substring (start, end), fontAt (start));
        start = end + 1;
    }
    return lines;
}

// Writes through the update check's own writer, so the tests read exactly what it saves. A failed
// write is reported, but the file is still returned.
juce::File writeChangelogFor (const juce::String& version, const juce::String& text)
{
    const auto file = QXVFolderManager::getUpdateChangelog (version);
    file.getParentDirectory().createDirectory();
    EXPECT_EQ (QXVCheckForUpdateJob::writeChangelog (file, text), QXVSafeFileWriter::Result::Ok);
    return file;
}

TEST (ChangelogViewport, LinesInTheirFontsAsTheUpdateCheckSavesThem)
{
    const float large = juce::Font (QXVInterfaceDefines::Fonts::INTERTEXT_LG).getHeight();
    const float small = juce::Font (QXVInterfaceDefines::Fonts::INTERTEXT_SM).getHeight();
    ASSERT_GT (large, small);

    struct Case
    {
        const char* name;
        juce::String text;
        std::vector<Line> lines;
    };
    // The expected lines show each source line followed by one empty line, with one more before a
    // heading. Only a bare dotted version such as "1.2.0" is large, and only after its spaces are
    // trimmed. "v1.2.0" and a plain number stay small, other lines keep their leading spaces, and
    // blank text gives no lines.
    const Case cases[] {
        { "a heading and a line", "1.2.0\n- Fix", { { "1.2.0", large }, { "", small }, { "- Fix", small } } },
        { "a later heading",
          "1.2.0\n- Fix\n1.1.0\n- Old",
          { { "1.2.0", large },
            { "", small },
            { "- Fix", small },
            { "", small },
            { "", small },
            { "1.1.0", large },
            { "", small },
            { "- Old", small } } },
        { "spaces around a heading, leading spaces kept elsewhere",
          "Notes\n  1.3.0 \n  - indented",
          { { "Notes", small }, { "", small }, { "", small }, { "1.3.0", large }, { "", small }, { "  - indented", small } } },
        { "no headings", "v1.2.0\n2024", { { "v1.2.0", small }, { "", small }, { "2024", small } } },
        { "blank text", " \n ", {} },
    };

    for (const auto& c : cases)
    {
        // Every case overwrites the same changelog file before reading it back.
        const auto file = writeChangelogFor ("1.2.0", c.text);
        const auto attributed = QXVChangelogViewport::buildChangelogText (QXVChangelogViewport::readChangelog (file));
        EXPECT_EQ (linesWithFonts (attributed), c.lines) << c.name;
        for (int i = 0; i < attributed.getNumAttributes(); ++i)
            EXPECT_EQ (attributed.getAttribute (i).colour, QXVInterfaceDefines::Colors::MONO_100) << c.name;
        EXPECT_EQ (attributed.getJustification(), juce::Justification::topLeft);
    }
}

TEST (ChangelogViewport, ReadsOnlyWhatTheUpdateCheckWouldWrite)
{
    // A null file and a folder both read as empty.
    EXPECT_EQ (QXVChangelogViewport::readChangelog (juce::File()), "");
    EXPECT_EQ (QXVChangelogViewport::readChangelog (getTemporaryHome()), "") << "a folder";

    // One ASCII byte, then two-byte characters: the limit falls inside one of them.
    std::string utf8 ("a");
    // 1 + 2 x 524288 = 1048577 bytes. After the leading byte every character boundary sits at an
    // odd offset. Expecting one byte under the limit therefore means the split character is
    // dropped, and the text ends on a whole é.
    for (int i = 0; i < 512 * 1024; ++i)
        utf8 += "\xc3\xa9";
    const auto text = juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    const auto file = getTemporaryHome().getChildFile ("large-changelog.txt");
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    ASSERT_GT (file.getSize(), 1024 * 1024);

    const auto read = QXVChangelogViewport::readChangelog (file);
    EXPECT_EQ (read.getNumBytesAsUTF8(), QXVChangelogViewport::maximumChangelogBytes - 1);
    EXPECT_TRUE (text.startsWith (read));
    EXPECT_EQ (read.getLastCharacter(), (juce::juce_wchar) 0xE9);
}

// The view reads on the message thread: a pipe at the changelog's name would hold it for ever, and
// a link to /dev/zero would keep it reading. Both give up within a real changelog's time.
TEST (ChangelogViewport, APipeOrALinkToADeviceAtTheChangelogsNameIsGivenUpAtOnce)
{
    const auto real = writeChangelogFor ("1.2.0", "1.2.0\n- Fix");
    const auto changelog = QXVFolderManager::getUpdateChangelog ("1.3.0");
    for (const auto kind : { HostileKind::Fifo, HostileKind::LinkToZero })
    {
        SCOPED_TRACE (nameOf (kind));
        changelog.deleteFile();
        makeHostileFile (kind, changelog);
        // Where the reader could wait or read for ever, the child is stopped instead.
        const pid_t child = ::fork();
        // In the child, alarm (20) lets SIGALRM end a read that blocks or never stops, and _exit
        // reports the outcome without running the parent's exit handlers.
        if (child == 0)
        {
            ::alarm (20);
            const auto timeOf = [] (const juce::File& file, juce::String& text) {
                const auto start = juce::Time::getMillisecondCounterHiRes();
                text = QXVChangelogViewport::readChangelog (file);
                return juce::Time::getMillisecondCounterHiRes() - start;
            };
            double usual = 1.0e9, hostile = 1.0e9;
            juce::String realText, hostileText;
            // Best of three timings for each file. The real one must read back with CRLF line
            // endings, the hostile one empty and no more than 0.5 s slower.
            for (int attempt = 0; attempt < 3; ++attempt)
            {
                usual = std::min (usual, timeOf (real, realText));
                hostile = std::min (hostile, timeOf (changelog, hostileText));
            }
            ::_exit (realText != "1.2.0\r\n- Fix" || hostileText.isNotEmpty() ? 1 : hostile > usual + 500.0 ? 2 : 0);
        }
        int status = 0;
        ::waitpid (child, &status, 0);
        // WIFEXITED is false when the alarm's signal ended the child.
        ASSERT_TRUE (WIFEXITED (status)) << "the changelog's reader waited on the pipe or read the device for ever";
        EXPECT_EQ (WEXITSTATUS (status), 0) << "1: a wrong text, 2: slower than a real changelog by more than 0.5 s";
    }
    changelog.deleteFile();
}

TEST (ChangelogViewport, LaysOutAtTheFirstPaintThatFindsTheFile)
{
    UiTestProcessor processor;
    QXVChangelogViewport view (&processor, "7.0.1");
    view.setSize (404, 165);
    auto& content = view.getContent();
    auto& viewport = view.getViewport();
    // Removed first, so the first render finds no file and lays out no lines.
    QXVFolderManager::getUpdateChangelog ("7.0.1").deleteFile();

    renderComponent (view);
    EXPECT_EQ (content.mTextLayout.getNumLines(), 0) << "no file yet";
    EXPECT_FALSE (viewport.getVerticalScrollBar().isVisible());

    juce::String text ("7.0.1");
    for (int i = 0; i < 40; ++i)
        text << "\n- A change described at some length, long enough to wrap within the card";
    writeChangelogFor ("7.0.1", text);
    const auto first = renderComponent (view);
    // Forty wrapped entries give over 80 lines. The expected width of 400 equals the 404-px view
    // less the 4-px bar thickness checked below, the height is the text's plus 16, and no line
    // runs past x 365.
    ASSERT_GT (content.mTextLayout.getNumLines(), 80);
    EXPECT_EQ (content.getWidth(), 400);
    EXPECT_EQ (content.getHeight(), juce::roundToInt (content.mTextLayout.getHeight()) + 16);
    for (int i = 0; i < content.mTextLayout.getNumLines(); ++i)
        EXPECT_LE (content.mTextLayout.getLine (i).getLineBoundsX().getEnd(), 365.0f);
    EXPECT_TRUE (viewport.getVerticalScrollBar().isVisible());
    EXPECT_EQ (viewport.getScrollBarThickness(), 4);
    EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible());
    EXPECT_GT (meanBrightness (first, { 14, 0, 100, 20 }), 0.05f) << "the heading is drawn";

    // Kept for good: a new file changes nothing.
    const int lines = content.mTextLayout.getNumLines();
    writeChangelogFor ("7.0.1", "7.0.1\n- Short");
    renderComponent (view);
    EXPECT_EQ (content.mTextLayout.getNumLines(), lines);
}
} // namespace
