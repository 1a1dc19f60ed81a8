#include "support/PointerWarp.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "frame/QXVMessageListener.h"
#include "ui/toolkit/QXVFloatingPanelBase.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/toolkit/QXVTooltipWindow.h"

#include <gtest/gtest.h>

using namespace orbitone::test;
using namespace QXVInterfaceDefines;

namespace
{
// A panel with a card where the test puts it, painted the way subclasses paint.
class CardPanel : public QXVFloatingPanelBase
{
public:
    using QXVFloatingPanelBase::QXVFloatingPanelBase;

    juce::Rectangle<int> getCardBounds() const override { return card; }
    void paint (juce::Graphics& g) override { paintFloatingPanelBase (g, false, false); }

    const juce::Path& cardPath() const { return mCardPath; }
    const QXVNewShadows& cardShadows() const { return mCardShadows; }

    juce::Rectangle<int> card;
};

// An opaque white view the panels float over.
class WhiteView : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};

const juce::Colour dimOverWhite = juce::Colours::white.overlaidWith (Colors::MONO_900.withAlpha ((juce::uint8) 128));
} // namespace

TEST (FloatingPanel, EmptyCardDrawsOnlyTheDimLayer)
{
    UiTestProcessor processor;
    WhiteView view;
    view.setSize (200, 120);
    CardPanel panel (&processor);
    view.addAndMakeVisible (panel);
    panel.setBounds (view.getLocalBounds());

    const auto image = renderComponent (view);
    EXPECT_TRUE (pixelNear (image, 0, 0, dimOverWhite, 1));
    EXPECT_TRUE (pixelNear (image, 100, 60, dimOverWhite, 1));
    EXPECT_TRUE (pixelNear (image, 199, 119, dimOverWhite, 1));
    // MONO_900 at half alpha darkens white to about half.
    EXPECT_NEAR (meanBrightness (image, image.getBounds()), (1.0f + Colors::MONO_900.getPerceivedBrightness()) / 2.0f, 0.02f);
    EXPECT_TRUE (panel.cardPath().getBounds().isEmpty());
}

TEST (FloatingPanel, CardHasRoundedCornersShadowAndBackplateOverTheDimLayer)
{
    UiTestProcessor processor;
    WhiteView view;
    view.setSize (400, 300);
    CardPanel panel (&processor);
    panel.card = { 50, 40, 300, 200 };
    view.addAndMakeVisible (panel);
    EXPECT_EQ (panel.cardShadows().getShadowMode(), QXVNewShadows::NoShadow) << "no shadow before the first layout";
    panel.setBounds (view.getLocalBounds());

    EXPECT_EQ (panel.cardShadows().getShadowMode(), 21);
    EXPECT_EQ (panel.cardPath().getBounds(), juce::Rectangle<float> (50.0f, 40.0f, 300.0f, 200.0f));
    // A corner of radius 8: the point 2 px in from the corner lies outside the outline, 8 px in lies inside.
    EXPECT_FALSE (panel.cardPath().contains (52.0f, 42.0f));
    EXPECT_TRUE (panel.cardPath().contains (58.0f, 48.0f));

    const auto image = renderComponent (view);
    writeSnapshot (image, "floating-panel");
    // Dim layer away from the card and its shadow.
    EXPECT_TRUE (pixelNear (image, 5, 5, dimOverWhite, 1));
    // The backplate runs from MONO_500 at the top to MONO_700 at the bottom inside a border.
    EXPECT_TRUE (pixelNear (image, 200, 42, Colors::MONO_500, 6));
    EXPECT_TRUE (pixelNear (image, 200, 237, Colors::MONO_700, 6));
    // The preset-21 shadow falls below the card (8 px down, 16 px blur): darker than the dim layer.
    const auto below = image.getPixelAt (200, 246);
    EXPECT_LT (below.getPerceivedBrightness(), dimOverWhite.getPerceivedBrightness() - 0.02f);
    // The rounded corner shows the dim layer (and some shadow), not the backplate.
    EXPECT_TRUE (pixelDiffers (image, 50, 40, Colors::MONO_500, 20));
}

TEST (FloatingPanel, ShadowStaysUnderTheCardWhereverThePanelLies)
{
    UiTestProcessor processor;
    WhiteView view;
    view.setSize (700, 500);
    CardPanel panel (&processor);
    panel.card = { 50, 40, 200, 120 };
    view.addAndMakeVisible (panel);

    panel.setBounds (0, 0, 300, 220);
    const auto atOrigin = renderComponent (panel);
    // Moving without resizing keeps the cached shadow; a resize re-renders it. Both must match.
    panel.setBounds (230, 170, 300, 220);
    const auto moved = renderComponent (panel);
    panel.setBounds (230, 170, 301, 220);
    panel.setBounds (230, 170, 300, 220);
    const auto movedAndRelaidOut = renderComponent (panel);

    EXPECT_EQ (countDifferingPixels (atOrigin, moved, 0), 0);
    EXPECT_EQ (countDifferingPixels (atOrigin, movedAndRelaidOut, 0), 0);
}

