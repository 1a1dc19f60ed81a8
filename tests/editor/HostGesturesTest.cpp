// Drags with the display's real pointer in the editor that tools/vst2host opens through the
// plug-in's VST2 entry: whatever the host does while the button is held, it hears as many
// audioMasterEndEdit calls as audioMasterBeginEdit calls; a drag cut off by a loaded state writes
// nothing over it; a drag whose window was hidden ends there and the bare pointer writes nothing;
// the first press after the window closed mid-drag acts; and one pad drag is one gesture on each
// parameter it moves. (In this folder so that it has a display of its own to press on.)

#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <set>

using orbitone::test::HostRun;
using orbitone::test::hasDisplay;

namespace
{
constexpr int frequency = 8;
// The frequency knob's centre, and the middle of the feedback-filter display (its pad), as
// fractions of the editor's width and height.
const std::string FREQUENCY_KNOB { "0.469,0.696" };
const std::string FILTER_PAD { "0.842,0.552" };

std::string temporaryFile (const std::string& name)
{
    return orbitone::test::getTemporaryHome().getChildFile (name).getFullPathName().toStdString();
}

std::string joined (const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

// A drag at the spot, interrupted as asked. Each run has a home of its own, so that the editors
// open at scale 1 (side by side on the display) whatever scale other tests stored.
HostRun drag (const std::string& spot, const std::string& interrupt, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> options { "--edit-drag", spot, "--drag-interrupt", interrupt };
    options.insert (options.end(), extra.begin(), extra.end());
    return orbitone::test::runHostOnPlugin ("param", options, 60000, orbitone::test::freshHome ("gesture-run"));
}

::testing::AssertionResult pressed (const HostRun& run)
{
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << run.describe();
    if (run.getInt ("editor.drag.pressed") != 1)
        return ::testing::AssertionFailure() << "no XTest on the display";
    if (run.getInt ("editor.drag.open_result") != 1)
        return ::testing::AssertionFailure() << "the editor did not open";
    if (run.getInt ("editor.drag.begin_edits_held") < 1)
        return ::testing::AssertionFailure() << "the press began no gesture";
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (EditorGesturesThroughTheVst2Entry, EveryBeginEditGetsItsEndEdit)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    // A state whose frequency lies far from where the drag takes it.
    const auto state = temporaryFile ("held.chunk");
    const HostRun saved = orbitone::test::runHostOnPlugin ("chunk-save", { "--set", "8=0.125", "--state-out", state });
    ASSERT_EQ (saved.exitCode, 0) << saved.describe();
    const double stateValue = saved.getDouble ("set.8");

    struct Case
    {
        std::string interrupt;
        std::vector<std::string> extra;
    };
    const Case cases[] = { { "none", {} }, { "close", {} }, { "close-other", {} }, { "state", { "--state-mid", state } }, { "hide", {} } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.interrupt);
        const HostRun run = drag (FREQUENCY_KNOB, c.interrupt, c.extra);
        ASSERT_TRUE (pressed (run));
        ASSERT_EQ (run.getInt ("editor.drag.begin_edits_held"), 1) << "the press began one gesture";
        ASSERT_EQ (run.getInt ("editor.drag.parameter"), frequency) << "the press landed on the frequency knob";

        EXPECT_EQ (run.getInt ("am.end_edit.count"), run.getInt ("am.begin_edit.count"));
        for (const auto& index : run.getAll ("am.end_edit.event"))
            EXPECT_EQ (index, std::to_string (frequency));

        const auto atInterrupt = run.getDouble ("editor.drag.value_at_interrupt");
        const auto atEnd = run.getDouble ("editor.drag.value_at_end");
        if (c.interrupt == "state")
        {
            EXPECT_NEAR (atInterrupt, stateValue, 1.0e-4) << "the state loaded";
            EXPECT_NEAR (atEnd, stateValue, 1.0e-4) << "the rest of the drag wrote nothing over it";
        }
        else
        {
            EXPECT_GT (atInterrupt, run.getDouble ("editor.drag.value_before") + 0.05) << "the drag moved the knob up";
            EXPECT_EQ (atEnd, atInterrupt) << (c.interrupt == "hide" ? "the bare pointer moved nothing" : "nothing moved after the release");
        }

        if (c.interrupt == "hide")
            EXPECT_EQ (run.getInt ("editor.drag.end_edits_at_interrupt"), 1) << "the drag ended when its window was hidden";
        if (c.interrupt == "close")
            EXPECT_EQ (run.getInt ("editor.drag.reopen_result"), 1);
        if (c.interrupt == "close" || c.interrupt == "close-other")
        {
            // The first press after the close, on the reopened editor or on the other instance's.
            EXPECT_EQ (run.getInt ("editor.drag.second_begin_edits"), 1) << "the first press after the close began its gesture";
            EXPECT_GT (run.getDouble ("editor.drag.second_value_after"), run.getDouble ("editor.drag.second_value_before") + 0.05)
                << "and moved the knob";
        }
    }
}

TEST (EditorGesturesThroughTheVst2Entry, OnePadDragIsOneGesturePerParameter)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    // The press lands off the handle (the pad jumps there) and the drag goes up to the top: both the
    // filter's frequency and its width move.
    for (const auto* interrupt : { "none", "close", "hide" })
    {
        SCOPED_TRACE (interrupt);
        const HostRun run = drag (FILTER_PAD, interrupt);
        ASSERT_TRUE (pressed (run));

        EXPECT_EQ (run.getInt ("am.end_edit.count"), run.getInt ("am.begin_edit.count"));
        // The first press's gestures: each parameter at most once, every begin with its end.
        const auto held = (size_t) run.getInt ("editor.drag.begin_edits_held");
        const auto begins = run.getAll ("am.begin_edit.event");
        const auto ends = run.getAll ("am.end_edit.event");
        ASSERT_GE (begins.size(), held);
        const std::vector<std::string> firstBegins (begins.begin(), begins.begin() + (long) held);
        const std::set<std::string> distinct (firstBegins.begin(), firstBegins.end());
        EXPECT_EQ (distinct.size(), firstBegins.size()) << "a parameter's gesture began more than once in one drag: " << joined (firstBegins);
        EXPECT_EQ (distinct, (std::set<std::string> { "17", "18" })) << "the jump and the drag moved frequency and width";
        EXPECT_EQ (std::multiset<std::string> (begins.begin(), begins.end()), std::multiset<std::string> (ends.begin(), ends.end()));
    }
}
