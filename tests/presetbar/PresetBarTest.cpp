/*
 * Tests the effect panel's preset bar against the real processor, with a sub-preset tree written
 * to disk for each test: where the buttons and dividers sit and how they are drawn, the tooltips
 * and styles, the shown name, arrow navigation with wrapping and skipping past unreadable files,
 * the browse menu, dismissing that menu, and loads while audio runs. Each load is counted through
 * the fixture processor's fade-out and fade-in counters, and load completions through a MessageLog
 * on SUB_PRESET_LOAD_FINISHED. Presses either click buttons in a shown window or call
 * navigateSubPreset directly.
 */
#include "PresetBarFixture.h"
#include "support/AudioThreadRunner.h"
#include "support/DesktopActionsRecorder.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "online/QXVActionableIssueManagerInterface.h"
#include "frame/QXVPresetManagerInterface.h"
#include "ui/text/QXVGlobalTooltips.h"
#include "ui/toolkit/QXVButton.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVTopBarNotificationButton.h"
#include "ui/views/QXVTopBarRandomPresetButton.h"
#include "ui/views/QXVTopBarSaveButton.h"
#include "ui/views/QXVTopBarSettingsButton.h"
#include "ui/views/QXVTopBarTooltipButton.h"

using namespace orbitone::test;
using namespace orbitone::test::presetbar;

namespace
{
// Adds a loader that does not go through the bar, and a snapshot composited the way the editor
// shows the bar.
class PresetBarNavigation : public PresetBar
{
protected:
    // Loads through the same sub-preset actions and EFFECT_NODE load function the bar uses. Tests
    // call it to set a starting point for the arrows, or to stand in for a load made from
    // somewhere else.
    void load (const juce::String& relativePath)
    {
        auto& actions = *processor->getPresetManagerInterface()->getSubPresetActions();
        auto file = QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile (relativePath);
        actions.loadSubPreset (file, actions.getStandardSubPresetLoadFunction (EFFECT_NODE), GROUP, false);
    }

    // The bar drawn over the editor's dark background.
    juce::Image snapshotOf (juce::Component& bar)
    {
        // The image starts cleared, so filling it with the background first means the bar's
        // translucent pixels blend as they would in the editor.
        juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (background);
        g.drawImageAt (renderComponent (bar), 0, 0);
        return image;
    }
};

// Every item of a menu level as text; a submenu as "text>" and ticked entries with a leading "*".
juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    // Without the recursive flag only this level is walked, so each submenu shows up as one
    // "text>" line.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add ("---");
        else
            lines.add ((item.isTicked ? "*" : "") + item.text + (item.subMenu != nullptr ? ">" : ""));
    }
    return lines;
}

// Returns the first item with this text. It gives nullptr when no item matches, and also when the
// match has no submenu.
const juce::PopupMenu* subMenuNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();
    return nullptr;
}

// Searches submenus too, and skips submenu headers, so a folder and a file with the same text
// cannot collide. It returns 0 when nothing matches, which the bar treats as a dismissed menu.
int idOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().subMenu == nullptr)
            return it.getItem().itemID;
    return 0;
}
} // namespace

