/*
 * Tests the XY pad that sets the filter's frequency, width and feedback: its linear, circular and
 * logarithmic axis mappings, the float-equality helper, and its mouse handling. PadFixture puts
 * the bandpass display's pad in a real window and binds the three parameters to it.
 * GestureRecorder logs each host gesture as text such as "begin 17", "value 17 …" and "end 17", so
 * the tests can check how many gestures the pad opens and closes and in what order. The last test
 * drags the pad while an audio thread runs and counts the allocations made on that thread.
 */
#include "support/AudioThreadRunner.h"
#include "support/GestureRecorder.h"
#include "support/UiHarness.h"
#include "toolkit/ToolkitTestProcessor.h"

#include "ui/controls/QXVXYPad.h"
#include "ui/controls/QXVXYPadHelpers.h"
#include "ui/views/QXVVariableBandpassDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace orbitone::test;

namespace
{
// Indices into the test processor's parameters, which are also the numbers in the recorded gesture
// texts. Frequency is the x axis, width is the y axis, and feedback is the third parameter, which
// Ctrl-drag and the wheel edit.
constexpr int feedback = 15, filterFrequency = 17, filterWidth = 18;

// The three-decade law between 19 Hz and 22050 Hz at a proportion of the axis.
double logAxisFrequency (double proportion)
{
    // Maps 0 to 19 Hz and 1 to 19 + 22031 = 22050 Hz. At 0.5, 1000^0.5 − 1 ≈ 30.62, and 22031 ×
    // 30.62 / 999 ≈ 675, giving about 694 Hz.
    return 19.0 + 22031.0 * (std::pow (1000.0, proportion) - 1.0) / 999.0;
}

// The display's pad in a real window, bound as the feedback-filter view binds it.
struct PadFixture
{
    // Declared first so it is built before the display that takes its address, and destroyed after
    // it.
    ToolkitTestProcessor processor;
    std::unique_ptr<QXVVariableBandpassDisplay> display = std::make_unique<QXVVariableBandpassDisplay> (&processor);
    std::unique_ptr<TestWindow> window;
    // Refers to the display's own pad, so it is only valid while display is alive.
    QXVVariableBandpassDisplay::XYPad& pad = *display->mPad;

    PadFixture()
    {
        // 214 px matches the width the logarithmic cases assume, and the Ctrl-drag test scales its
        // vertical moves by the 120 px height.
        display->setBounds (0, 0, 214, 120);
        // The order is x parameter, y parameter, then the third (Ctrl and wheel) parameter.
        pad.setParameters (&parameter (filterFrequency), &parameter (filterWidth), &parameter (feedback));
        window = std::make_unique<TestWindow> (*display, 214, 120);
    }
    // The window is torn down first because it holds the display. The display then goes before the
    // processor it points to.
    ~PadFixture()
    {
        window.reset();
        display.reset();
    }
    QXVParameter& parameter (int index) { return processor.parameter (index); }
    // The handle's centre in the pad's own coordinates, as the mouse helpers take them.
    juce::Point<float> handleCentre() const { return pad.mHandleBounds.getCentre(); }
};
} // namespace

