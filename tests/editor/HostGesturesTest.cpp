// Drags with the display's real pointer in the editor that tools/vst2host opens through the
// plug-in's VST2 entry: whatever the host does while the button is held, it hears as many
// audioMasterEndEdit calls as audioMasterBeginEdit calls; a drag cut off by a loaded state writes
// nothing over it; a drag whose window was hidden ends there and the bare pointer writes nothing;
// the first press after the window closed mid-drag acts; one pad drag is one gesture on each
// parameter it moves; and a double-click's return to the default writes only inside a gesture, and
// nothing at all where the value is the default already. (In this folder so that it has a display
// of its own to press on.)

#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <map>
#include <set>
#include <utility>

using orbitone::test::HostRun;
using orbitone::test::hasDisplay;

namespace
{
constexpr int frequency = 8;
// The frequency knob's centre, and the middle of the feedback-filter display (its pad), as
// fractions of the editor's width and height.
const std::string FREQUENCY_KNOB { "0.469,0.696" };
const std::string FILTER_PAD { "0.842,0.552" };
// The spread knob, the feedback filter's frequency and width readouts, the stereo width readout, and
// the FM amount knob (a press on it is a gesture of its own, on parameter 11).
const std::string SPREAD_KNOB { "0.6206,0.789" };
const std::string FILTER_FREQUENCY_READOUT { "0.788,0.652" };
const std::string FILTER_WIDTH_READOUT { "0.918,0.652" };
const std::string STEREO_WIDTH_READOUT { "0.6206,0.689" };
const std::string FM_AMOUNT_KNOB { "0.319,0.782" };
constexpr int fmAmount = 11;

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

// The host's calls of one double-click ("begin 9", "automate 9 0.5", "end 9"): every value inside a
// gesture on its parameter, gestures neither nested nor left open, and only on the parameter.
::testing::AssertionResult everyWriteInsideItsGesture (const juce::StringArray& calls, int parameter)
{
    const auto own = juce::String (parameter);
    bool open = false;
    for (const auto& call : calls)
    {
        const auto fields = juce::StringArray::fromTokens (call, " ", "");
        if (fields.size() < 2 || fields[1] != own)
            return ::testing::AssertionFailure() << "a call on another parameter: " << call;
        if (fields[0] == "begin" && std::exchange (open, true))
            return ::testing::AssertionFailure() << "a gesture begun inside another";
        if (fields[0] == "end" && ! std::exchange (open, false))
            return ::testing::AssertionFailure() << "an end without its begin";
        if (fields[0] == "automate" && ! open)
            return ::testing::AssertionFailure() << "a value written outside any gesture";
    }
    if (open)
        return ::testing::AssertionFailure() << "a gesture left open";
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

        ASSERT_GE (run.getInt ("am.begin_edit.count"), 1) << "the host printed the gestures it heard";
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
            const bool barePointer = c.interrupt == "hide" || c.interrupt == "none";
            EXPECT_EQ (atEnd, atInterrupt) << (barePointer ? "the bare pointer moved nothing" : "nothing moved after the release");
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

        ASSERT_GE (run.getInt ("am.begin_edit.count"), 1) << "the host printed the gestures it heard";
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

TEST (EditorGesturesThroughTheVst2Entry, ADoubleClickReturnsToTheDefaultInsideItsGestureOrWritesNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X server (DISPLAY)";

    // A fresh instance holds every default.
    const HostRun fresh = orbitone::test::runHostOnPlugin ("param");
    ASSERT_EQ (fresh.exitCode, 0) << fresh.describe();

    // Each control double-clicked away from its default, then once more at it; a knob's own return
    // and its container's answer must not write the default twice, the second time outside.
    struct Case
    {
        const char* what;
        std::string spot;
        int parameter;
        bool atDefault;
    };
    const Case cases[] = {
        { "spread knob", SPREAD_KNOB, 9, false },
        { "spread knob at its default", SPREAD_KNOB, 9, true },
        { "frequency knob", FREQUENCY_KNOB, frequency, false },
        { "frequency knob at its default", FREQUENCY_KNOB, frequency, true },
        { "filter frequency readout", FILTER_FREQUENCY_READOUT, 17, false },
        { "filter frequency readout at its default", FILTER_FREQUENCY_READOUT, 17, true },
        { "filter width readout at its default", FILTER_WIDTH_READOUT, 18, true },
        { "stereo width readout at its default", STEREO_WIDTH_READOUT, 10, true },
    };
    std::vector<std::string> options { "--click-fence", FM_AMOUNT_KNOB, "--set-early", "9=0.9",
                                       "--set-early", "8=0.125", "--set-early", "17=0.2" };
    for (const auto& c : cases)
        options.insert (options.end(), { "--edit-double-click", c.spot });
    const HostRun run = orbitone::test::runHostOnPlugin ("param", options, 120000, orbitone::test::freshHome ("double-click-run"));
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    ASSERT_EQ (run.getInt ("editor.double_click.pressed"), 1) << "no XTest on the display";
    ASSERT_EQ (run.getInt ("editor.double_click.fence_parameter"), fmAmount) << "a press on the FM amount knob is a gesture";
    const auto fenced = run.getAll ("editor.double_click.fenced");
    const auto heard = run.getAll ("editor.double_click.calls");
    ASSERT_EQ (heard.size(), std::size (cases));
    ASSERT_EQ (fenced.size(), std::size (cases));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (std::string (c.what) + ": " + heard[i]);
        ASSERT_EQ (fenced[i], "1") << "the press on the FM amount knob after it was heard";

        // What the double-click did, up to the fence's own gesture.
        auto calls = juce::StringArray::fromTokens (heard[i], ";", "");
        const auto fence = "begin " + juce::String (fmAmount);
        ASSERT_GE (calls.indexOf (fence), 0);
        calls.removeRange (calls.indexOf (fence), calls.size());
        EXPECT_TRUE (everyWriteInsideItsGesture (calls, c.parameter));

        juce::StringArray values;
        for (const auto& call : calls)
            if (call.startsWith ("automate"))
                values.add (call.fromLastOccurrenceOf (" ", false, false));
        if (c.atDefault)
        {
            EXPECT_TRUE (values.isEmpty()) << "a value the parameter holds already is not sent";
        }
        else
        {
            ASSERT_FALSE (values.isEmpty()) << "the double-click returned it to its default";
            const auto defaultValue = fresh.getDouble ("param." + std::to_string (c.parameter) + ".value");
            EXPECT_NEAR (values[values.size() - 1].getDoubleValue(), defaultValue, 1.0e-5);
        }
    }
}