// The bar fills the panel's width with a height of 26. Each divider falls 2 px after one group and
// 2 px before the next: for example, bell ends at 254, the divider is at 256 and previous starts
// at 258. Name spans 282 to 464, so the arrows sit on either side of it.
TEST_F (PresetBarNavigation, FullAndCompactBarsPlaceTheirButtonsAndDividers)
{
    auto& bar = makeBar();
    ASSERT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 1, 746, 26));
    struct Slot
    {
        const char* name;
        juce::Component* widget;
        juce::Rectangle<int> bounds;
    };
    const Slot slots[] = {
        { "tooltip toggle", bar.mTooltipButton.get(), { 174, 1, 24, 24 } },
        { "bell", bar.mNotificationButton.get(), { 230, 1, 24, 24 } },
        { "previous", bar.mPreviousButton.get(), { 258, 1, 24, 24 } },
        { "name", bar.mPresetNameButton.get(), { 282, 1, 182, 24 } },
        { "next", bar.mNextButton.get(), { 464, 1, 24, 24 } },
        { "save", bar.mSaveButton.get(), { 492, 1, 24, 24 } },
        { "random", bar.mRandomButton.get(), { 520, 1, 24, 24 } },
        { "settings", bar.mSettingsButton.get(), { 548, 1, 24, 24 } },
        { "CPU meter", bar.mCpuMeter.get(), { 588, 6, 64, 16 } },
    };
    for (const auto& slot : slots)
    {
        ASSERT_NE (slot.widget, nullptr) << slot.name;
        EXPECT_EQ (slot.widget->getBounds(), slot.bounds) << slot.name;
        EXPECT_TRUE (slot.widget->isVisible()) << slot.name;
    }
    EXPECT_EQ (bar.getDividerPositions(), juce::Array<float> ({ 200.0f, 228.0f, 256.0f, 490.0f, 518.0f, 546.0f }));

    const auto image = snapshotOf (bar);
    writeSnapshot (image, "topbar");
    // Each divider is checked at three heights in column x and in column x-1. Rows 3 and 23 must
    // stay near the background, so the line stays inside the bar's padding.
    for (int x : { 200, 228, 256, 490, 518, 546 })
    {
        // A one-pixel line centred on the x position covers the pixels either side of it.
        for (int y : { 6, 13, 20 })
            EXPECT_TRUE (pixelDiffers (image, x, y, background, 8) || pixelDiffers (image, x - 1, y, background, 8)) << x << ", " << y;
        EXPECT_TRUE (pixelNear (image, x, 3, background, 2)) << "the line starts at y 5";
        EXPECT_TRUE (pixelNear (image, x, 23, background, 2)) << "the line ends at y 21";
    }
    EXPECT_GT (colourDistance (image.getPixelAt (200, 13), background), 8);
    // Forcing the alpha to 1 compares only the colour channels against the mid grey.
    EXPECT_LT (colourDistance (image.getPixelAt (200, 13).withAlpha (1.0f), QXVInterfaceDefines::Colors::MONO_500), 48)
        << "the dividers are drawn in the mid grey";

    // A second makeBar replaces the panel, which destroys the first bar. The compact bar puts
    // random in the bell's slot at 230 and keeps the bell with empty bounds. It creates no tooltip
    // toggle, settings button or CPU meter, drops the outer dividers at 200 and 546, and switches
    // save and random to their sub-preset tooltips.
    auto& compact = makeBar (QXVEffectPanelType::CompactTopBar);
    EXPECT_EQ (compact.mRandomButton->getBounds(), juce::Rectangle<int> (230, 1, 24, 24));
    EXPECT_EQ (compact.mSaveButton->getBounds(), juce::Rectangle<int> (492, 1, 24, 24));
    EXPECT_EQ (compact.mPresetNameButton->getBounds(), juce::Rectangle<int> (282, 1, 182, 24));
    EXPECT_TRUE (compact.mNotificationButton->getBounds().isEmpty());
    EXPECT_EQ (compact.mTooltipButton, nullptr);
    EXPECT_EQ (compact.mSettingsButton, nullptr);
    EXPECT_EQ (compact.mCpuMeter, nullptr);
    EXPECT_EQ (compact.getDividerPositions(), juce::Array<float> ({ 228.0f, 256.0f, 490.0f, 518.0f }));
    EXPECT_EQ (compact.mSaveButton->getTooltip(), QXVGlobalTooltips::SaveSubPreset);
    EXPECT_EQ (compact.mRandomButton->getTooltip(), QXVGlobalTooltips::RandomSubPreset);
    writeSnapshot (snapshotOf (compact), "topbar-compact");
}