TEST (XYPadAxes, MappingsOfTheLinearCircularAndLogarithmicAxes)
{
    ToolkitTestProcessor processor;

    QXVXYPad linear (&processor);
    linear.setBounds (0, 0, 220, 110);

    QXVXYPad circular (&processor);
    circular.mIsCircular = true;
    circular.setBounds (0, 0, 100, 100); // radius 50 - 11 = 39 around (50, 50)
    // rim45 is the offset of a 45° point on the rim: 39 × 0.7071 ≈ 27.58. A corner of the value
    // square should therefore land at about (77.58, 77.58).
    const float r = 39.0f, rim45 = 39.0f * std::sqrt (0.5f);

    QXVVariableBandpassDisplay display (&processor);
    display.setBounds (0, 0, 214, 120);
    auto& logPad = *display.mPad;

    // Each case holds a deferred call so it runs inside the loop below, with its name attached to
    // any failure.
    struct Case
    {
        const char* what;
        std::function<float()> actual;
        double expected;
        double tolerance;
    };
    // These wrappers keep one coordinate of the mapped pair, so the inverse of the circular
    // mapping can be checked one axis at a time.
    const auto circularX = [&circular] (float x, float y) { return circular.getMappedValuesFromXYCircular (x, y).first; };
    const auto circularY = [&circular] (float x, float y) { return circular.getMappedValuesFromXYCircular (x, y).second; };
    // Worked linear case: the range −0.05..1.05 spans 1.1 over 220 px, so 0.5 sits at 0.55 / 1.1 ×
    // 220 = 110. y = 27.5 reads 1.05 − 27.5 / 110 × 1.1 = 0.775. For 1 kHz on the log axis, 1 +
    // 999 × 981 / 22031 ≈ 45.48, whose log10 / 3 ≈ 0.553, giving about x 118 of 214. The mPoints
    // cases check that the display's curve samples each pixel column with the same law.
    const Case cases[] = {
        // Linear: -0.05..1.05 on both axes, larger values higher; outside values clamp to the edges.
        { "x of the start", [&] { return linear.getXFromMappedValue (-0.05f); }, 0.0, 1e-4 },
        { "x of the middle", [&] { return linear.getXFromMappedValue (0.5f); }, 110.0, 1e-3 },
        { "x of a value beyond the end", [&] { return linear.getXFromMappedValue (7.0f); }, 220.0, 1e-4 },
        { "y of the end is the top", [&] { return linear.getYFromMappedValue (1.05f); }, 0.0, 1e-4 },
        { "y of a value below the start", [&] { return linear.getYFromMappedValue (-3.0f); }, 110.0, 1e-4 },
        { "value left of the pad", [&] { return linear.getMappedValueFromX (-40.0f); }, -0.05, 1e-6 },
        { "value right of the pad", [&] { return linear.getMappedValueFromX (400.0f); }, 1.05, 1e-6 },
        { "value at a quarter height", [&] { return linear.getMappedValueFromY (27.5f); }, 0.775, 1e-5 },
        { "value below the pad", [&] { return linear.getMappedValueFromY (500.0f); }, -0.05, 1e-6 },
        // Circular: the square's centre, edge middles and corners land on the centre and the rim.
        { "centre x", [&] { return circular.getXYFromMappedValuesCircular (0.5f, 0.5f).x; }, 50.0, 1e-4 },
        { "right edge middle x", [&] { return circular.getXYFromMappedValuesCircular (1.0f, 0.5f).x; }, 50.0 + r, 1e-4 },
        { "corner x", [&] { return circular.getXYFromMappedValuesCircular (1.0f, 1.0f).x; }, 50.0 + rim45, 1e-3 },
        { "corner y (larger values lower)", [&] { return circular.getXYFromMappedValuesCircular (1.0f, 1.0f).y; }, 50.0 + rim45, 1e-3 },
        { "inverse of the corner, x", [&] { return circularX (50.0f + rim45, 50.0f + rim45); }, 1.0, 1e-3 },
        { "inverse of the corner, y", [&] { return circularY (50.0f + rim45, 50.0f + rim45); }, 1.0, 1e-3 },
        { "inverse of an inner point", [&] { return circularX (50.0f + 0.5f * r, 50.0f); }, 0.75, 1e-4 },
        { "outside on the right: the rim, x", [&] { return circularX (50.0f + 3.0f * r, 50.0f); }, 1.0, 1e-4 },
        { "outside on the right: the rim, y", [&] { return circularY (50.0f + 3.0f * r, 50.0f); }, 0.5, 1e-4 },
        { "outside on the diagonal: the corner", [&] { return circularY (50.0f - 2.0f * r, 50.0f - 2.0f * r); }, 0.0, 1e-3 },
        // Logarithmic frequency axis over 214 px: 19 Hz at 0, 22050 Hz at 214, three decades between.
        { "x of 19 Hz", [&] { return logPad.getXFromMappedValue (19.0f); }, 0.0, 1e-4 },
        { "x below 19 Hz", [&] { return logPad.getXFromMappedValue (5.0f); }, 0.0, 1e-4 },
        { "x of 22050 Hz", [&] { return logPad.getXFromMappedValue (22050.0f); }, 214.0, 1e-3 },
        { "x of 1 kHz", [&] { return logPad.getXFromMappedValue (1000.0f); }, 214.0 * std::log10 (1.0 + 999.0 * 981.0 / 22031.0) / 3.0, 2e-3 },
        { "frequency at 0", [&] { return logPad.getMappedValueFromX (0.0f); }, 19.0, 1e-4 },
        { "frequency left of the pad", [&] { return logPad.getMappedValueFromX (-30.0f); }, 19.0, 1e-4 },
        { "frequency at 107", [&] { return logPad.getMappedValueFromX (107.0f); }, logAxisFrequency (0.5), 0.05 },
        { "frequency at 53.5", [&] { return logPad.getMappedValueFromX (53.5f); }, logAxisFrequency (0.25), 0.01 },
        { "frequency at 214", [&] { return logPad.getMappedValueFromX (214.0f); }, 22050.0, 0.01 },
        { "curve column 107", [&] { return display.mPoints[107].second; }, logAxisFrequency (0.5), 0.05 },
        { "curve column 214", [&] { return display.mPoints[214].second; }, 22050.0, 0.01 },
    };
    // EXPECT rather than ASSERT, so every mismatching case is reported in one run.
    for (const auto& c : cases)
        EXPECT_NEAR (c.actual(), c.expected, c.tolerance) << c.what;

    // A pad without a size hands back the values it holds.
    processor.parameter (filterFrequency).setValue (0.3f);
    processor.parameter (filterWidth).setValue (0.6f);
    // This pad is never given bounds. The circular mapping must then return the parameters'
    // current mapped values rather than divide by a zero size.
    QXVXYPad empty (&processor);
    empty.mIsCircular = true;
    empty.setParameters (&processor.parameter (filterFrequency), &processor.parameter (filterWidth), nullptr);
    const auto held = empty.getMappedValuesFromXYCircular (10.0f, 10.0f);
    EXPECT_FLOAT_EQ (held.first, processor.parameter (filterFrequency).getMappedValue());
    EXPECT_FLOAT_EQ (held.second, processor.parameter (filterWidth).getMappedValue());

    // Bound to the frequency parameter the right edge asks for 22050 Hz, which the parameter's own
    // range turns into its maximum.
    logPad.setParameters (&processor.parameter (filterFrequency), &processor.parameter (filterWidth), nullptr);
    EXPECT_FLOAT_EQ (logPad.getMappedValueFromX (214.0f), 17500.0f);
}

