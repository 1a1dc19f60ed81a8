/*
 * Tests a knob container bound to a parameter of the real plug-in. Most tests build a
 * ContainerFixture, which places the container in a parent shown in a TestWindow. They then drive
 * the mouse through the window, pump messages, and check the parameter, the knob and what a
 * GestureRecorder heard the host told. The tests read the container's members (mKnob, mNameLabel,
 * mAnimating, mModulationSlider) directly, so renaming or re-typing them breaks this file too.
 * Other tests cover sizes per style, menus, the hover label, frame-timed animation with its cached
 * image, disabled dimming, audio-thread allocations and a snapshot sheet.
 */
#include "KnobTestSupport.h"
#include "KnobTestProcessor.h"
#include "support/AudioThreadRunner.h"
#include "support/GestureRecorder.h"

#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "modulation/QXVModulationManager.h"
#include "ui/controls/QXVKnobContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace orbitone::test;
using namespace orbitone::test::knobs;

namespace
{
// Parameter indices of the plug-in. The recorder names its events by the same number, so edits of
// fmAmount read "begin 11", "value 11 …" and "end 11".
constexpr int fmAmount = 11;
constexpr int frequency = 8;

// A knob container in a real window, bound to a parameter of the real plug-in whose graph, as
// the controls see it, may also hold modulation connections.
struct ContainerFixture
{
    // The container is sized, placed, added and connected before the window is made around the
    // parent, so the window opens on the finished layout. The 20 rounds of messages let whatever
    // the connection queued run before a test acts.
    explicit ContainerFixture (int parameterIndex = fmAmount)
    {
        parent.setSize (300, 420);
        container = std::make_unique<QXVKnobContainer> (&processor);
        container->setTopLeftPosition (90, 250);
        parent.addAndMakeVisible (*container);
        container->connectToParameter (parameterIndex);
        window = std::make_unique<TestWindow> (parent, 300, 420);
        pumpMessages (20);
    }

    // Reaches into the container's own knob and parameter, so the tests act on exactly what the
    // container drives.
    QXVParameterKnob& knob() { return container->mKnob; }
    QXVParameter& parameter() { return *container->mParameter; }
    // In the knob's own coordinates, which is what the mouse calls expect, since they take the
    // knob as their target.
    juce::Point<float> knobCentre() { return knob().getLocalBounds().getCentre().toFloat(); }
    juce::String label() { return container->mNameLabel->getText(); }
    // (5, 5) in the parent lies outside the container, which starts at (90, 250), so the knob
    // loses its hover.
    void pointerAway() { hover (*window, parent, { 5.0f, 5.0f }); }
    // A plain prefix match, so "value" counts every value event and "value 11 " only those of
    // parameter 11.
    int count (const juce::StringArray& events, const juce::String& prefix)
    {
        int n = 0;
        for (const auto& e : events)
            n += e.startsWith (prefix) ? 1 : 0;
        return n;
    }

    // Declared first, so it is built before the container that holds a pointer to it and destroyed
    // after it. The window, declared last, is destroyed first.
    KnobTestProcessor processor;
    juce::Component parent;
    std::unique_ptr<QXVKnobContainer> container;
    std::unique_ptr<TestWindow> window;
};
} // namespace