// Every button shares one off colour and one hover colour. Only the tooltip toggle flips its state
// on click.
TEST_F (PresetBarNavigation, ButtonsCarryTheirTooltipsAndSettings)
{
    auto& bar = makeBar();
    const std::pair<QXVButton*, juce::String> tooltips[] = {
        { bar.mPresetNameButton.get(), "Current Preset" },   { bar.mPreviousButton.get(), "Previous Preset" },
        { bar.mNextButton.get(), "Next Preset" },            { bar.mNotificationButton.get(), "Notifications" },
        { bar.mSettingsButton.get(), "Settings" },           { bar.mSaveButton.get(), QXVGlobalTooltips::SavePreset },
        { bar.mRandomButton.get(), QXVGlobalTooltips::RandomPreset }, { bar.mTooltipButton.get(), QXVGlobalTooltips::TooltipMode },
    };
    for (const auto& [button, text] : tooltips)
    {
        EXPECT_EQ (button->getTooltip(), text);
        EXPECT_EQ (button->mStyle->colours.offColour, QXVInterfaceDefines::Colors::MONO_300) << text;
        EXPECT_EQ (button->mStyle->colours.onHoverColour, QXVInterfaceDefines::Colors::YELLOW_200) << text;
        EXPECT_EQ (button->getClickingTogglesState(), button == bar.mTooltipButton.get()) << text;
    }
    // The full bar's random and save buttons still work on sub-presets, and take the node and
    // group from the panel.
    EXPECT_TRUE (bar.mRandomButton->mSubPresetMode);
    EXPECT_EQ (bar.mRandomButton->mNodeID, EFFECT_NODE);
    EXPECT_EQ (bar.mRandomButton->mSubPresetGroupName, GROUP);
    EXPECT_TRUE (bar.mSaveButton->mSubPresetMode);
    EXPECT_EQ (bar.mSaveButton->mSubPresetGroupName, GROUP);
}

// The shown text is title-cased from the stored name, so "my sound" reads "My Sound", and the
// initial stored "DEFAULT" reads "Default".
TEST_F (PresetBarNavigation, TheNameFollowsLoadedSubPresetsCapitalised)
{
    auto& bar = makeBar();
    EXPECT_EQ (bar.mPresetNameButton->getButtonText(), "Default");
    writeSubPreset ("Cat/my sound.xml");
    load ("Cat/my sound.xml");
    EXPECT_EQ (subPresetName(), "my sound");
    EXPECT_EQ (bar.mPresetNameButton->getButtonText(), "My Sound");
}

// The cycle is A/a1, A/a2, B/b1. The loose file at the group root is not part of it, so from
// "loose" the previous arrow lands on a1. From a name that matches no file in the cycle
// ("renamed"), both directions land on a1.
TEST_F (PresetBarNavigation, PreviousAndNextStepThroughTheCategoryFoldersWrappingAtBothEnds)
{
    for (auto* path : { "A/a1.xml", "A/a2.xml", "B/b1.xml", "loose.xml" })
        writeSubPreset (path);
    auto& bar = makeBar();
    show();
    MessageLog log (processor.get(), { "SUB_PRESET_LOAD_FINISHED" });

    struct Step
    {
        const char* shown; // the name to start from; nullptr: where the last step ended
        int direction;
        const char* expected;
    };
    const Step steps[] = {
        { "a2", +1, "b1" },     { nullptr, +1, "a1" },    { nullptr, -1, "b1" }, { nullptr, +1, "a1" }, { "renamed", +1, "a1" },
        { "renamed", -1, "a1" }, { "loose", -1, "a1" },
    };
    int loads = 0;
    for (const auto& step : steps)
    {
        // Setting the name and posting the finish message makes the bar take the name as if it had
        // been loaded. These posts also reach the log.
        if (step.shown != nullptr)
        {
            setSubPresetName (step.shown);
            processor->getMessageManagerInterface()->postMessage ("SUB_PRESET_LOAD_FINISHED", GROUP);
        }
        SCOPED_TRACE (bar.mPresetNameButton->getButtonText() + (step.direction > 0 ? " next" : " previous"));
        click (step.direction > 0 ? *bar.mNextButton : *bar.mPreviousButton);
        ++loads;
        EXPECT_EQ (subPresetName(), step.expected);
        // Only the first letter is raised, for example "b1" shows as "B1".
        EXPECT_EQ (bar.mPresetNameButton->getButtonText(), juce::String (step.expected).toUpperCase().substring (0, 1) + juce::String (step.expected).substring (1));
        EXPECT_EQ (processor->fadeOuts.load(), loads);
        EXPECT_EQ (processor->fadeIns.load(), loads);
    }
    // Subtracts the four posted messages (a2, renamed, renamed, loose), which leaves exactly one
    // finish message per click.
    EXPECT_EQ (log.received.size() - (int) std::count_if (std::begin (steps), std::end (steps), [] (const Step& s) { return s.shown != nullptr; }), loads);

    // An empty tree loads nothing.
    QXVFolderManager::getSubPresetsRootFolder().deleteRecursively();
    // With the tree gone, neither arrow starts a fade.
    click (*bar.mNextButton);
    click (*bar.mPreviousButton);
    EXPECT_EQ (processor->fadeOuts.load(), loads);
}