TEST (XYPadHelpers, ApproximateEqualityFollowsFloatRounding)
{
    const float tiny = std::numeric_limits<float>::min();
    const float eps = std::numeric_limits<float>::epsilon();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE (QXVXYPadHelpers::approximatelyEqual (0.0f, tiny));
    EXPECT_FALSE (QXVXYPadHelpers::approximatelyEqual (0.0f, 2.0f * tiny + tiny));
    EXPECT_TRUE (QXVXYPadHelpers::approximatelyEqual (1.0f, 1.0f + eps));
    EXPECT_FALSE (QXVXYPadHelpers::approximatelyEqual (1.0f, 1.0f + 3.0f * eps));
    EXPECT_TRUE (QXVXYPadHelpers::approximatelyEqual (inf, inf));
    EXPECT_FALSE (QXVXYPadHelpers::approximatelyEqual (inf, 1.0e38f));
}

TEST (XYPadMouse, PressOffTheHandleJumpsThereThenDragsRelativelyAndClamps)
{
    PadFixture f;
    GestureRecorder recorder (f.processor.processor());
    const juce::Point<float> press (150.0f, 90.0f);
    // The press must be off the handle, otherwise the jump-to-press behaviour would not be
    // exercised.
    ASSERT_FALSE (f.pad._isOnHandle (press));

    f.window->mouse().press (f.pad, press);
    EXPECT_NEAR (f.handleCentre().x, press.x, 0.5f);
    EXPECT_NEAR (f.handleCentre().y, press.y, 0.5f);
    // The jump opens the drag's gestures, frequency then width, and leaves them open.
    ASSERT_EQ (recorder.events.size(), 4) << recorder.events.joinIntoString (" | ").toStdString();
    EXPECT_TRUE (recorder.events[0] == "begin 17" && recorder.events[1].startsWith ("value 17 "));
    EXPECT_TRUE (recorder.events[2] == "begin 18" && recorder.events[3].startsWith ("value 18 "));

    // Relative from there: the handle moves by the mouse's displacement, within the same gestures.
    f.window->mouse().dragTo (f.pad, press + juce::Point<float> (-30.0f, -20.0f));
    EXPECT_NEAR (f.handleCentre().x, 120.0f, 0.5f);
    EXPECT_NEAR (f.handleCentre().y, 70.0f, 0.5f);
    // Every event after the first four is a value: the relative drag opens no new gesture.
    for (int i = 4; i < recorder.events.size(); ++i)
        EXPECT_TRUE (recorder.events[i].startsWith ("value")) << recorder.events[i];

    // Far beyond the top-right corner: the parameters' own maxima.
    f.window->mouse().dragTo (f.pad, { 900.0f, -600.0f });
    EXPECT_FLOAT_EQ (f.parameter (filterFrequency).getMappedValue(), 17500.0f);
    EXPECT_FLOAT_EQ (f.parameter (filterWidth).getValue(), 1.0f);
    f.window->mouse().dragTo (f.pad, { -900.0f, 900.0f });
    EXPECT_FLOAT_EQ (f.parameter (filterFrequency).getMappedValue(), 25.0f);
    EXPECT_FLOAT_EQ (f.parameter (filterWidth).getValue(), 0.0f);
    f.window->mouse().release (f.pad, { -900.0f, 900.0f });
    EXPECT_FALSE (f.pad.mIsDragging);
    // One gesture per parameter for the whole drag, closed by the release.
    EXPECT_EQ (recorder.events.size() - 2, recorder.events.indexOf ("end 17"));
    EXPECT_EQ (recorder.events.size() - 1, recorder.events.indexOf ("end 18"));
    for (const auto* kind : { "begin ", "end " })
        for (const auto* index : { "17", "18" })
            EXPECT_EQ (std::count (recorder.events.begin(), recorder.events.end(), juce::String (kind) + index), 1) << kind << index;

    // A press and release on the handle without movement writes nothing.
    recorder.events.clear();
    // A click that does not move the handle must not even open a gesture.
    f.window->mouse().click (f.pad, f.handleCentre());
    EXPECT_TRUE (recorder.events.isEmpty()) << recorder.events.joinIntoString (" | ").toStdString();
}

