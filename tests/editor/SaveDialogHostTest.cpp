// The save dialog as a user meets it through the plug-in's VST2 entry, with the display's real
// pointer and keyboard: whatever is clicked or pressed while it is up, what is typed reaches its name
// field, one name is saved whichever key or button saves it, and a name's fault is told as such.
// Each session runs in a home of its own; what it saved (or the log's word on what it refused) is
// waited for before the editor closes.

#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"

#include <gtest/gtest.h>

using orbitone::test::HostRun;
using orbitone::test::hasDisplay;

namespace
{
// Where the editor's controls lie, as fractions of its width and height (746 x 431 at scale 1).
const std::string SAVE_BUTTON { "0.6743,0.0325" };
// The dialog's card (440 x 380, centred) and what lies on it.
const std::string DIMMED_EDITOR { "0.08,0.5" };
const std::string CARD_TITLE_ROW { "0.268,0.1044" };
const std::string DIALOG_SAVE { "0.6475,0.891" };
// The listed files, 22 pixels apart from the first.
std::string listedRow (int row) { return "0.2936," + std::to_string ((110.0 + 22.0 * row) / 431.0); }
// Areas (from one corner to the other) that change when what they name opens over them: the
// dialog's name field, and its question before replacing, where the files were listed.
const std::string NAME_FIELD_AREA { "0.30,0.72,0.77,0.77" };
const std::string QUESTION_AREA { "0.30,0.50,0.70,0.60" };

// A home of the session's own, with the user folder its dialog opens and the log it writes.
struct Home
{
    orbitone::test::EnvironmentChanges environment;
    juce::File user;
    juce::File log;

    explicit Home (const std::string& name) : environment (orbitone::test::freshHome (name))
    {
        // The layout below the configuration folder is the one this process's own folders have.
        const juce::File ownConfig (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}));
        const juce::File config (juce::String (environment[1].second.value_or ("")));
        user = config.getChildFile (QXVFolderManager::getUserSubPresetsFolder ("Orbitone").getRelativePathFrom (ownConfig));
        log = config.getChildFile (QXVLogger::getLogFile().getRelativePathFrom (ownConfig));
        EXPECT_TRUE (user.createDirectory());
    }

    // The file of that name in the user folder (getChildFile would read "~Pad.xml" as a home).
    juce::File at (const char* name) const { return juce::File (user.getFullPathName() + "/" + name); }
    void write (const char* name) const { EXPECT_TRUE (at (name).replaceWithText ("old")); }
    bool holdsPreset (const char* name) const { return at (name).loadFileAsString().contains ("<QXVOrbitoneNode"); }
    juce::String logText() const { return log.loadFileAsString(); }
    // The user folder's entries in name order, but the DEFAULT.xml the plug-in makes at its first run.
    juce::String entries() const
    {
        juce::StringArray names;
        for (const auto& entry : user.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            if (entry.getFileName() != "DEFAULT.xml")
                names.add (entry.getFileName());
        names.sort (false);
        return names.joinIntoString (", ");
    }

    // The steps, then the editor closed and the plug-in unloaded.
    HostRun run (const std::string& steps) const
    {
        return orbitone::test::runHostOnPlugin ("param", { "--edit-script", steps }, 180000, environment);
    }
    std::string waitForFile (const char* name) const { return "wait-file:" + at (name).getFullPathName().toStdString(); }
    std::string waitForText (const char* name, const char* text) const
    {
        return "wait-text:" + at (name).getFullPathName().toStdString() + "|" + text;
    }
    std::string waitForLog (const char* text) const { return "wait-text:" + log.getFullPathName().toStdString() + "|" + text; }
};

// The steps that open the dialog and wait until it shows, ready to take a name.
const std::string OPEN = "mark;click:" + SAVE_BUTTON + ";await-change:" + NAME_FIELD_AREA + ";";

// Whether the session ran, and every area it waited for changed: what the steps before opened was
// there before the steps after it.
::testing::AssertionResult ranWithEveryChangeSeen (const HostRun& session)
{
    if (session.exitCode != 0)
        return ::testing::AssertionFailure() << session.describe();
    if (session.getInt ("editor.script.ran") != 1)
        return ::testing::AssertionFailure() << "no XTest on the display";
    const auto seen = session.getAll ("script.await_change");
    if (seen.empty())
        return ::testing::AssertionFailure() << "the steps waited for nothing to open";
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i] != "seen")
            return ::testing::AssertionFailure() << "area " << i + 1 << " did not change: what should open there did not";
    return ::testing::AssertionSuccess();
}

#define EXPECT_SESSION_RAN(session) ASSERT_TRUE (ranWithEveryChangeSeen (session))
} // namespace

TEST (SaveDialogThroughTheVst2Entry, AClickOutsideTheCardLeavesTheKeyboardWithTheNameField)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    struct Case
    {
        const char* what;
        std::string opening; // the steps that open the dialog and click outside its card
    };
    const Case cases[] = {
        { "the save icon double-clicked", "mark;dclick:" + SAVE_BUTTON + ";await-change:" + NAME_FIELD_AREA },
        { "the dimmed editor clicked", OPEN + "click:" + DIMMED_EDITOR },
        { "the dimmed editor right-clicked", OPEN + "rclick:" + DIMMED_EDITOR },
        { "the card clicked beside its title", OPEN + "click:" + CARD_TITLE_ROW },
        { "a file picked, then the dimmed editor clicked", OPEN + "click:" + listedRow (0) + ";click:" + DIMMED_EDITOR },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const Home home ("click-outside");
        home.write ("Alpha.xml");
        const auto session = home.run (c.opening + ";type:Kept;key:Return;" + home.waitForFile ("Kept.xml"));
        EXPECT_SESSION_RAN (session);
        EXPECT_EQ (session.get ("script.wait_file"), "found") << "the typed name was saved";
        EXPECT_TRUE (home.holdsPreset ("Kept.xml"));
        EXPECT_FALSE (home.logText().contains ("Empty preset name"));
        EXPECT_EQ (home.at ("Alpha.xml").loadFileAsString(), "old");
        EXPECT_EQ (home.entries(), "Alpha.xml, Kept.xml");
    }
}