// An unreadable file changes nothing and says so; the next press in the same direction goes on
// past it, so every readable preset stays reachable with the arrows from either side.
TEST_F (PresetBarNavigation, TheArrowsMovePastAnUnreadableFileInTheDirectionPressed)
{
    for (auto* path : { "A/a1.xml", "B/b1.xml" })
        writeSubPreset (path);
    // Plain text is no preset document, so these two files fail to read.
    for (auto* path : { "A/a2.xml", "B/b2.xml" })
    {
        const auto file = QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile (path);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("not a preset"));
    }
    // c1 reads, but the node refuses it: written back, each of its million quotes becomes "&quot;",
    // past what a state saved after the load could be read from.
    juce::String quotes;
    for (int i = 0; i < 20; ++i)
        quotes << " Swollen" << i << "='" << juce::String::repeatedString ("\"", 50000) << "'";
    const auto swollen = writeSubPreset ("C/c1.xml");
    // Splices the attributes into the node's own properties element, so the file still parses.
    ASSERT_TRUE (swollen.replaceWithText (swollen.loadFileAsString().replace ("<Node_Properties", "<Node_Properties" + quotes)));
    auto& bar = makeBar();
    load ("A/a1.xml");
    auto& issues = *processor->getActionableIssueManager();

    // Sorted: a1, a2 (unreadable), b1, b2 (unreadable), c1 (refused).
    struct Step
    {
        int direction;
        const char* tried; // the file the press tries
        bool readable;
    };
    // A failed press still moves the arrows' position onto the tried file. From a1, the first
    // press tries a2 and stays on a1, the next press tries b1. After c1, the next press wraps to
    // a1, and the reverse run mirrors this. The final pair shows that the previous press from the
    // failed a2 returns to a1.
    const Step steps[] = {
        { +1, "a2", false }, { +1, "b1", true }, { +1, "b2", false }, { +1, "c1", false }, { +1, "a1", true },
        { -1, "c1", false }, { -1, "b2", false }, { -1, "b1", true }, { -1, "a2", false }, { -1, "a1", true },
        { +1, "a2", false }, { -1, "a1", true },
    };
    // Tracks the name that should be loaded. It changes only on readable steps.
    juce::String current = "a1";
    int loads = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.direction > 0 ? "next to " : "previous to ") + step.tried);
        bar.navigateSubPreset (step.direction);
        if (step.readable)
        {
            current = step.tried;
            ++loads;
        }
        EXPECT_EQ (subPresetName(), current);
        EXPECT_EQ (processor->fadeOuts.load(), loads) << "a file that cannot be read leaves the sound alone";

        // One card per unreadable file pressed onto, naming it; the user closes it.
        const auto cards = issues.getAllIssues();
        // Each card is popped after it is checked, so a count of one means this press made exactly
        // one card.
        ASSERT_EQ ((int) cards.size(), step.readable ? 0 : 1);
        if (! step.readable)
        {
            EXPECT_EQ (cards.front()->getMessageToUser(), "Error loading preset");
            EXPECT_TRUE (cards.front()->getSubMessageToUser().contains (juce::String (step.tried) + ".xml")) << cards.front()->getSubMessageToUser();
            issues.popActionableIssue (cards.front());
        }
    }

    // A load from anywhere else moves the arrows' starting point there.
    bar.navigateSubPreset (+1);
    issues.popActionableIssue (issues.getAllIssues().front());
    load ("B/b1.xml");
    // If the failed a2 attempt were still the starting point, the previous press would try a1.
    // Trying a2 shows that the outside load of b1 reset the position.
    bar.navigateSubPreset (-1);
    EXPECT_EQ (subPresetName(), "b1");
    ASSERT_EQ (issues.getNumIssues(), 1);
    EXPECT_TRUE (issues.getAllIssues().front()->getSubMessageToUser().contains ("a2.xml")) << "previous from b1 tries a2";
}

