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

// A session of the editor, then the project closes: effEditClose, effMainsChanged 0, effClose and
// the unload, as the host tool does after its steps.
HostRun runSession (const std::string& steps) { return orbitone::test::runHostOnPlugin ("param", { "--edit-script", steps }, 120000); }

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
        { "the question before replacing", "idle:300;click:" + SAVE_BUTTON + ";idle:500;type:DEFAULT.xml;key:Return;idle:300;windows;close;windows" },
        // A value being typed into the frequency readout's field.
        { "a typed value", "idle:300;click:" + FREQUENCY_READOUT + ";idle:300;type:5;idle:100;windows;close;windows" },
    };
    for (const auto& c : cases)
        for (int run = 0; run < 10; ++run)
        {
            SCOPED_TRACE (std::string (c.what) + ", run " + std::to_string (run + 1));
            const HostRun session = runSession (c.steps);
            ASSERT_EQ (session.exitCode, 0) << session.describe();
            ASSERT_EQ (session.getInt ("editor.script.ran"), 1) << "no XTest on the display";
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
        std::string opening;
        const char* windowsOpen; // the plug-in's windows while it is up
    };
    const Case cases[] = {
        { "the save question", "click:" + SAVE_BUTTON + ";idle:500;type:DEFAULT.xml;key:Return", "0" },
        { "a typed value", "click:" + FREQUENCY_READOUT + ";idle:300;type:5", "0" },
        { "a knob's menu", "rclick:0.469,0.696", "1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const HostRun session = runSession ("idle:300;" + c.opening + ";idle:300;windows;params;close;poll-rect:1500;windows;"
                                            "drag:0.5,0.5,0.5,0.1;drag:0.469,0.696,0.469,0.4;idle:300;params");
        ASSERT_EQ (session.exitCode, 0) << session.describe();
        ASSERT_EQ (session.getInt ("editor.script.ran"), 1);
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

    // A preset another program saved under a Latin-1 name: one byte for the "ä". It sorts before
    // DEFAULT.xml, so it is the first file listed.
    const auto user = QXVFolderManager::getUserSubPresetsFolder ("Orbitone").getFullPathName().toStdString();
    const auto picked = user + "/B\xe4sse.xml";
    ASSERT_NO_FATAL_FAILURE (orbitone::test::writeFileNamedInRawBytes (picked, "old"));
    const auto defaultBefore = bytesOf (user + "/DEFAULT.xml");

    // Picked in the list, saved (Return), replaced (Return on the question).
    const HostRun session = runSession ("idle:300;click:" + SAVE_BUTTON + ";idle:500;click:" + FIRST_LISTED_FILE
                                        + ";idle:200;key:Return;idle:300;key:Return;idle:500;windows;close");
    ASSERT_EQ (session.exitCode, 0) << session.describe();
    ASSERT_EQ (session.getInt ("editor.script.ran"), 1);

    const auto written = bytesOf (picked);
    EXPECT_NE (written, "old") << "the picked file holds the preset";
    EXPECT_NE (written.find ("<QXVOrbitoneNode"), std::string::npos);
    EXPECT_EQ (bytesOf (user + "/DEFAULT.xml"), defaultBefore);
    int files = 0;
    for (const auto& entry : juce::File (user).findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        files += entry.getFileName().startsWithChar ('.') ? 0 : 1;
    EXPECT_EQ (files, 2) << "no other file written beside the two";
}
