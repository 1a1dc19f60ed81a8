// The changelog of an offered version: its lines in their fonts, read lazily, scrolled, and never
// read beyond what the update check writes.

#include "frame/QXVFolderManager.h"
#include "online/QXVCheckForUpdateJob.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVChangelogViewport.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

namespace
{
using Line = std::pair<juce::String, float>; // text and font height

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

juce::File writeChangelogFor (const juce::String& version, const juce::String& text)
{
    const auto file = QXVFolderManager::getUpdateChangelog (version);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (QXVCheckForUpdateJob::writeChangelog (file, text));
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
    EXPECT_EQ (QXVChangelogViewport::readChangelog (juce::File()), "");
    EXPECT_EQ (QXVChangelogViewport::readChangelog (getTemporaryHome()), "") << "a folder";

    // One ASCII byte, then two-byte characters: the limit falls inside one of them.
    std::string utf8 ("a");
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

TEST (ChangelogViewport, LaysOutAtTheFirstPaintThatFindsTheFile)
{
    UiTestProcessor processor;
    QXVChangelogViewport view (&processor, "7.0.1");
    view.setSize (404, 165);
    auto& content = view.getContent();
    auto& viewport = view.getViewport();
    QXVFolderManager::getUpdateChangelog ("7.0.1").deleteFile();

    renderComponent (view);
    EXPECT_EQ (content.mTextLayout.getNumLines(), 0) << "no file yet";
    EXPECT_FALSE (viewport.getVerticalScrollBar().isVisible());

    juce::String text ("7.0.1");
    for (int i = 0; i < 40; ++i)
        text << "\n- A change described at some length, long enough to wrap within the card";
    writeChangelogFor ("7.0.1", text);
    const auto first = renderComponent (view);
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
