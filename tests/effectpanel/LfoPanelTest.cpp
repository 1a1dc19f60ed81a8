/*
 * Tests the LFO panel at the place the effect view gives it, at 10, 35 and 177 by 356. The tests
 * cover the layout of its controls, the power button that bypasses modulation, and the enablement
 * pass that preset-load messages start on the processor's message bus. Bypass disables the
 * controls, turns the power icon by a quarter turn and lays a darkening veil over the lower panel.
 * The fixture binds the power button to node 3's bypass property and runs one pass, so every test
 * starts active.
 */
#include "EffectPanelFixture.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"
#include "frame/QXVMessageManagerInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVCoreEffectLfoPanel.h"

using namespace orbitone::test;
using namespace orbitone::test::effectpanel;
using namespace QXVInterfaceDefines;

namespace
{
// The node-state property the power button is bound to. The tests read and write it directly to
// check the button in both directions.
const juce::Identifier bypassProperty { "ModBypassActive" };
// Fills the test window, so an unveiled probe must read this colour and a veiled one a blend of
// it.
const juce::Colour background { Colors::MONO_100 };

// The panel where the effect view puts it, its power button bound as the view binds it.
struct LfoPanel : WithProcessor
{
    LfoPanel()
    {
        panel.setBounds (10, 35, 177, 356);
        // The binding comes before the pass, so the pass already sees the button's state.
        panel.mBypassButton->setNodePropertyID (EFFECT_NODE, bypassProperty);
        panel.verifyEnablementState();
    }

    // The ValueTree of node 3, the same one the power button writes its toggle to.
    juce::ValueTree nodeState()
    {
        return processor->getAudioGraphManagerInterface()->getNodeProcessor (EFFECT_NODE)->getNodeState();
    }

    // Every control the bypass disables. The power button is left out because it must stay
    // clickable to undo the bypass.
    std::vector<juce::Component*> controlsBypassTurnsOff()
    {
        return { panel.mDepthKnob.get(),     panel.mRateKnob.get(),        panel.mShapeKnob.get(),
                 panel.mRandomizeKnob.get(), panel.mStereoOffsetKnob.get(), panel.mRateSyncButton.get(),
                 panel.mShapeSnapButton.get(), panel.mStereoRandomButton.get(), panel.mLfoDisplay.get() };
    }

    // The icon's rotation is half pi when bypassed and 0 when active, and the power button is
    // enabled in both states.
    void expectBypassed (bool bypassed, const char* when)
    {
        for (auto* control : controlsBypassTurnsOff())
            EXPECT_EQ (control->isEnabled(), ! bypassed) << when;
        EXPECT_TRUE (panel.mBypassButton->isEnabled()) << when;
        EXPECT_FLOAT_EQ (panel.mBypassButton->mStyle->icon.rotation, bypassed ? juce::MathConstants<float>::halfPi : 0.0f) << when;
    }

    // A pixel of the window in the panel's coordinates.
    juce::Colour pixelAt (const juce::Image& image, int x, int y) { return image.getPixelAt (10 + x, 35 + y); }

    QXVCoreEffectLfoPanel panel { processor.get() };
};

// Inside the veil with no child drawing there; above the veil; outside its rounded bottom-left corner.
const juce::Point<int> underVeil { 170, 120 }, aboveVeil { 100, 10 }, pastVeilCorner { 2, 354 };
} // namespace

TEST_F (LfoPanel, LaysOutItsControlsAtTheirStyleSizes)
{
    struct Case
    {
        const char* name;
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        { "power", panel.mBypassButton.get(), { 1, 0, 24, 24 } },
        { "display", panel.mLfoDisplay.get(), { 9, 32, 159, 57 } },
        { "depth", panel.mDepthKnob.get(), { 33, 88, 110, 89 } },
        { "rate", panel.mRateKnob.get(), { 4, 198, 88, 66 } },
        { "shape", panel.mShapeKnob.get(), { 85, 198, 88, 66 } },
        { "randomize", panel.mRandomizeKnob.get(), { 4, 279, 88, 66 } },
        { "stereo offset", panel.mStereoOffsetKnob.get(), { 85, 279, 88, 66 } },
        { "sync", panel.mRateSyncButton.get(), { 18, 181, 60, 18 } },
        { "snap", panel.mShapeSnapButton.get(), { 99, 181, 60, 18 } },
        { "link", panel.mStereoRandomButton.get(), { 76, 263, 24, 24 } },
    };
    // Each control sits at its style size, for example 88 by 66 for the four small knobs.
    for (const auto& c : cases)
        EXPECT_EQ (c.child->getBounds(), c.bounds) << c.name;

    // In the editor's coordinates, with the panel at 10, 35.
    juce::Component editor;
    editor.setSize (746, 431);
    editor.addAndMakeVisible (panel);
    // The depth knob at 33, 88 plus the panel's offset of 10, 35 gives 43, 123.
    EXPECT_EQ (editor.getLocalPoint (panel.mDepthKnob.get(), juce::Point<int>()), juce::Point<int> (43, 123));
}