TEST (XYPadMouse, CtrlDragMovesOnlyTheThirdParameterVerticallyAndTogglingReanchors)
{
    PadFixture f;
    f.parameter (feedback).setValue (0.2f);
    f.parameter (filterWidth).setValue (0.3f);
    const auto widthBefore = f.parameter (filterWidth).getValue();
    const auto start = f.handleCentre();
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    auto& mouse = f.window->mouse();
    GestureRecorder recorder (f.processor.processor());

    // Ctrl from the press: up by a quarter of the height adds 0.25 to Feedback; X still follows.
    mouse.press (f.pad, start, ctrl);
    // The move goes 30 px up out of 120 px, a quarter of the height, so feedback rises from 0.2 to
    // 0.45 while width stays and x still follows.
    mouse.dragTo (f.pad, start + juce::Point<float> (20.0f, -30.0f), 6, ctrl);
    EXPECT_NEAR (f.parameter (feedback).getValue(), 0.45f, 1e-4f);
    EXPECT_FLOAT_EQ (f.parameter (filterWidth).getValue(), widthBefore);
    EXPECT_NEAR (f.handleCentre().x, start.x + 20.0f, 0.5f);

    // Releasing Ctrl mid-drag: nothing jumps, then the vertical movement goes to the width.
    const auto frequencyBefore = f.parameter (filterFrequency).getValue();
    // With no modifiers the next move re-anchors. The 4 px step between anchors must change
    // nothing, or the switch would cause a jump.
    mouse.dragTo (f.pad, start + juce::Point<float> (20.0f, -34.0f), 1);
    EXPECT_NEAR (f.parameter (feedback).getValue(), 0.45f, 1e-4f);
    EXPECT_FLOAT_EQ (f.parameter (filterWidth).getValue(), widthBefore);
    EXPECT_NEAR (f.parameter (filterFrequency).getValue(), frequencyBefore, 1e-5f);
    // Only the last 30 px go to the width, so it rises by 30 / 120 × 1.2 = 0.3.
    mouse.dragTo (f.pad, start + juce::Point<float> (20.0f, -64.0f), 4);
    EXPECT_NEAR (f.parameter (feedback).getValue(), 0.45f, 1e-4f);
    EXPECT_NEAR (f.parameter (filterWidth).getValue(), widthBefore + 30.0f / 120.0f * 1.2f, 2e-3f);

    // Pressing it again: Feedback moves on from where it was, the width stays.
    const auto widthAfter = f.parameter (filterWidth).getValue();
    // Pressing Ctrl again re-anchors in the same way: the 2 px step leaves feedback at 0.45. The
    // next 60 px down then subtract 0.5.
    mouse.dragTo (f.pad, start + juce::Point<float> (20.0f, -66.0f), 1, ctrl);
    EXPECT_NEAR (f.parameter (feedback).getValue(), 0.45f, 1e-4f);
    mouse.dragTo (f.pad, start + juce::Point<float> (20.0f, -6.0f), 4, ctrl);
    EXPECT_NEAR (f.parameter (feedback).getValue(), 0.0f, 1e-4f); // 0.45 - 0.5, clamped
    EXPECT_FLOAT_EQ (f.parameter (filterWidth).getValue(), widthAfter);
    mouse.release (f.pad, start + juce::Point<float> (20.0f, -6.0f), ctrl);

    // However often it re-anchored, the drag was one gesture on each parameter it moved.
    for (const auto* index : { "15", "17", "18" })
    {
        EXPECT_EQ (std::count (recorder.events.begin(), recorder.events.end(), juce::String ("begin ") + index), 1) << index;
        EXPECT_EQ (std::count (recorder.events.begin(), recorder.events.end(), juce::String ("end ") + index), 1) << index;
    }
}