// A fresh container is Gear at 110x89. Each style then sets its own fixed size and knob bounds,
// and the slider stays LinearVertical throughout.
TEST (KnobContainer, SizeAndKnobBoundsPerStyle)
{
    KnobTestProcessor processor;
    QXVKnobContainer container (&processor);
    EXPECT_EQ (container.mKnobStyle, Gear) << "never restyled";
    EXPECT_EQ (container.getBounds(), juce::Rectangle<int> (0, 0, 110, 89));
    EXPECT_EQ (container.mKnob.getSliderStyle(), juce::Slider::LinearVertical);

    struct Case
    {
        QXVParameterKnobStyle style;
        juce::Rectangle<int> size, knob;
    };
    // Size is width and height at the origin, and knob is the knob's bounds inside the container.
    // The two SteelMini styles share one geometry.
    const Case cases[] = {
        { MacroSmall, { 144, 108 }, { 20, 0, 104, 90 } },     { MacroLarge, { 218, 152 }, { 30, 0, 158, 134 } },
        { MacroMini, { 80, 85 }, { 17, 26, 46, 46 } },        { Gear, { 110, 89 }, { 0, 0, 110, 72 } },
        { LightSteelMini, { 88, 66 }, { 21, 7, 46, 46 } },    { DarkSteelMini, { 88, 66 }, { 21, 7, 46, 46 } },
    };
    for (const auto& c : cases)
    {
        container.setKnobStyle (c.style);
        EXPECT_EQ (container.getLocalBounds(), c.size) << (int) c.style;
        EXPECT_EQ (container.mKnob.getBounds(), c.knob) << (int) c.style;
        EXPECT_EQ (container.mKnob.getSliderStyle(), juce::Slider::LinearVertical) << (int) c.style;
        EXPECT_TRUE (container.mNameLabel->isVisible());
    }

    // 20 is not one of the listed styles.
    container.setKnobStyle ((QXVParameterKnobStyle) 20);
    EXPECT_EQ (container.mKnobStyle, DarkSteelMini) << "an unknown style keeps the current one";

    // A fixed-size container given another size from outside keeps its centre.
    container.setKnobStyle (Gear);
    container.setBounds (0, 0, 200, 200);
    // 200x200 at the origin has its centre at (100, 100). Centring 110x89 there gives x = 100 − 55
    // = 45 and y = 100 − 44 = 56.
    EXPECT_EQ (container.getBounds(), juce::Rectangle<int> (45, 56, 110, 89));
}

// The drag sensitivity is 185, so 185 px up spans the whole range, and 12 moves give several value
// events inside one gesture.
TEST (KnobContainer, DragFromMinimumToMaximumInOneGesture)
{
    ContainerFixture f;
    f.parameter().setValue (0.0f);
    // Without notification, so lining the knob up with the parameter sends nothing back to it.
    f.knob().setValue (f.knob().getMinimum(), juce::dontSendNotification);
    GestureRecorder recorder (f.processor.processor());

    const auto start = f.knobCentre();
    f.window->mouse().drag (f.knob(), start, start.translated (0.0f, -185.0f), {}, 12);
    pumpMessages (20);

    EXPECT_FLOAT_EQ (f.parameter().getValue(), 1.0f);
    ASSERT_GE (recorder.events.size(), 3);
    EXPECT_EQ (recorder.events[0], "begin 11");
    EXPECT_EQ (recorder.events[recorder.events.size() - 1], "end 11");
    EXPECT_EQ (f.count (recorder.events, "begin"), 1);
    EXPECT_EQ (f.count (recorder.events, "end"), 1);
    // Every event between the first begin and the last end is a value of parameter 11.
    EXPECT_EQ (f.count (recorder.events, "value 11 "), recorder.events.size() - 2);
    EXPECT_EQ (recorder.events[recorder.events.size() - 2], "value 11 1.000");
}