// Each file is cut off inside its first element, so none of them reads. The presses visit x1, x2,
// x3, wrap to x1, and the previous press then wraps back to x3, with one card each.
TEST_F (PresetBarNavigation, WithOnlyUnreadableFilesEachPressTriesTheNextOneAndStops)
{
    for (auto* path : { "A/x1.xml", "A/x2.xml", "B/x3.xml" })
    {
        const auto file = QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile (path);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("<QXVOrbitoneNode><Node_Properties"));
    }
    auto& bar = makeBar();
    auto& issues = *processor->getActionableIssueManager();
    const std::pair<int, const char*> presses[] = { { +1, "x1.xml" }, { +1, "x2.xml" }, { +1, "x3.xml" }, { +1, "x1.xml" }, { -1, "x3.xml" } };
    for (const auto& [direction, expected] : presses)
    {
        bar.navigateSubPreset (direction);
        const auto cards = issues.getAllIssues();
        ASSERT_EQ (cards.size(), 1u) << expected;
        EXPECT_TRUE (cards.front()->getSubMessageToUser().contains (expected)) << cards.front()->getSubMessageToUser();
        issues.popActionableIssue (cards.front());
    }
    // Nothing ever loads, so the initial name stays and no fade happens.
    EXPECT_EQ (subPresetName(), "DEFAULT");
    EXPECT_EQ (processor->fadeOuts.load(), 0);
}