TEST (XYPadMouse, WheelOverTheHandleEditsFeedbackAndDoubleClickResetsTheBand)
{
    PadFixture f;
    f.parameter (feedback).setValue (0.5f);
    GestureRecorder recorder (f.processor.processor());

    // One notch (1/8) over the handle: Feedback + 1/16, as one gesture.
    f.window->mouse().wheel (f.pad, f.handleCentre(), 0.125f);
    ASSERT_EQ (recorder.events.size(), 3);
    EXPECT_EQ (recorder.events[0], "begin 15");
    EXPECT_TRUE (recorder.events[1].startsWith ("value 15 0.56"));
    EXPECT_EQ (recorder.events[2], "end 15");
    EXPECT_NEAR (f.parameter (feedback).getValue(), 0.5625f, 1e-5f);

    // Off the handle: nothing.
    recorder.events.clear();
    // (200, 110) is away from the handle, which sits wherever feedback's default bound values
    // place it.
    f.window->mouse().wheel (f.pad, { 200.0f, 110.0f }, 0.125f);
    EXPECT_TRUE (recorder.events.isEmpty());

    // At the top of its range a further notch changes nothing and sends nothing.
    f.parameter (feedback).setValue (1.0f);
    // With feedback already at 1.0 the clamped value does not change, and not even a begin event
    // is sent.
    f.window->mouse().wheel (f.pad, f.handleCentre(), 0.125f);
    EXPECT_TRUE (recorder.events.isEmpty()) << recorder.events.joinIntoString (" | ").toStdString();

    // Double-click: frequency and width to their defaults, Feedback left alone.
    f.parameter (filterFrequency).setValue (0.9f);
    f.parameter (filterWidth).setValue (0.1f);
    f.parameter (feedback).setValue (0.7f);
    // Frequency and width are the pad's two axis parameters; only these are reset.
    f.window->doubleClick (f.pad, f.handleCentre());
    EXPECT_FLOAT_EQ (f.parameter (filterFrequency).getValue(), f.parameter (filterFrequency).getDefaultValue());
    EXPECT_FLOAT_EQ (f.parameter (filterWidth).getValue(), f.parameter (filterWidth).getDefaultValue());
    EXPECT_FLOAT_EQ (f.parameter (feedback).getValue(), 0.7f);
}

TEST (XYPadMouse, DraggingThePadAllocatesNothingOnTheAudioThread)
{
    PadFixture f;
    AudioThreadRunner audio (f.processor.processor());
    // Waits past the runner's warm-up blocks so the measurement starts with the audio thread in
    // its steady state.
    ASSERT_TRUE (audio.waitForBlocks (AudioThreadRunner::warmUpBlocks + 2));

    auto& mouse = f.window->mouse();
    mouse.press (f.pad, { 30.0f, 100.0f });
    for (int i = 0; i < 6; ++i)
    {
        // Even steps have no modifiers and odd steps hold Ctrl. Frequency, width and feedback
        // therefore all change while audio runs. Waiting three blocks per step lets each change be
        // processed.
        mouse.dragTo (f.pad, { 30.0f + 30.0f * (float) i, 100.0f - 15.0f * (float) i }, 3, i % 2 == 0 ? juce::ModifierKeys() : juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        ASSERT_TRUE (audio.waitForBlocks (3));
    }
    mouse.release (f.pad, { 180.0f, 25.0f });
    ASSERT_TRUE (audio.waitForBlocks (4));

    // Zero allocations were counted on the audio thread over the whole drag, release included.
    EXPECT_EQ (audio.getAllocations(), 0);
    EXPECT_TRUE (audio.isOutputFinite());
    // The drag ends at x 180, right of the roughly 118 px where the log law puts 1 kHz. A
    // frequency above 1 kHz shows the drag really moved the parameter.
    EXPECT_GT (f.parameter (filterFrequency).getMappedValue(), 1000.0f);
}