// Velocity mode is off, with threshold 1 and offset 0. A plain 10 px drag moves 10/185 ≈ 0.054 of
// the range, while shift with 1 px steps moves it by less than 0.01.
TEST (KnobContainer, ShiftDragIsFine)
{
    ContainerFixture f;
    EXPECT_FALSE (f.knob().getVelocityBasedMode());
    EXPECT_EQ (f.knob().getVelocitySensitivity(), 1.0);
    EXPECT_EQ (f.knob().getVelocityThreshold(), 1);
    EXPECT_EQ (f.knob().getVelocityOffset(), 0.0);
    EXPECT_EQ (f.knob().getMouseDragSensitivity(), 185);
    EXPECT_FALSE (f.knob().getSliderSnapsToMousePosition());

    const auto start = f.knobCentre();
    const auto dragTenSteps = [&] (juce::ModifierKeys keys)
    {
        f.parameter().setValue (0.5f);
        // 600 ms is longer than JUCE's default double-click interval, so this press starts a new
        // click and does not complete a double-click with the last one.
        f.window->mouse().wait (600);
        f.window->mouse().press (f.knob(), start, keys);
        f.window->mouse().dragTo (f.knob(), start.translated (0.0f, -10.0f), 10, keys);
        f.window->mouse().release (f.knob(), start.translated (0.0f, -10.0f), keys);
        pumpMessages (20);
        return f.parameter().getValue() - 0.5f;
    };
    const auto plain = dragTenSteps ({});
    const auto fine = dragTenSteps (juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (plain, 10.0f / 185.0f, 0.01f);
    EXPECT_LT (std::abs (fine), 0.01f) << "1-px steps at threshold 1 barely move it";
}

// Frequency has several mappings. Switching the mapping must move the knob's range and its
// double-click value to that mapping's default.
TEST (KnobContainer, DoubleClickAndAltClickReturnToTheCurrentMappingsDefault)
{
    ContainerFixture f (frequency);
    auto& node = f.processor.nodeTree (3);
    const auto centre = f.knobCentre();

    for (int mapping : { 0, 2 })
    {
        // The mapping is chosen through the node's tree property. The pump lets the knob take up
        // the new range before it is checked.
        node.setProperty ("FrequencyCurrentMapping", mapping, nullptr);
        pumpMessages (20);
        ASSERT_EQ (f.parameter().getCurrentMappingIndex(), mapping);
        const auto defaultValue = f.parameter().getCurrentMapping().defaultValue;
        EXPECT_EQ (f.knob().getDoubleClickReturnValue(), defaultValue);
        EXPECT_EQ (f.knob().getMinimum(), f.parameter().getCurrentMapping().range.start);

        f.parameter().setValue (0.9f);
        f.window->mouse().wait (600);
        f.window->doubleClick (f.knob(), centre);
        pumpMessages (20);
        // Checked in mapped units, since each mapping has its own default.
        EXPECT_NEAR (f.parameter().getMappedValue(), defaultValue, 1.0e-3) << "double-click, mapping " << mapping;

        f.parameter().setValue (0.9f);
        f.window->mouse().wait (600);
        f.window->click (f.knob(), centre, juce::ModifierKeys::altModifier);
        pumpMessages (20);
        EXPECT_NEAR (f.parameter().getMappedValue(), defaultValue, 1.0e-3) << "alt-click, mapping " << mapping;
    }
}

// Host automation that arrives while the mouse holds the knob must not jump it. Release shows the
// parameter's value, and the wheel still turns it afterwards.
TEST (KnobContainer, AutomationWhileHeldDoesNotMoveItAndTheWheelTurnsIt)
{
    ContainerFixture f;
    f.parameter().setValue (0.2f);
    const auto start = f.knobCentre();
    auto& mouse = f.window->mouse();
    mouse.press (f.knob(), start);
    // A 37 px drag in 4 steps leaves the knob mid-gesture, with a value of its own to hold.
    mouse.dragTo (f.knob(), start.translated (0.0f, -37.0f), 4);
    pumpMessages (20);
    const auto held = f.knob().getValue();

    // Automation from the host's thread while the mouse holds the knob.
    std::thread host ([&] { f.parameter().setValueNotifyingHost (0.9f); });
    host.join();
    // 100 rounds give anything posted from the host's thread time to reach the knob, so an
    // unchanged value means it was really held.
    pumpMessages (100);
    EXPECT_EQ (f.knob().getValue(), held);

    mouse.release (f.knob(), start.translated (0.0f, -37.0f));
    pumpMessages (20);
    // The knob works in mapped units and the parameter in normalised ones, so the comparison goes
    // through getMappedValue.
    EXPECT_NEAR (f.knob().getValue(), f.parameter().getMappedValue(), 1.0e-6) << "release shows the parameter's value";
    EXPECT_NEAR (f.parameter().getValue(), 0.9f, 1.0e-6f);

    f.parameter().setValue (0.5f);
    mouse.wait (600);
    mouse.wheel (f.knob(), start, 0.25f);
    pumpMessages (20);
    EXPECT_GT (f.parameter().getValue(), 0.5f);
}

// Whatever way the mouse moves the knob, the host hears each edit inside one gesture: a begin, the
// values, an end, never a second begin before the end. A double-click's return to the default is
// written once, inside its gesture (the container's own answer finds the value there already); at
// the default already, nothing is written at all.
TEST (KnobContainer, EveryMouseEditIsOneWellFormedGesture)
{
    // Each case starts from a fixed value, records only the edit itself, and then checks nesting
    // and where the writes fall.
    ContainerFixture f;
    const auto centre = f.knobCentre();
    const auto defaultValue = f.parameter().getDefaultValue();
    auto& mouse = f.window->mouse();
    struct Case
    {
        const char* name;
        std::function<void()> edit;
        float from;
        // The exact number of value events expected, or -1 where the count depends on how far the
        // mouse moved.
        int values; // -1: any number of them
    };
    const Case cases[] = {
        { "drag", [&] { mouse.drag (f.knob(), centre, centre.translated (0.0f, -40.0f)); }, 0.9f, -1 },
        { "double-click", [&] { f.window->doubleClick (f.knob(), centre); }, 0.9f, 1 },
        { "alt-click", [&] { f.window->click (f.knob(), centre, juce::ModifierKeys::altModifier); }, 0.9f, 1 },
        { "wheel", [&] { mouse.wheel (f.knob(), centre, 0.25f); }, 0.9f, -1 },
        { "double-click at the default", [&] { f.window->doubleClick (f.knob(), centre); }, defaultValue, 0 },
        { "alt-click at the default", [&] { f.window->click (f.knob(), centre, juce::ModifierKeys::altModifier); }, defaultValue, 0 },
    };
    for (const auto& c : cases)
    {
        f.parameter().setValue (c.from);
        mouse.wait (600);
        // Made after setValue, so the setup's own write is not among the events.
        GestureRecorder recorder (f.processor.processor());
        c.edit();
        pumpMessages (20);
        const auto events = recorder.events.joinIntoString (", ");
        // From 0.9 an edit must move the value. From the default, a reset must leave it there.
        if (c.from != defaultValue)
            EXPECT_NE (f.parameter().getValue(), c.from) << c.name << " edited";
        else
            EXPECT_EQ (f.parameter().getValue(), defaultValue) << c.name << " kept the default";
        // open must reach exactly 1 at each begin and return to 0 at each end. inside counts the
        // events seen while a gesture is open, and every value must be among them.
        int open = 0, inside = 0;
        for (const auto& e : recorder.events)
        {
            if (e.startsWith ("begin"))
                EXPECT_EQ (++open, 1) << c.name << ": " << events;
            else if (e.startsWith ("end"))
                EXPECT_EQ (--open, 0) << c.name << ": " << events;
            else
                inside += open == 1 ? 1 : 0;
        }
        EXPECT_EQ (open, 0) << c.name << ": " << events;
        EXPECT_EQ (inside, f.count (recorder.events, "value")) << c.name << " wrote inside its gesture: " << events;
        if (c.values >= 0)
            EXPECT_EQ (f.count (recorder.events, "value"), c.values) << c.name << ": " << events;
    }
}

// Unhovered, the label shows the name. Hovered, it shows the parameter's own text for the current
// value.
TEST (KnobContainer, LabelShowsTheValueWhileHovered)
{
    ContainerFixture f;
    f.parameter().setValue (0.25f);
    f.pointerAway();
    EXPECT_EQ (f.label(), "Amount");
    hover (*f.window, f.knob(), f.knobCentre());
    EXPECT_EQ (f.label(), f.parameter().getText (0.25f, 1));
    f.pointerAway();
    EXPECT_EQ (f.label(), "Amount");
}

// The menu offers Reset and Lock. Reset writes one gesture, Lock is stored in the session and
// brackets the name, and Ctrl opens nothing.
TEST (KnobContainer, RightClickMenuResetsAndLocks)
{
    ContainerFixture f;
    GestureRecorder recorder (f.processor.processor());
    const auto centre = f.knobCentre();
    auto& mouse = f.window->mouse();
    const auto openMenu = [&] (juce::Component& target, juce::Point<float> at, juce::ModifierKeys keys = {})
    {
        mouse.wait (600);
        mouse.rightClick (target, at, keys);
        // True only if a menu opened within 1000 ms.
        return waitUntil ([] { return findOpenMenu() != nullptr; }, 1000);
    };

    f.parameter().setValue (0.8f);
    ASSERT_TRUE (openMenu (f.knob(), centre));
    EXPECT_EQ (openMenuItems(), juce::StringArray ({ "Reset", "Lock" }));
    EXPECT_TRUE (recorder.events.isEmpty()) << "a right click starts no drag";
    ASSERT_TRUE (chooseOpenMenuItem ("Reset"));
    EXPECT_FLOAT_EQ (f.parameter().getValue(), f.parameter().getDefaultValue());
    // One gesture with a single write, and the written value shows that this parameter's default
    // is 0.
    EXPECT_EQ (recorder.events.joinIntoString (", "), "begin 11, value 11 0.000, end 11");

    ASSERT_TRUE (openMenu (f.knob(), centre));
    ASSERT_TRUE (chooseOpenMenuItem ("Lock"));
    // Lock is written to the session's value tree under the parameter's lock key.
    EXPECT_TRUE ((bool) f.processor.getSessionInfo()->getValueTree()["PARAM_LOCK_QXVOrbitoneNode_Main_FMAmount"]);
    f.pointerAway();
    EXPECT_EQ (f.label(), "[Amount]");

    ASSERT_TRUE (openMenu (f.knob(), centre));
    EXPECT_EQ (openMenuItems(), juce::StringArray ({ "Reset", "Unlock" }));
    // Cleared first, so only the effect of dismissing is checked.
    recorder.events.clear();
    dismissMenus();
    EXPECT_TRUE (f.processor.getSessionInfo()->isParameterLocked (QXVParameters::StringID[fmAmount]));
    EXPECT_TRUE (recorder.events.isEmpty()) << "dismissing changes nothing";

    // Ctrl is the command key here: Ctrl with either button opens no menu and changes nothing.
    f.parameter().setValue (0.3f);
    mouse.wait (600);
    // A Ctrl left-click, then a Ctrl right-click through openMenu. Neither may change 0.3 or leave
    // a menu open.
    mouse.click (f.knob(), centre, juce::ModifierKeys::ctrlModifier);
    EXPECT_FALSE (openMenu (f.knob(), centre, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (findOpenMenu(), nullptr);
    EXPECT_FLOAT_EQ (f.parameter().getValue(), 0.3f);
}

// With one modulation connection on the parameter and modulator 0 selected, the depth slider
// shows. A right click on it must open its menu alone, not the knob's as well.
TEST (KnobContainer, RightClickOnTheDepthSliderOpensOnlyItsMenu)
{
    ContainerFixture f;
    const auto& info = f.parameter().getParamInfo();
    // A connection into the parameter's node at its first modulation channel.
    f.processor.graph.connections.insert ({ -1, 0, info.nodeID, info.modulationChannelOffset + 0 });
    f.processor.getModulationManager()->getModulationHighlightState()->setSelectedModulator (0);
    pumpMessages (20);
    auto& slider = *f.container->mModulationSlider;
    ASSERT_TRUE (slider.isVisible());
    EXPECT_EQ (slider.mModulatorIndex, 0);
    EXPECT_EQ (f.container->getShownModulatorIndex(), 0);

    // Held while the test looks (see rightPress).
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    f.window->mouse().rightPress (slider, centre);
    ASSERT_TRUE (waitUntil ([] { return findOpenMenu() != nullptr; }, 1000));
    pumpMessages (50);
    int menus = 0;
    // Counts the desktop components named "menu", so a second menu opened by the knob would show
    // here.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        menus += juce::Desktop::getInstance().getComponent (i)->getName() == "menu" ? 1 : 0;
    EXPECT_EQ (menus, 1);
    EXPECT_EQ (openMenuItems(), juce::StringArray ({ "Set bipolar", "Set bypassed", "Remove: " }));
    dismissMenus();
    f.window->mouse().release (slider, centre);
    pumpMessages (20);
    // Releasing after the dismiss must clear the slider's open-menu flag.
    EXPECT_FALSE (slider.mIsMenuOpen);
}

// A manual clock drives the frame timing. While the live value changes, the container redraws
// every frame with its cache off, and one still frame later it caches itself again.
TEST (KnobContainer, AnimatesWhileTheLiveValueMovesThenCachesItself)
{
    ContainerFixture f;
    ManualClock clock;
    // Past every tick the display's own frame timer ran before the clock was replaced.
    clock.now = juce::Time::getMillisecondCounterHiRes() + 1.0e6;
    f.container->setClock (clock.function());
    f.pointerAway();
    // One frame is 1000/60 ≈ 16.7 ms of the manual clock, followed by one vblank.
    const auto frame = [&] {
        clock.now += 1000.0 / 60.0;
        f.container->handleVBlank();
    };
    // Two still frames settle the container: it is not animating and draws from its cached image.
    frame();
    frame();
    ASSERT_FALSE (f.container->mAnimating);
    EXPECT_NE (f.container->getCachedComponentImage(), nullptr) << "still: drawn from its cached image";

    // The host automates the parameter.
    std::thread host ([&] { f.parameter().setValueNotifyingHost (0.6f); });
    host.join();
    frame();
    EXPECT_TRUE (f.container->mAnimating);
    EXPECT_EQ (f.container->getCachedComponentImage(), nullptr) << "redrawn at frame rate while it moves";
    EXPECT_EQ (f.knob().mLastPaintedState.mValue, 0.6f);
    EXPECT_EQ (f.label(), "Amount");

    // Too early for the next frame: nothing runs.
    f.parameter().setValue (0.7f);
    // 5 ms is less than the 16.7 ms frame, so this vblank paints nothing and 0.7 waits for the
    // next full frame.
    clock.now += 5.0;
    f.container->handleVBlank();
    EXPECT_EQ (f.knob().mLastPaintedState.mValue, 0.6f);
    frame();
    EXPECT_EQ (f.knob().mLastPaintedState.mValue, 0.7f);
    EXPECT_TRUE (f.container->mAnimating);

    // A frame with no change ends the animation.
    frame();
    EXPECT_FALSE (f.container->mAnimating);
    EXPECT_NE (f.container->getCachedComponentImage(), nullptr) << "one still frame later it is cached again";
}

TEST (KnobContainer, DisabledPanelDimsTheKnobAndIgnoresTheMouse)
{
    ContainerFixture f;
    f.parameter().setValue (0.5f);
    // A point inside the 110x72 Gear knob, given in the parent's coordinates.
    const auto faceCentre = f.container->getPosition() + f.knob().getPosition() + juce::Point<int> (55, 42);
    const auto enabled = renderComponent (f.parent);
    ASSERT_EQ (enabled.getPixelAt (faceCentre.x, faceCentre.y).getAlpha(), 255);

    f.parent.setEnabled (false);
    const auto disabled = renderComponent (f.parent);
    // The face is drawn at about three quarters alpha: 191 ≈ 0.75 × 255.
    EXPECT_NEAR (disabled.getPixelAt (faceCentre.x, faceCentre.y).getAlpha(), 191, 2);

    GestureRecorder recorder (f.processor.processor());
    const auto start = f.knobCentre();
    // A drag and then a right click on the disabled panel must write nothing and open no menu.
    f.window->mouse().drag (f.knob(), start, start.translated (0.0f, -60.0f));
    f.window->mouse().wait (600);
    f.window->mouse().rightClick (f.knob(), start);
    pumpMessages (100);
    EXPECT_FLOAT_EQ (f.parameter().getValue(), 0.5f);
    EXPECT_TRUE (recorder.events.isEmpty());
    EXPECT_EQ (findOpenMenu(), nullptr);
}

TEST (KnobContainer, DraggingWhileAudioRunsAllocatesNothingOnTheAudioThread)
{
    ContainerFixture f;
    AudioThreadRunner audio (f.processor.processor());
    // Waits out the runner's warm-up blocks plus four more before the first press.
    ASSERT_TRUE (audio.waitForBlocks (AudioThreadRunner::warmUpBlocks + 4));

    const auto start = f.knobCentre();
    auto& mouse = f.window->mouse();
    mouse.press (f.knob(), start);
    for (int i = 0; i < 6; ++i)
    {
        // Alternates 90 px up and 60 px down in 6 steps each. Each leg waits 3 audio blocks, so
        // audio runs between the edits.
        mouse.dragTo (f.knob(), start.translated (0.0f, i % 2 == 0 ? -90.0f : 60.0f), 6);
        ASSERT_TRUE (audio.waitForBlocks (3));
    }
    mouse.release (f.knob(), start.translated (0.0f, 60.0f));
    ASSERT_TRUE (audio.waitForBlocks (4));
    EXPECT_EQ (audio.getAllocations(), 0);
    EXPECT_TRUE (audio.isOutputFinite());
}

TEST (KnobContainer, SnapshotSheet)
{
    KnobTestProcessor processor;
    juce::Component sheet;
    sheet.setSize (820, 200);
    std::vector<std::unique_ptr<QXVKnobContainer>> containers;
    // Each container starts 4 px after the last. The x positions run 4, 152, 374, 458, 572 and
    // 664, and the last, 88 px wide, ends at 752, inside the 820 px sheet.
    int x = 4;
    for (auto style : { MacroSmall, MacroLarge, MacroMini, Gear, LightSteelMini, DarkSteelMini })
    {
        auto container = std::make_unique<QXVKnobContainer> (&processor);
        container->setKnobStyle (style);
        container->setTopLeftPosition (x, 20);
        x += container->getWidth() + 4;
        container->connectToParameter (fmAmount);
        sheet.addAndMakeVisible (*container);
        containers.push_back (std::move (container));
    }
    processor.parameter (fmAmount).setValue (0.3f);
    TestWindow window (sheet, sheet.getWidth(), sheet.getHeight(), juce::Colour (0xff23272e));
    // The Gear container shows its value in the label, so the sheet has one value label as well as
    // the names.
    containers[3]->mNameLabel->update (QXVParameterLabel::Value, -1, 1.0f);
    // The last DarkSteelMini container is disabled, next to the enabled LightSteelMini of the same
    // geometry.
    containers[5]->setEnabled (false);
    pumpMessages (30);
    const auto image = renderComponent (window.host());
    writeSnapshot (image, "knob-containers");

    // The dimmed container draws its face darker than its enabled twin of the same style.
    const auto twin = containers[4]->getBounds().withSizeKeepingCentre (20, 20).translated (0, -8);
    const auto dimmed = containers[5]->getBounds().withSizeKeepingCentre (20, 20).translated (0, -8);
    EXPECT_LT (meanBrightness (image, dimmed), meanBrightness (image, twin));
}
