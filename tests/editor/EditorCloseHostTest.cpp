// The editor that tools/vst2host opens through the plug-in's VST2 entry, used with the display's
// real pointer and keyboard, and closed as a host closes a project: whatever the editor showed (the
// save dialog, its question before replacing, a value being typed), effEditClose leaves no window
// and no editor of the plug-in behind, and the unload that follows ends cleanly. The file a user
// picks in the save dialog is the file written, whatever bytes its name holds. (In this folder so
// that it has a display of its own to press on.)

#include "support/HostRunner.h"
#include "support/HostileFiles.h"
#include "support/TestEnvironment.h"

#include "frame/QXVFolderManager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using orbitone::test::HostRun;
using orbitone::test::hasDisplay;

namespace
{
// Where the editor's controls lie, as fractions of its width and height (746 x 431 at scale 1).
const std::string SAVE_BUTTON { "0.6743,0.0325" };
const std::string FREQUENCY_READOUT { "0.7694,0.6520" };
// The first file listed in the save dialog.
const std::string FIRST_LISTED_FILE { "0.2936,0.2552" };
// Areas (from one corner to the other) that change when what they name opens over them: the save
// dialog's name field, its question before replacing (where the list of files was), and the field
// of the frequency readout.
const std::string NAME_FIELD_AREA { "0.30,0.72,0.77,0.77" };
const std::string QUESTION_AREA { "0.30,0.50,0.70,0.60" };
const std::string READOUT_FIELD_AREA { "0.70,0.635,0.84,0.665" };

// The steps that open the save dialog, ready to take a name.
const std::string OPEN_SAVE_DIALOG = "mark;click:" + SAVE_BUTTON + ";await-change:" + NAME_FIELD_AREA;
// With the name of a file that exists typed: the question before replacing it.
const std::string ASK_TO_REPLACE = "mark;key:Return;await-change:" + QUESTION_AREA;
// The frequency readout's field, open and holding a value being typed.
const std::string TYPE_INTO_READOUT = "mark;click:" + FREQUENCY_READOUT + ";await-change:" + READOUT_FIELD_AREA + ";mark;type:5;await-change:"
                                      + READOUT_FIELD_AREA;

// A session of the editor, then the project closes: effEditClose, effMainsChanged 0, effClose and
// the unload, as the host tool does after its steps.
HostRun runSession (const std::string& steps, const orbitone::test::EnvironmentChanges& environment = {})
{
    return orbitone::test::runHostOnPlugin ("param", { "--edit-script", steps }, 120000, environment);
}

// Whether every area the steps waited for changed: what they opened was there before the next step.
::testing::AssertionResult everyChangeSeen (const HostRun& run, size_t expected)
{
    const auto seen = run.getAll ("script.await_change");
    if (seen.size() != expected)
        return ::testing::AssertionFailure() << seen.size() << " areas looked at, not " << expected;
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i] != "seen")
            return ::testing::AssertionFailure() << "area " << i + 1 << " did not change: what should open there did not";
    return ::testing::AssertionSuccess();
}

// Every parameter's value as the host printed it at its params step number `step` (0 first); empty
// when that step printed fewer than all 19.
std::vector<std::string> parameters (const HostRun& run, size_t step)
{
    std::vector<std::string> values;
    for (int i = 0; i < 19; ++i)
    {
        const auto all = run.getAll ("script.param." + std::to_string (i));
        if (all.size() <= step)
            return {};
        values.push_back (all[step]);
    }
    return values;
}

std::string bytesOf (const std::string& path)
{
    std::string bytes;
    const int descriptor = ::open (path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return "missing";
    char buffer[4096];
    for (ssize_t got; (got = ::read (descriptor, buffer, sizeof (buffer))) > 0;)
        bytes.append (buffer, (size_t) got);
    ::close (descriptor);
    return bytes;
}
} // namespace

TEST (EditorCloseThroughTheVst2Entry, AProjectClosedWithTheSaveQuestionOrATypedValueUpUnloadsCleanly)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    struct Case
    {
        const char* what;
        std::string steps;
    };
    const Case cases[] = {
        // The save dialog asking before it replaces the user's DEFAULT preset.
        { "the question before replacing", OPEN_SAVE_DIALOG + ";type:DEFAULT.xml;" + ASK_TO_REPLACE + ";windows;close;windows" },
        // A value being typed into the frequency readout's field.
        { "a typed value", TYPE_INTO_READOUT + ";windows;close;windows" },
    };
    for (const auto& c : cases)
        for (int run = 0; run < 10; ++run)
        {
            SCOPED_TRACE (std::string (c.what) + ", run " + std::to_string (run + 1));
            const HostRun session = runSession (c.steps);
            ASSERT_EQ (session.exitCode, 0) << session.describe();
            ASSERT_EQ (session.getInt ("editor.script.ran"), 1) << "no XTest on the display";
            ASSERT_TRUE (everyChangeSeen (session, 2));
            const auto windows = session.getAll ("script.windows");
            ASSERT_EQ (windows.size(), 2u);
            EXPECT_EQ (windows[0], "0") << "what the editor shows lies inside its window";
            EXPECT_EQ (windows[1], "0") << "nothing of the plug-in is left on screen after the close";
        }
}

