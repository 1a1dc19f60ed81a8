/*
 * Checks the frame that every effect panel shares, through the smallest concrete panel built on
 * the real processor: the fixed layout at 746 by 431, how the bottom strip follows the width,
 * enablement under the disabled flag, the backplate's per-scale rendering, and a picture of the
 * whole. The fixture gives the panel a plain component as preset bar before sizing it, so each
 * test starts from a finished layout.
 */
#include "EffectPanelFixture.h"
#include "support/UiHarness.h"

using namespace orbitone::test;
using namespace orbitone::test::effectpanel;

namespace
{
struct Frame : WithProcessor
{
    Frame()
    {
        // The preset bar is set before the bounds, so the layout that setBounds runs already has a
        // bar to place.
        panel.setPresetBar (std::make_unique<juce::Component>());
        panel.setBounds (0, 0, 746, 431);
    }
    // The processor lives in the WithProcessor base, which is built before this member, so the
    // pointer is valid when the panel is made.
    TestPanel panel { processor.get() };
};
} // namespace

TEST_F (Frame, LaysOutTheBackplateTopBarAndBottomStrip)
{
    struct Case
    {
        const char* name;
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    // The dry/wet knob is centred: 746 / 2 - 317 / 2 = 373 - 158 = 215, using integer division.
    const Case cases[] = {
        { "backplate", &panel.getBackplate(), { 0, 0, 746, 431 } },
        { "preset bar", panel.getPresetBar(), { 0, 1, 746, 26 } },
        { "input knob", &panel.getInputKnob(), { 9, 405, 130, 22 } },
        { "dry/wet knob", &panel.getDryWetKnob(), { 215, 406, 317, 20 } },
        { "output knob", &panel.getOutputKnob(), { 534, 405, 130, 22 } },
        { "input meter", &panel.getInputMeter(), { 190, 406, 25, 20 } },
        { "output meter", &panel.getOutputMeter(), { 532, 406, 25, 20 } },
        { "input send", &panel.getInputSendButton(), { 148, 405, 20, 20 } },
        { "limiter", &panel.getLimiterButton(), { 673, 405, 20, 20 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.child->getBounds(), c.bounds) << c.name;

    // The backplate lies lowest (only its own shadow sits behind it); the strip knobs the concrete
    // panel added lie above the rest.
    const int backplateIndex = panel.getIndexOfChildComponent (&panel.getBackplate());
    // Every child below the backplate's index must be a shadow, so nothing else can draw under the
    // backplate.
    for (int i = 0; i < backplateIndex; ++i)
        EXPECT_NE (dynamic_cast<QXVComponentShadow*> (panel.getChildComponent (i)), nullptr) << i;
    // A higher index draws on top, so the knobs the concrete panel added after construction sit
    // above the base's buttons.
    EXPECT_GT (panel.getIndexOfChildComponent (&panel.getInputKnob()), panel.getIndexOfChildComponent (&panel.getLimiterButton()));
}

TEST_F (Frame, DryWetStaysCentredAtAnyWidthWhileTheLeftSideStaysPut)
{
    // At 900 the dry/wet x is 450 - 158 = 292, and at 601 it is 300 - 158 = 142. The left-hand
    // parts keep their x at every width.
    for (const int width : { 746, 900, 601 })
    {
        panel.setSize (width, 431);
        const auto dryWet = panel.getDryWetKnob().getBounds();
        EXPECT_EQ (dryWet.getX(), width / 2 - 317 / 2) << width;
        EXPECT_EQ (dryWet.getY(), 406) << width;
        EXPECT_EQ (panel.getInputKnob().getX(), 9) << width;
        EXPECT_EQ (panel.getInputMeter().getX(), 190) << width;
        EXPECT_EQ (panel.getBackplate().getWidth(), width);
    }
}

TEST_F (Frame, EnablementFollowsTheDisabledFlagExceptForTheBackplate)
{
    // Checks every child except the backplate, which stays enabled in every state.
    const auto expectChildren = [this] (bool enabled, const char* when) {
        for (auto* child : panel.getChildren())
        {
            if (child != &panel.getBackplate())
            {
                EXPECT_EQ (child->isEnabled(), enabled) << when << ": " << child->getName();
            }
        }
        EXPECT_TRUE (panel.getBackplate().isEnabled()) << when;
    };

    // The pass runs after each change of the flag, so each check tests what the pass produces.
    panel.verifyEnablementStates();
    expectChildren (true, "enabled");

    panel.setPanelDisabled (true);
    panel.verifyEnablementStates();
    expectChildren (false, "disabled");
    // The input send button is checked by name on top of the loop over all children.
    EXPECT_FALSE (panel.getInputSendButton().isEnabled());

    panel.setPanelDisabled (false);
    panel.verifyEnablementStates();
    expectChildren (true, "enabled again");
}

TEST_F (Frame, BackplateRendersOnceAtANewPixelScaleAndNotAtTheSameOne)
{
    auto& backplate = panel.getBackplate();
    // Laying the panel out with an image resource has already rendered the backplate once, at
    // scale 1.
    const int initialRenders = backplate.getRenderCount();
    EXPECT_EQ (initialRenders, 1) << "laid out with a resource: rendered for its size";
    EXPECT_EQ (backplate.getScaledImage().image.getWidth(), 746);

    const auto paintAt = [&backplate] (float scale) {
        // The target is the panel's size times the scale, and the transform makes paint see that
        // scale.
        juce::Image target (juce::Image::ARGB, juce::roundToInt (746 * scale), juce::roundToInt (431 * scale), true);
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        backplate.paint (g);
        return target;
    };

    // Painting at the scale it was rendered for reuses the cached image.
    paintAt (1.0f);
    EXPECT_EQ (backplate.getRenderCount(), initialRenders);

    // A new scale renders once, at 746 * 2 = 1492 by 431 * 2 = 862.
    const auto atTwo = paintAt (2.0f);
    EXPECT_EQ (backplate.getRenderCount(), initialRenders + 1);
    EXPECT_EQ (backplate.getScaledImage().image.getWidth(), 1492);
    EXPECT_EQ (backplate.getScaledImage().image.getHeight(), 862);

    paintAt (2.0f);
    EXPECT_EQ (backplate.getRenderCount(), initialRenders + 1);

    // Drawn inside its rounded corners only.
    EXPECT_EQ (atTwo.getPixelAt (1, 1).getAlpha(), 0);
    // The corner pixel stays clear while a point well inside the plate is opaque.
    EXPECT_EQ (atTwo.getPixelAt (700, 400).getAlpha(), 255);

    // Going back to scale 1 renders again, so only the image for the last scale is kept.
    paintAt (1.0f);
    EXPECT_EQ (backplate.getRenderCount(), initialRenders + 2);
}

TEST_F (Frame, BackplateWithoutAResourceOrSizeDrawsNothing)
{
    // With no resource and no size set, the backplate must neither render nor draw.
    QXVEffectPanelBackplate empty (processor.get());
    empty.setVisible (true);
    empty.setBounds (0, 0, 40, 30);
    juce::Image target (juce::Image::ARGB, 40, 30, true);
    juce::Graphics g (target);
    empty.paint (g);
    EXPECT_EQ (empty.getRenderCount(), 0);
    EXPECT_EQ (target.getPixelAt (20, 15).getAlpha(), 0);
}

TEST_F (Frame, Snapshot)
{
    TestWindow window (panel, 746, 431);
    // Rendered at scale 2, so any pixel probe doubles the layout coordinates.
    const auto image = renderComponent (panel, 2.0f);
    writeSnapshot (image, "effectpanel-frame");
    // The strip's knobs and buttons draw over the backplate.
    EXPECT_TRUE (pixelDiffers (image, 2 * 158, 2 * 415, image.getPixelAt (2 * 158, 2 * 395), 8));
}
