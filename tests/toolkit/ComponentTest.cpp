// The component base: the frame tick and its throttle, the disabled look, where a component lies
// in the editor, and mouse input through a real window.

#include "frame/QXVGlobalInfoDefines.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"
#include "ui/toolkit/QXVComponent.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

namespace
{
// Records each frame callback, the local position of every mouse down, and each mouse up.
class CountingComponent : public QXVComponent
{
public:
    using QXVComponent::QXVComponent;

    void onVBlankCallback() override { ++ticks; }
    void mouseDown (const juce::MouseEvent& event) override { downs.add (event.position); }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }

    int ticks = 0;
    juce::Array<juce::Point<float>> downs;
    int ups = 0;
};

// Worked example: at index 0 and 120 Hz, the 48 display ticks span 400 ms and must give 48 / 8 = 6
// calls. Index 2 at 60 Hz gives a call on every tick, and each step down the index halves the
// rate.
TEST (Component, FrameTickFollowsTheFrameRateSetting)
{
    struct Case
    {
        int frameRateIndex;
        double displayHz;
        int ticksPerCall; // display ticks between two calls of onVBlankCallback
    };
    const Case cases[] {
        { 2, 60.0, 1 }, { 2, 120.0, 2 }, { 1, 60.0, 2 }, { 1, 120.0, 4 }, { 0, 60.0, 4 }, { 0, 120.0, 8 },
    };

    for (const auto& c : cases)
    {
        UiTestProcessor processor;
        processor.globalInfo().setSetting (QXVGlobalInfoDefines::FRAME_RATE_INDEX, c.frameRateIndex);
        CountingComponent component (&processor);
        ManualClock clock;
        clock.now = 5000.0;
        component.setClock (clock.function());

        const int displayTicks = 48;
        for (int i = 0; i < displayTicks; ++i)
        {
            component.handleVBlank();
            // The clock moves one display period per tick, so its units are milliseconds.
            clock.now += 1000.0 / c.displayHz;
        }
        // The count must be exact: for example, index 1 at 120 Hz gives 12 calls.
        EXPECT_EQ (component.ticks, displayTicks / c.ticksPerCall) << "frame rate index " << c.frameRateIndex << " at " << c.displayHz << " Hz";
    }
}

TEST (Component, FrameTickSwitchAndFirstTick)
{
    UiTestProcessor processor;
    processor.globalInfo().setSetting (QXVGlobalInfoDefines::FRAME_RATE_INDEX, 2);
    CountingComponent component (&processor);
    ManualClock clock;
    clock.now = 1000.0; // the counter starts at start-up; the first tick runs at once
    component.setClock (clock.function());

    // No attachment exists until callbacks are switched on. A second switch-on must keep the same
    // attachment rather than make a new one.
    EXPECT_FALSE (component.isCallingVBlankCallback());
    EXPECT_EQ (component.getVBlankAttachment(), nullptr);
    component.setCallVBlankCallback (true);
    auto* attachment = component.getVBlankAttachment();
    ASSERT_NE (attachment, nullptr);
    component.setCallVBlankCallback (true);
    EXPECT_EQ (component.getVBlankAttachment(), attachment);

    component.handleVBlank();
    EXPECT_EQ (component.ticks, 1);

    // Off and on again: the next tick runs at once only when the interval has passed since the last.
    component.setCallVBlankCallback (false);
    EXPECT_EQ (component.getVBlankAttachment(), nullptr);
    component.setCallVBlankCallback (false);
    component.setCallVBlankCallback (true);
    // Only 5 ms after the last call, so no tick may run yet.
    clock.now += 5.0;
    component.handleVBlank();
    EXPECT_EQ (component.ticks, 1);
    clock.now += 10.0; // 15 ms since the last call: beyond 16.67 - 2
    component.handleVBlank();
    EXPECT_EQ (component.ticks, 2);
}

// In a real window, ticks must arrive on their own while switched on. After switching off, 100 ms
// of pumped messages must add none.
TEST (Component, VerticalBlankTicksWhileOnScreen)
{
    UiTestProcessor processor;
    CountingComponent component (&processor);
    component.setSize (50, 50);
    TestWindow window (component, 100, 100);
    component.setCallVBlankCallback (true);
    EXPECT_TRUE (waitUntil ([&] { return component.ticks >= 3; }, eventWaitMilliseconds));
    component.setCallVBlankCallback (false);
    const auto stopped = component.ticks;
    pumpMessages (100);
    EXPECT_EQ (component.ticks, stopped);
}

TEST (Component, DisabledLookDimsNestedComponents)
{
    UiTestProcessor processor;
    juce::Component root;
    QXVComponent outer (&processor), inner (&processor);
    root.addAndMakeVisible (outer);
    outer.addAndMakeVisible (inner);
    root.setSize (100, 100);
    outer.setBounds (0, 0, 100, 100);
    inner.setBounds (10, 10, 50, 50);

    // 191/255, about 0.749: the alpha of a component under a disabled ancestor.
    const auto dimmed = 191.0f / 255.0f;
    root.setEnabled (false);
    EXPECT_FLOAT_EQ (outer.getAlpha(), dimmed);
    EXPECT_FLOAT_EQ (inner.getAlpha(), dimmed);
    root.setEnabled (true);
    EXPECT_FLOAT_EQ (outer.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (inner.getAlpha(), 1.0f);

    // Disabling the outer component dims it and everything below it: a white QXVComponent inside
    // the inner one is drawn at 0.75 cubed.
    struct White : QXVComponent
    {
        using QXVComponent::QXVComponent;
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    } white (&processor);
    inner.addAndMakeVisible (white);
    white.setBounds (0, 0, 50, 50);
    // Each component's own alpha stays at the dimmed value, but painting compounds them. outer,
    // inner and white each apply 0.749, so 255 × 0.749³ ≈ 107.
    outer.setEnabled (false);
    EXPECT_FLOAT_EQ (inner.getAlpha(), dimmed);
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (image);
        root.paintEntireComponent (g, true);
    }
    EXPECT_NEAR (image.getPixelAt (30, 30).getAlpha(), 255.0f * dimmed * dimmed * dimmed, 3.0f); // three 8-bit roundings
    outer.setEnabled (true);
    EXPECT_FLOAT_EQ (inner.getAlpha(), 1.0f);
}