TEST_F (LfoPanel, BypassDisablesTheControlsTurnsThePowerIconAndLaysTheVeil)
{
    TestWindow window (panel, 200, 400, background);
    // The panel is placed at 10, 35 inside the host, so every probe adds that offset to the panel
    // coordinates.
    panel.setTopLeftPosition (10, 35);

    expectBypassed (false, "active");
    const auto active = renderComponent (window.host());
    // The probe must show bare background while the panel is active, so a change after the bypass
    // can only come from the veil.
    ASSERT_TRUE (pixelNear (active, 10 + underVeil.x, 35 + underVeil.y, background, 2)) << "a child draws at the probe";

    // A click at the centre of the 24 by 24 power button toggles the bound property.
    window.click (*panel.mBypassButton, { 12.0f, 12.0f });
    EXPECT_EQ ((int) nodeState()[bypassProperty], 1);
    expectBypassed (true, "bypassed");

    const auto bypassed = renderComponent (window.host());
    // The expected colour blends the background toward MONO_900 by veilAlpha / 255: an alpha of 0
    // would leave the background and 255 would give MONO_900.
    const auto veiled = background.interpolatedWith (Colors::MONO_900, (float) QXVCoreEffectLfoPanel::veilAlpha / 255.0f);
    EXPECT_TRUE (pixelNear (bypassed, 10 + underVeil.x, 35 + underVeil.y, veiled, 2));
    // The veil leaves the top of the panel and its rounded bottom-left corner uncovered.
    EXPECT_TRUE (pixelNear (bypassed, 10 + aboveVeil.x, 35 + aboveVeil.y, background, 2));
    EXPECT_TRUE (pixelNear (bypassed, 10 + pastVeilCorner.x, 35 + pastVeilCorner.y, background, 2));
    writeSnapshot (bypassed, "effectpanel-lfo-bypassed");

    // The power button stays clickable and undoes it all.
    window.click (*panel.mBypassButton, { 12.0f, 12.0f });
    // The second click stores 0 again, and enablement, icon and veil all return to the active
    // state.
    EXPECT_EQ ((int) nodeState()[bypassProperty], 0);
    expectBypassed (false, "active again");
    const auto again = renderComponent (window.host());
    EXPECT_TRUE (pixelNear (again, 10 + underVeil.x, 35 + underVeil.y, background, 2));
    writeSnapshot (again, "effectpanel-lfo-active");
}

TEST_F (LfoPanel, PresetLoadsRunTheEnablementPass)
{
    auto* bus = processor->getMessageManagerInterface();

    // Writing the property directly moves the button's toggle, but the controls stay enabled until
    // a load-finished message runs the pass.
    nodeState().setProperty (bypassProperty, 1, nullptr);
    EXPECT_TRUE (panel.mBypassButton->getToggleState());
    EXPECT_TRUE (panel.mDepthKnob->isEnabled()) << "nothing runs the pass before the load ends";

    // A message other than the two load-finished ones must leave enablement as it is.
    bus->postMessage ("SUB_PRESET_SAVED");
    EXPECT_TRUE (panel.mDepthKnob->isEnabled()) << "other messages are ignored";

    // The sub-preset message carries the group name "Orbitone".
    bus->postMessage ("SUB_PRESET_LOAD_FINISHED", "Orbitone");
    expectBypassed (true, "after a sub-preset load");

    nodeState().setProperty (bypassProperty, 0, nullptr);
    // A full preset load with the argument false also runs the pass, which picks up the property
    // reset just before.
    bus->postMessage ("PRESET_LOAD_FINISHED", false);
    expectBypassed (false, "after a preset load");
}