// notes.txt is left out, while a.XML counts despite its extension's case. Loose files come first,
// title-cased and sorted. Folders follow in natural order (A9 before A10), and an empty folder is
// still listed. B is ticked because the current "B2" matches b2 ignoring case. The reveal item
// appears after a separator because a User folder exists.
TEST_F (PresetBarNavigation, TheBrowseMenuListsLooseFilesThenOneSubmenuPerFolder)
{
    for (auto* path : { "z.xml", "a.XML", "notes.txt", "B/b1.xml", "B/b2.xml", "a10/x.xml", "a9/y.xml", "User/mine.xml", "Sure/s.xml" })
        writeSubPreset (path);
    QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile ("Empty").createDirectory();
    auto& bar = makeBar();
    setSubPresetName ("B2");
    processor->getMessageManagerInterface()->postMessage ("SUB_PRESET_LOAD_FINISHED", GROUP);

    // The result holds the menu and the id of the reveal item, so a chosen id can be applied
    // without showing the menu.
    auto browse = bar._buildBrowseMenu();
    EXPECT_EQ (describe (browse.menu),
               juce::StringArray ({ "A", "Z", "A9>", "A10>", "*B>", "Empty>", "Sure>", "User>", "---", "Show user folder" }));
    ASSERT_NE (subMenuNamed (browse.menu, "B"), nullptr);
    EXPECT_EQ (describe (*subMenuNamed (browse.menu, "B")), juce::StringArray ({ "B1", "*B2" }));

    // Captures desktop requests instead of opening a file browser.
    DesktopActionsRecorder recorder;
    bar._applyBrowseMenuResult (browse, browse.showUserFolderItemId);
    const auto userFolder = QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile ("User").getFullPathName();
    EXPECT_EQ (recorder.getRequests(), std::vector<DesktopActionsRecorder::Request> ({ { DesktopActionsRecorder::Action::Reveal, userFolder } }));
    EXPECT_EQ (processor->fadeOuts.load(), 0) << "revealing loads nothing";

    bar._applyBrowseMenuResult (browse, 0);
    bar._applyBrowseMenuResult (browse, 999);
    EXPECT_EQ (processor->fadeOuts.load(), 0) << "dismissed, or an id without a file";

    // The recursive search finds "Y" inside the A9 submenu. Choosing it loads y with one fade.
    bar._applyBrowseMenuResult (browse, idOf (browse.menu, "Y"));
    EXPECT_EQ (subPresetName(), "y");
    EXPECT_EQ (processor->fadeOuts.load(), 1);
    bar._applyBrowseMenuResult (browse, idOf (browse.menu, "A"));
    EXPECT_EQ (subPresetName(), "a") << "loose files are reached through the menu";

    // Without a folder named "User" (in any case) there is no reveal item.
    QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile ("User").deleteRecursively();
    // An id of 0 means the menu has no reveal item. Recreating the folder in mixed case brings the
    // item back.
    EXPECT_EQ (bar._buildBrowseMenu().showUserFolderItemId, 0);
    QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile ("uSeR").createDirectory();
    EXPECT_NE (bar._buildBrowseMenu().showUserFolderItemId, 0);
}

TEST_F (PresetBarNavigation, DismissingTheBrowseMenuLoadsNothingAndLeavesTheNameButtonUp)
{
    writeSubPreset ("A/a1.xml");
    auto& bar = makeBar();
    show();
    click (*bar.mPresetNameButton);
    // The menu opens asynchronously. Polling the dismissal until it reports a closed menu both
    // proves the menu opened and closes it unchosen.
    ASSERT_TRUE (waitUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 2000)) << "the menu opened";
    // Lets the dismissal's result be delivered before the button state and load counters are
    // checked.
    pumpMessages (50);
    EXPECT_EQ (bar.mPresetNameButton->getState(), juce::Button::buttonNormal);
    EXPECT_EQ (processor->fadeOuts.load(), 0);
    EXPECT_EQ (subPresetName(), "DEFAULT");
}

// Blocks run on a separate audio thread while clicks on the message thread load sub-presets.
// Counting starts after the warm-up blocks plus 4.
TEST_F (PresetBarNavigation, LoadingFromTheBarWhileAudioRunsAllocatesNothingOnTheAudioThread)
{
    for (auto* path : { "A/a1.xml", "A/a2.xml", "B/b1.xml" })
        writeSubPreset (path);
    auto& bar = makeBar();
    show();
    AudioThreadRunner audio (*processor);
    ASSERT_TRUE (audio.waitForBlocks (AudioThreadRunner::warmUpBlocks + 4));

    // Four arrow presses and four dice presses, each followed by 4 blocks. That makes the 8 fades
    // expected below.
    for (int i = 0; i < 4; ++i)
    {
        click (*bar.mNextButton);
        ASSERT_TRUE (audio.waitForBlocks (4));
        click (*bar.mRandomButton);
        ASSERT_TRUE (audio.waitForBlocks (4));
    }
    EXPECT_EQ (processor->fadeOuts.load(), 8);
    EXPECT_EQ (audio.getAllocations(), 0);
    EXPECT_TRUE (audio.isOutputFinite());
}