TEST (Component, BoundsRelativeToTheEditor)
{
    UiTestProcessor processor;
    QXVComponent loose (&processor);
    loose.setBounds (200, 80, 100, 40);
    // A component with no editor above it reports an empty rectangle.
    EXPECT_EQ (loose.getBoundsRelativeToEditor(), juce::Rectangle<float>());

    UiTestEditor editor (&processor, 600, 400);
    juce::Component panel;
    panel.setBounds (150, 50, 300, 200);
    editor.addAndMakeVisible (panel);
    QXVComponent component (&processor);
    component.setBounds (50, 30, 100, 40);
    panel.addAndMakeVisible (component);

    struct Case
    {
        double scale;
        juce::Rectangle<float> expected;
    };
    // The position is the panel offset plus the component's own, (150 + 50, 50 + 30) = (200, 80),
    // and it is not scaled. Only the size scales: at 1.5, 100 by 40 becomes 150 by 60.
    for (const auto& c : { Case { 1.0, { 200.0f, 80.0f, 100.0f, 40.0f } }, Case { 1.5, { 200.0f, 80.0f, 150.0f, 60.0f } } })
    {
        processor.globalInfo().setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, c.scale);
        EXPECT_EQ (component.getBoundsRelativeToEditor(), c.expected) << "scale " << c.scale;
    }

    // The editor itself is not its own editor's child.
    QXVComponent direct (&processor);
    direct.setBounds (10, 20, 30, 40);
    editor.addAndMakeVisible (direct);
    // The scale is still 1.5 from the last loop case, so 30 by 40 becomes 45 by 60 at the unscaled
    // position.
    EXPECT_EQ (direct.getBoundsRelativeToEditor(), juce::Rectangle<float> (10.0f, 20.0f, 45.0f, 60.0f));
}

TEST (Component, EditorStoresTheDefaultScaleWhenMissing)
{
    UiTestProcessor processor;
    UiTestEditor editor (&processor, 100, 100); // reads the settings file as it opens
    auto& tree = processor.globalInfo().getGlobalValueTree();
    // Once the property is removed, reading the scale factor must return the default and write it
    // back into the tree.
    tree.removeProperty (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, nullptr);
    EXPECT_DOUBLE_EQ (editor.getScaleFactor(), QXVEditorBase::defaultScaleFactor);
    EXPECT_TRUE (tree.hasProperty (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR));
}

// The shadow exists from construction, targets the component, sits beside it in the same parent,
// and starts hidden.
TEST (Component, ShadowIsAttachedAndHiddenUntilSwitchedOn)
{
    UiTestProcessor processor;
    juce::Component parent;
    parent.setSize (200, 200);
    CountingComponent component (&processor);
    component.setBounds (50, 50, 60, 30);
    parent.addAndMakeVisible (component);

    auto* shadow = component.getShadow();
    ASSERT_NE (shadow, nullptr);
    EXPECT_EQ (shadow->getTarget(), &component);
    EXPECT_EQ (shadow->getParentComponent(), &parent);
    EXPECT_FALSE (shadow->isShadowVisible());

    // Whatever the mode, a hidden shadow paints nothing.
    for (const int mode : { 10, 21, 0 })
    {
        shadow->setShadowMode (mode);
        const auto image = renderComponent (parent);
        EXPECT_EQ (countDifferingPixels (image, juce::Image (juce::Image::ARGB, 200, 200, true), 0), 0) << mode;
    }
    shadow->setShadowVisible (true, false);
    // The component spans y 50 to 80, so (80, 84) lies 4 pixels below its bottom edge, where only
    // a shadow can paint.
    EXPECT_GT (renderComponent (parent).getPixelAt (80, 84).getAlpha(), 0);
}

TEST (Component, DestructionTakesTheShadowAlong)
{
    UiTestProcessor processor;
    juce::Component parent;
    {
        QXVComponent component (&processor);
        parent.addAndMakeVisible (component);
        // The shadow is a second child of the parent, and both must be gone once the component is
        // destroyed.
        EXPECT_EQ (parent.getNumChildComponents(), 2);
    }
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST (Component, MouseThroughTheWindowPeer)
{
    UiTestProcessor processor;
    juce::Component panel;
    panel.setSize (200, 120);
    CountingComponent button (&processor);
    button.setBounds (60, 40, 80, 30);
    panel.addAndMakeVisible (button);
    TestWindow window (panel, 200, 120);

    // Positions arrive in local coordinates. The panel click at (5, 5) lies outside the button at
    // (60, 40), so it must add no down or up.
    window.click (button, { 10.0f, 5.0f });
    window.click (panel, { 5.0f, 5.0f }); // outside the component
    ASSERT_EQ (button.downs.size(), 1);
    EXPECT_EQ (button.downs[0], juce::Point<float> (10.0f, 5.0f));
    EXPECT_EQ (button.ups, 1);
}
} // namespace
