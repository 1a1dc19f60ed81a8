/*
 * Tests the dice button in both modes. In sub-preset mode it draws from the group's category
 * folders, leaving out the current name in any case and the User folder's DEFAULT, and loads with
 * a fade on a left or a right click. In full preset mode it draws from every pack folder under the
 * presets folder, User first, leaving out the current preset and "Default", and reads each pack's
 * metadata. It reports files it cannot load or find as issue cards. Packs whose metadata is
 * refused are left out and logged once per path however often it is pressed.
 */
#include "PresetBarFixture.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "frame/QXVLogger.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "frame/QXVCurrentPresetInfo.h"
#include "frame/QXVPresetManagerInterface.h"
#include "ui/views/QXVTopBarRandomPresetButton.h"

using namespace orbitone::test;
using namespace orbitone::test::presetbar;

namespace
{
// Builds dice buttons against the fixture's sub-preset tree.
class RandomPreset : public SubPresetTree
{
protected:
    // Sets the button up the way the panel's bar does: non-toggling, in sub-preset mode, on
    // EFFECT_NODE and the test group.
    std::unique_ptr<QXVTopBarRandomPresetButton> makeSubPresetButton()
    {
        auto button = std::make_unique<QXVTopBarRandomPresetButton> (processor.get());
        button->setClickingTogglesState (false);
        button->mSubPresetMode = true;
        button->mNodeID = EFFECT_NODE;
        button->mSubPresetGroupName = GROUP;
        return button;
    }

    // Paths relative to the group folder, such as "Cat/A.xml", so expected lists do not depend on
    // where the folder is.
    static juce::StringArray relativePaths (const juce::Array<juce::File>& files)
    {
        juce::StringArray paths;
        for (const auto& file : files)
            paths.add (file.getRelativePathFrom (QXVFolderManager::getSubPresetsFolder (GROUP)));
        return paths;
    }
};
} // namespace