TEST (EditorCloseThroughTheVst2Entry, AClosedEditorIsGoneEvenWhileTheHostKeepsAskingItsSize)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    // Something up (the save question, a typed value, a knob's menu), the editor closed, the host
    // asking for the editor's size as it lays out its windows; then drags where the editor was.
    struct Case
    {
        const char* what;
        std::string opening; // the steps that bring it up, and wait until it is
        size_t areas;        // the areas those steps wait to change
        const char* windowsOpen; // the plug-in's windows while it is up
    };
    const Case cases[] = {
        { "the save question", OPEN_SAVE_DIALOG + ";type:DEFAULT.xml;" + ASK_TO_REPLACE, 2, "0" },
        { "a typed value", TYPE_INTO_READOUT, 2, "0" },
        { "a knob's menu", "rclick:0.469,0.696;await-windows:1", 0, "1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // After the drags, a moment in which nothing may change a parameter: no window is left to.
        const HostRun session = runSession (c.opening + ";windows;params;close;poll-rect:1500;windows;"
                                            "drag:0.5,0.5,0.5,0.1;drag:0.469,0.696,0.469,0.4;idle:300;params");
        ASSERT_EQ (session.exitCode, 0) << session.describe();
        ASSERT_EQ (session.getInt ("editor.script.ran"), 1);
        ASSERT_TRUE (everyChangeSeen (session, c.areas));
        const auto windows = session.getAll ("script.windows");
        ASSERT_EQ (windows.size(), 2u);
        EXPECT_EQ (windows[0], c.windowsOpen);
        EXPECT_EQ (windows[1], "0") << "no window of the plug-in after effEditClose";
        EXPECT_GT (session.getInt ("script.rect_answers"), 0) << "the host was answered: a fresh editor may be sized";
        const auto whileOpen = parameters (session, 0);
        const auto afterClose = parameters (session, 1);
        ASSERT_EQ (whileOpen.size(), 19u) << "the host printed every parameter while the editor was open";
        ASSERT_EQ (afterClose.size(), 19u) << "and after the drags where it was";
        EXPECT_EQ (afterClose, whileOpen) << "nothing changes a parameter once the editor is closed";
        EXPECT_EQ (session.getInt ("am.begin_edit.count"), 0);
    }
}

TEST (EditorCloseThroughTheVst2Entry, TheFileAUserPicksIsTheFileWrittenWhateverItsNameHolds)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    // A home of the session's own, where a first load has made the user folder and its DEFAULT.xml.
    const auto home = orbitone::test::freshHome ("picked-file");
    const juce::File ownConfig (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}));
    const juce::File config (juce::String (home[1].second.value_or ("")));
    const auto user = config.getChildFile (QXVFolderManager::getUserSubPresetsFolder ("Orbitone").getRelativePathFrom (ownConfig))
                          .getFullPathName()
                          .toStdString();
    const HostRun first = orbitone::test::runHostOnPlugin ("info", {}, 60000, home);
    ASSERT_EQ (first.exitCode, 0) << first.describe();
    const auto defaultBefore = bytesOf (user + "/DEFAULT.xml");
    ASSERT_NE (defaultBefore, "missing") << "the first load makes the user's DEFAULT preset";

    // A preset another program saved under a Latin-1 name: one byte for the "ä". It sorts before
    // DEFAULT.xml, so it is the first file listed.
    const auto picked = user + "/B\xe4sse.xml";
    ASSERT_NO_FATAL_FAILURE (orbitone::test::writeFileNamedInRawBytes (picked, "old"));

    // Picked in the list, saved (Return), replaced (Return on the question), written.
    const HostRun session = runSession (OPEN_SAVE_DIALOG + ";click:" + FIRST_LISTED_FILE + ";" + ASK_TO_REPLACE
                                            + ";key:Return;wait-text:" + picked + "|<QXVOrbitoneNode;windows;close",
                                        home);
    ASSERT_EQ (session.exitCode, 0) << session.describe();
    ASSERT_EQ (session.getInt ("editor.script.ran"), 1);
    ASSERT_TRUE (everyChangeSeen (session, 2));
    EXPECT_EQ (session.get ("script.wait_text"), "found") << "the picked file was written";

    const auto written = bytesOf (picked);
    EXPECT_NE (written, "old") << "the picked file holds the preset";
    EXPECT_NE (written.find ("<QXVOrbitoneNode"), std::string::npos);
    EXPECT_EQ (bytesOf (user + "/DEFAULT.xml"), defaultBefore);
    int files = 0;
    for (const auto& entry : juce::File (user).findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        files += entry.getFileName().startsWithChar ('.') ? 0 : 1;
    EXPECT_EQ (files, 2) << "no other file written beside the two";
}
