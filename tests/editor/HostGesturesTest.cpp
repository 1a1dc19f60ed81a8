// A knob dragged with the display's real pointer in the editor that tools/vst2host opens through
// the plug-in's VST2 entry: whatever the host does while the button is held, it hears as many
// audioMasterEndEdit calls as audioMasterBeginEdit calls, and a drag cut off by a loaded state
// writes nothing over it. (In this folder so that it has a display of its own to press on.)

#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

using orbitone::test::HostRun;

namespace
{
constexpr int frequency = 8;
// The frequency knob's centre, as fractions of the editor's width and height.
const std::string FREQUENCY_KNOB { "0.469,0.696" };

std::string temporaryFile (const std::string& name)
{
    return orbitone::test::getTemporaryHome().getChildFile (name).getFullPathName().toStdString();
}
} // namespace

TEST (EditorGesturesThroughTheVst2Entry, EveryBeginEditGetsItsEndEdit)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    // A state whose frequency lies far from where the drag takes it.
    const auto state = temporaryFile ("held.chunk");
    const HostRun saved = orbitone::test::runHostOnPlugin ("chunk-save", { "--set", "8=0.125", "--state-out", state });
    ASSERT_EQ (saved.exitCode, 0) << saved.describe();
    const double stateValue = saved.getDouble ("set.8");

    struct Case
    {
        const char* interrupt;
        std::vector<std::string> extra;
    };
    const Case cases[] = { { "none", {} }, { "close", {} }, { "state", { "--state-mid", state } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.interrupt);
        std::vector<std::string> options { "--edit-drag", FREQUENCY_KNOB, "--drag-interrupt", c.interrupt };
        options.insert (options.end(), c.extra.begin(), c.extra.end());
        const HostRun run = orbitone::test::runHostOnPlugin ("param", options);
        ASSERT_EQ (run.exitCode, 0) << run.describe();
        ASSERT_EQ (run.getInt ("editor.drag.pressed"), 1) << "no XTest on " << display;
        ASSERT_EQ (run.getInt ("editor.drag.open_result"), 1);
        ASSERT_EQ (run.getInt ("editor.drag.begin_edits_held"), 1) << "the press began one gesture";
        ASSERT_EQ (run.getInt ("editor.drag.parameter"), frequency) << "the press landed on the frequency knob";

        EXPECT_EQ (run.getInt ("am.end_edit.count"), run.getInt ("am.begin_edit.count"));
        for (const auto& index : run.getAll ("am.end_edit.event"))
            EXPECT_EQ (index, std::to_string (frequency));

        const auto atInterrupt = run.getDouble ("editor.drag.value_at_interrupt");
        const auto atEnd = run.getDouble ("editor.drag.value_at_end");
        if (std::string (c.interrupt) == "state")
        {
            EXPECT_NEAR (atInterrupt, stateValue, 1.0e-4) << "the state loaded";
            EXPECT_NEAR (atEnd, stateValue, 1.0e-4) << "the rest of the drag wrote nothing over it";
        }
        else
        {
            EXPECT_GT (atInterrupt, run.getDouble ("editor.drag.value_before") + 0.05) << "the drag moved the knob up";
            EXPECT_EQ (atEnd, atInterrupt) << "nothing moved after the release";
        }
        if (std::string (c.interrupt) == "close")
            EXPECT_EQ (run.getInt ("editor.drag.reopen_result"), 1);
    }
}