TEST (SaveDialogThroughTheVst2Entry, ANameThatHoldsAPathSeparatorIsRefusedAsAName)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    struct Case
    {
        const char* typed;
        const char* found; // the forbidden characters the notification lists
    };
    const Case cases[] = { { "a/b", "/" }, { "a\\b", "\\" }, { "x/y:z", ":/" }, { "../Escaped", "/" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const Home home ("separator");
        const std::string refusal = "Incompatible preset name (Preset names cannot contain \"" + std::string (c.found) + "\")";
        const auto session = home.run (OPEN + "type:" + c.typed + ";key:Return;" + home.waitForLog (refusal.c_str()));
        EXPECT_SESSION_RAN (session);
        EXPECT_EQ (session.get ("script.wait_text"), "found") << "refused as a name, in the notification's words:\n" << home.logText();
        EXPECT_FALSE (home.logText().contains ("DOES NOT EXIST")) << "no folder is looked for: the name is at fault";
        EXPECT_EQ (home.entries(), "") << "nothing written, no folder made";
        EXPECT_FALSE (home.user.getParentDirectory().getChildFile ("Escaped.xml").exists());
    }

    // A name may start with a tilde: it is a name like any other, not a user's home.
    const Home home ("tilde");
    const auto session = home.run (OPEN + "type:~Pad;key:Return;" + home.waitForFile ("~Pad.xml"));
    EXPECT_SESSION_RAN (session);
    EXPECT_EQ (session.get ("script.wait_file"), "found") << home.logText();
    EXPECT_TRUE (home.holdsPreset ("~Pad.xml"));
    EXPECT_EQ (home.entries(), "~Pad.xml");
}

TEST (SaveDialogThroughTheVst2Entry, AfterArrowKeysEveryKeyAndButtonSavesTheOneSelectedName)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    // Listed in this order; "Zeta.xml" last whatever else the folder holds.
    const char* const files[] = { "Alpha.xml", "Beta.xml", "Zeta.xml" };
    struct Case
    {
        const char* what;
        std::string keys;    // pressed after the click on the first listed file
        std::string saving;  // what asks to save, then Return answers the question before replacing
        const char* aimed;
    };
    const Case cases[] = {
        { "Down, the Save button", "key:Down", "click:" + DIALOG_SAVE, "Beta.xml" },
        { "Down, Return", "key:Down", "key:Return", "Beta.xml" },
        { "Down Down Up, the Save button", "key:Down;key:Down;key:Up", "click:" + DIALOG_SAVE, "Beta.xml" },
        { "End, the Save button", "key:End", "click:" + DIALOG_SAVE, "Zeta.xml" },
        { "End Home, Return", "key:End;key:Home", "key:Return", "Alpha.xml" },
        { "Page Down, the Save button", "key:Next", "click:" + DIALOG_SAVE, "Zeta.xml" },
        { "Down, back to the name field, Return", "key:Down;key:Shift+Tab", "key:Return", "Beta.xml" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const Home home ("arrows");
        for (const auto* file : files)
            home.write (file);
        const auto session = home.run (OPEN + "click:" + listedRow (0) + ";" + c.keys + ";mark;" + c.saving + ";await-change:" + QUESTION_AREA
                                       + ";key:Return;" + home.waitForText (c.aimed, "<QXVOrbitoneNode"));
        EXPECT_SESSION_RAN (session);
        EXPECT_EQ (session.get ("script.wait_text"), "found") << c.aimed << " was saved";
        for (const auto* file : files)
            EXPECT_EQ (home.holdsPreset (file), std::string (file) == c.aimed) << file;
        EXPECT_EQ (home.entries(), "Alpha.xml, Beta.xml, Zeta.xml");
    }
}

TEST (SaveDialogThroughTheVst2Entry, LettersTypedAfterTabReachTheNameField)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    // From the name field, Tab goes on through the list, the folder above, Cancel and Save, and
    // back; Shift+Tab the other way.
    const std::string tabs[] = { "key:Tab", "key:Tab;key:Tab", "key:Tab;key:Tab;key:Tab", "key:Tab;key:Tab;key:Tab;key:Tab",
                                 "key:Shift+Tab", "key:Tab;key:Tab;key:Tab;key:Tab;key:Tab;key:Tab" };
    for (const auto& keys : tabs)
    {
        SCOPED_TRACE (keys);
        const Home home ("tab");
        home.write ("Alpha.xml");
        const auto session = home.run (OPEN + "type:Ab;" + keys + ";type:cd;key:Return;" + home.waitForFile ("Abcd.xml"));
        EXPECT_SESSION_RAN (session);
        EXPECT_EQ (session.get ("script.wait_file"), "found") << "every letter reached the name field";
        EXPECT_TRUE (home.holdsPreset ("Abcd.xml"));
        EXPECT_EQ (home.entries(), "Abcd.xml, Alpha.xml") << "no other name saved";
    }
}