TEST (FloatingPanel, HideAllMessageHidesEveryPanelAndNothingElse)
{
    UiTestProcessor processor;
    WhiteView view;
    view.setSize (300, 200);
    CardPanel first (&processor), second (&processor);
    for (auto* panel : { &first, &second })
    {
        view.addAndMakeVisible (*panel);
        panel->setBounds (view.getLocalBounds());
    }

    auto* bus = processor.getMessageManagerInterface();
    bus->postMessage ("SOME_OTHER_MESSAGE");
    EXPECT_TRUE (first.isVisible());
    EXPECT_TRUE (second.isVisible());

    bus->postMessage ("HIDE_ALL_FLOATING_PANELS");
    EXPECT_FALSE (first.isVisible());
    EXPECT_FALSE (second.isVisible());
    EXPECT_EQ (first.getParentComponent(), &view) << "a hidden panel stays in its view";

    // It can be shown again, and hides again on the next message, also when posted off the
    // message thread.
    first.setVisible (true);
    std::thread poster ([bus] { bus->postMessage ("HIDE_ALL_FLOATING_PANELS"); });
    poster.join();
    EXPECT_TRUE (waitUntil ([&first] { return ! first.isVisible(); }, eventWaitMilliseconds));
}

namespace
{
class TippedButton : public juce::TextButton
{
public:
    TippedButton()
    {
        setTooltip ("Shift the input");
        setBounds (20, 20, 120, 40);
    }
};

// A control with a tip in a focused window, and the tooltip window over it (switched off, as
// before the editor copies the setting).
struct TooltipScene
{
    TooltipScene()
    {
        view.setSize (300, 200);
        view.addAndMakeVisible (button);
        window = std::make_unique<TestWindow> (view, 300, 200);
        tooltips = std::make_unique<QXVTooltipWindow> (&view);
    }

    bool bringToFront()
    {
        window->host().setWantsKeyboardFocus (true);
        window->host().toFront (true);
        window->host().grabKeyboardFocus();
        return waitUntil ([] { return juce::Process::isForegroundProcess(); }, eventWaitMilliseconds);
    }

    WhiteView view;
    TippedButton button;
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<QXVTooltipWindow> tooltips;
};
} // namespace

TEST (TooltipWindow, SwitchDecidesBetweenNoTipAndTheControlsTip)
{
    TooltipScene scene;
    ASSERT_TRUE (scene.bringToFront()) << "the test window must have the focus";
    auto& tooltips = *scene.tooltips;
    EXPECT_FALSE (tooltips.isOpaque());

    EXPECT_EQ (tooltips.getTipFor (scene.button), "") << "tips are off until the editor copies the setting";
    tooltips.mTooltipsEnabled = true;
    EXPECT_EQ (tooltips.getTipFor (scene.button), "Shift the input");
    EXPECT_EQ (tooltips.getTipFor (scene.view), "") << "not a tooltip client";
    tooltips.mTooltipsEnabled = false;
    EXPECT_EQ (tooltips.getTipFor (scene.button), "");
}

TEST (TooltipWindow, NoTipWhileAButtonIsDownOrAModalComponentBlocks)
{
    TooltipScene scene;
    ASSERT_TRUE (scene.bringToFront());
    auto& tooltips = *scene.tooltips;
    tooltips.mTooltipsEnabled = true;

    const auto before = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = before.withFlags (juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (tooltips.getTipFor (scene.button), "");
    juce::ModifierKeys::currentModifiers = before.withoutMouseButtons();
    EXPECT_EQ (tooltips.getTipFor (scene.button), "Shift the input");

    juce::Component modal;
    modal.setSize (10, 10);
    modal.addToDesktop (0);
    modal.enterModalState (false);
    EXPECT_EQ (tooltips.getTipFor (scene.button), "");
    modal.exitModalState (0);
    pumpMessages (5);
    EXPECT_EQ (tooltips.getTipFor (scene.button), "Shift the input");
}

TEST (TooltipWindow, HoveringShowsTheTipOnlyWhileSwitchedOn)
{
    TooltipScene scene;
    ASSERT_TRUE (scene.bringToFront());
    auto& tooltips = *scene.tooltips;

    // The tooltip window follows the display's real pointer.
    const auto centre = scene.button.getScreenBounds().getCentre();
    ASSERT_TRUE (warpPointerTo (centre.x, centre.y));

    pumpMessages (10);
    EXPECT_FALSE (waitUntil ([&tooltips] { return tooltips.isVisible(); }, 1500)) << "switch off: no tip";

    tooltips.mTooltipsEnabled = true;
    ASSERT_TRUE (warpPointerTo (centre.x + 1, centre.y));
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (waitUntil ([&tooltips] { return tooltips.isVisible(); }, eventWaitMilliseconds));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 600.0) << "the tip waits for the delay";
    EXPECT_EQ (tooltips.getTipFor (scene.button), "Shift the input");
}