TEST_F (RandomPreset, SubPresetCandidatesLeaveOutTheCurrentOneAndTheUsersInitialisePreset)
{
    struct Case
    {
        const char* label;
        juce::StringArray files;
        juce::String current;
        juce::StringArray expected;
    };
    // Expected lists come sorted by path (Cat, Other, User). Only DEFAULT under User is dropped,
    // whatever its case.
    const Case cases[] = {
        { "the current one is never drawn", { "Cat/A.xml", "Cat/B.xml" }, "B", { "Cat/A.xml" } },
        { "the current name matches ignoring case", { "Cat/A.xml", "Cat/B.xml" }, "b", { "Cat/A.xml" } },
        { "only the current one: nothing", { "Cat/B.xml" }, "B", {} },
        { "the user's DEFAULT in any case is never drawn, a category's can be",
          { "User/DEFAULT.xml", "User/mine.xml", "Cat/Default.xml", "Other/default.XML" },
          "",
          { "Cat/Default.xml", "Other/default.XML", "User/mine.xml" } },
        { "a name of no file excludes only the user's default", { "User/default.XML", "Cat/x.xml" }, "renamed", { "Cat/x.xml" } },
        { "loose files are never drawn", { "loose.xml", "Cat/a.xml" }, "", { "Cat/a.xml" } },
        { "no sub-presets: nothing", {}, "", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts from an empty tree, so files from earlier cases cannot become
        // candidates.
        QXVFolderManager::getSubPresetsRootFolder().deleteRecursively();
        for (const auto& path : c.files)
            writeSubPreset (path);
        // The current name is set before the button is built, and candidates are listed from that
        // state.
        setSubPresetName (c.current);
        auto button = makeSubPresetButton();
        EXPECT_EQ (relativePaths (button->_getSubPresetCandidates()), c.expected);
    }
}

// With A and B present and B current, every draw can only be A. This holds for both mouse buttons.
TEST_F (RandomPreset, EveryPressOfAnyButtonLoadsTheOtherSubPresetWithAFade)
{
    writeSubPreset ("Cat/A.xml");
    writeSubPreset ("Cat/B.xml");
    auto button = makeSubPresetButton();
    TestWindow window (*button, 24, 24);
    button->setBounds (0, 0, 24, 24);
    MessageLog log (processor.get(), { "SUB_PRESET_LOAD_FINISHED" });

    const juce::ModifierKeys buttons[] = { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
                                           juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier };
    int presses = 0;
    for (const auto& mouseButton : buttons)
    {
        // Each press loads A, so the name is put back to B before the next press.
        setSubPresetName ("B");
        window.click (*button, { 12.0f, 12.0f }, mouseButton);
        ++presses;
        EXPECT_EQ (subPresetName(), "A") << "press " << presses;
        EXPECT_EQ (processor->fadeOuts.load(), presses);
        EXPECT_EQ (processor->fadeIns.load(), presses);
    }
    EXPECT_EQ (log.received.size(), presses);

    // Only the current one left: a press loads nothing.
    QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile ("Cat/A.xml").deleteFile();
    setSubPresetName ("B");
    window.click (*button, { 12.0f, 12.0f });
    EXPECT_EQ (processor->fadeOuts.load(), presses);
    EXPECT_EQ (log.received.size(), presses);
}

TEST_F (RandomPreset, FullPresetModeDrawsFromEveryPackUserFirstAndReportsFilesItCannotLoad)
{
    auto presets = QXVFolderManager::getPresetsFolder();
    presets.deleteRecursively();
    const auto write = [&] (const juce::String& path, const juce::String& text) {
        auto file = presets.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    };
    // Of these five files, Default.xml, metadata.json and User/deep/Current.xml are not drawn. The
    // two left come User pack first.
    write ("Factory/Bright.xml", "x");
    write ("Factory/Default.xml", "x");
    write ("Factory/metadata.json", R"({"type":"factory"})");
    write ("User/Mine.xml", "x");
    write ("User/deep/Current.xml", "x");
    processor->getPresetManagerInterface()->getCurrentPresetInfo()->name = "current";

    QXVTopBarRandomPresetButton button (processor.get());
    const auto candidates = button._getFullPresetCandidates();
    ASSERT_EQ (candidates.size(), 2u) << "neither the current preset nor \"Default\"";
    EXPECT_EQ (candidates[0].packName, "User");
    EXPECT_EQ (candidates[0].presetName, "Mine");
    EXPECT_EQ (candidates[1].packName, "Factory");
    EXPECT_EQ (candidates[1].filePath, presets.getChildFile ("Factory/Bright.xml").getFullPathName());
    const auto packs = button._getPresetPacks();
    // The second pack's type comes from its metadata.json.
    EXPECT_EQ (packs[1].packType, 2) << "the factory pack's metadata is read";

    // Both candidates are no preset document: whichever is drawn, the press reports it afterwards.
    auto* issues = processor->getActionableIssueManager();
    TestWindow window (button, 24, 24);
    button.setBounds (0, 0, 24, 24);
    window.click (button, { 12.0f, 12.0f });
    // The load finishes asynchronously, so the test polls for the card for up to 2 s.
    ASSERT_TRUE (waitUntil ([&] { return issues->hasIssuesInQueue(); }, 2000));
    EXPECT_EQ (issues->getAllIssues().front()->getMessageToUser(), "Error loading preset");

    // A file listed but gone by the time it loads is reported missing.
    presets.deleteRecursively();
    write ("User/Gone.xml", "x");
    const auto dangling = presets.getChildFile ("User/Vanished.xml");
    // A link named Vanished.xml pointing at a path that does not exist. It is listed, but there is
    // nothing to load.
    ASSERT_TRUE (juce::File ("/nonexistent-target").createSymbolicLink (dangling, true));
    presets.getChildFile ("User/Gone.xml").deleteFile();
    const auto listed = button._getFullPresetCandidates();
    // On file systems that do not list the dangling link, the missing-file branch cannot be
    // reached.
    if (listed.size() != 1u)
        GTEST_SKIP() << "this file system does not list a dangling link";
    window.click (button, { 12.0f, 12.0f });
    EXPECT_TRUE (waitUntil (
        [&] {
            for (const auto& issue : issues->getAllIssues())
                if (issue->getMessageToUser() == "Unable to locate preset file")
                    return true;
            return false;
        },
        2000));
}

// Pack folders come from anywhere. Metadata the reader refuses (nested deeper than a parser that
// recurses per level survives on the message thread's stack, or too large) leaves its pack out of
// the draw and is logged once, however often the dice is pressed; a pack whose metadata is merely
// broken or absent still takes part.
TEST_F (RandomPreset, APackWithHostileMetadataIsLeftOutAndLoggedOnce)
{
    auto presets = QXVFolderManager::getPresetsFolder();
    presets.deleteRecursively();
    const auto write = [&] (const juce::String& path, const std::string& bytes) {
        auto file = presets.getChildFile (path);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    };
    const auto repeated = [] (const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };

    struct Hostile
    {
        const char* pack;
        std::string metadata;
    };
    // Three kinds of refused metadata: 60000 unclosed brackets, objects nested 10000 deep, and a
    // document over 70000 characters.
    const Hostile hostile[] = {
        { "Brackets", std::string (60000, '[') },
        { "Objects", repeated ("{\"a\":", 10000) + "1" + std::string (10000, '}') }, // well-formed
        { "Large", "{\"type\":\"factory\",\"notes\":\"" + std::string (70000, ' ') + "\"}" },
    };
    for (const auto& h : hostile)
    {
        write (juce::String (h.pack) + "/Drawn.xml", "x");
        write (juce::String (h.pack) + "/metadata.json", h.metadata);
    }
    // Truncated JSON is only broken, so this pack stays and adds its parse failure to the log.
    write ("Broken/Kept.xml", "x");
    write ("Broken/metadata.json", "{\"type\":");
    write ("Plain/Kept.xml", "x");
    write ("Plain/metadata.json", R"({"type":"artist"})");

    QXVTopBarRandomPresetButton button (processor.get());
    TestWindow window (button, 24, 24);
    button.setBounds (0, 0, 24, 24);
    // Only log text written from here on is searched, so earlier runs cannot change the counts.
    const auto logStart = QXVLogger::getLogFile().getSize();
    // Three presses, so a pack logged on every press would show a count of 3.
    for (int press = 0; press < 3; ++press)
        window.click (button, { 12.0f, 12.0f });

    const auto candidates = button._getFullPresetCandidates();
    // The Drawn.xml files of the refused packs are not candidates; only Broken and Plain remain.
    ASSERT_EQ (candidates.size(), 2u);
    EXPECT_EQ (candidates[0].packName, "Broken");
    EXPECT_EQ (candidates[1].packName, "Plain");
    const auto packs = button._getPresetPacks();
    ASSERT_EQ (packs.size(), 2u);
    EXPECT_EQ (packs[1].packType, 3) << "readable metadata is still read";

    juce::FileInputStream input (QXVLogger::getLogFile());
    ASSERT_TRUE (input.openedOk());
    input.setPosition (logStart);
    const auto log = input.readEntireStreamAsString();
    const auto occurrences = [&log] (const juce::String& text) {
        int count = 0;
        // Moving one character past each match counts every occurrence, even overlapping ones.
        for (int at = log.indexOf (text); at >= 0; at = log.indexOf (at + 1, text))
            ++count;
        return count;
    };
    for (const auto& h : hostile)
        EXPECT_EQ (occurrences ("Pack metadata refused, pack left out. path=" + presets.getChildFile (h.pack).getFullPathName() + " ("), 1) << h.pack;
    EXPECT_GE (occurrences ("Pack metadata json parse failure"), 1);
}
