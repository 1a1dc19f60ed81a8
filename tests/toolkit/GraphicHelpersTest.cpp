// The drawing helpers, probed on rendered pixels.

#include "support/UiHarness.h"
#include "ui/toolkit/QXVGraphicHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <gtest/gtest.h>

using namespace orbitone::test;
using namespace QXVInterfaceDefines;

namespace
{
juce::Image paintInto (int width, int height, juce::Colour ground, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (ground);
    paint (g);
    return image;
}

TEST (GraphicHelpers, AngleGradientTableAndDirections)
{
    struct Case
    {
        float distance;
        int colours;
        int expectedSize;
    };
    for (const auto& c : { Case { 10.0f, 2, 30 }, Case { 200.0f, 2, 256 }, Case { 200.0f, 3, 512 }, Case { 0.5f, 2, 1 }, Case { 0.0f, 2, 1 } })
    {
        juce::ColourGradient gradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, c.distance, 0.0f, false);
        if (c.colours == 3)
            gradient.addColour (0.5, juce::Colours::lime);
        EXPECT_EQ (QXVGraphicHelpers::getAngleGradientTableSize (gradient), c.expectedSize) << c.distance;
    }

    // Red to blue, 10 px apart: left of the centre is entry 0 (red), above it entry 7, right of it
    // the middle of the table (14.5 rounds to either neighbour). Angle 0.3125 adds a quarter turn:
    // the middle moves to the top and red to the bottom.
    const juce::ColourGradient gradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 10.0f, 0.0f, false);
    const auto image = paintInto (41, 41, juce::Colours::black, [&] (juce::Graphics& g) {
        QXVGraphicHelpers::fillAngleGradient (g, gradient, { 0, 0, 41, 41 }, 0.0f);
    });
    EXPECT_TRUE (pixelNear (image, 0, 20, juce::Colours::red, 0));
    const auto middle = juce::Colours::red.interpolatedWith (juce::Colours::blue, 0.5f);
    EXPECT_TRUE (pixelNear (image, 40, 20, middle, 6));
    EXPECT_TRUE (pixelNear (image, 20, 0, juce::Colours::red.interpolatedWith (juce::Colours::blue, 7.0f / 29.0f), 3));

    const auto turned = paintInto (41, 41, juce::Colours::black, [&] (juce::Graphics& g) {
        QXVGraphicHelpers::fillAngleGradient (g, gradient, { 0, 0, 41, 41 }, 0.3125f);
    });
    EXPECT_TRUE (pixelNear (turned, 20, 0, middle, 6));
    EXPECT_TRUE (pixelNear (turned, 20, 40, juce::Colours::red, 0));

    // Translucent colours are written premultiplied once.
    const juce::ColourGradient translucent (juce::Colours::white.withAlpha ((juce::uint8) 128), 0.0f, 0.0f,
                                            juce::Colours::white.withAlpha ((juce::uint8) 128), 10.0f, 0.0f, false);
    const auto over = paintInto (9, 9, juce::Colours::black, [&] (juce::Graphics& g) {
        QXVGraphicHelpers::fillAngleGradient (g, translucent, { 0, 0, 9, 9 }, 0.0f);
    });
    EXPECT_TRUE (pixelNear (over, 4, 4, juce::Colour (0xFF808080), 2));
}

TEST (GraphicHelpers, PanelsDividerAndInnerShadow)
{
    // The backplate: MONO_500 at the top to MONO_700 at the bottom, a border of MONO_400 at the top.
    const auto backplate = paintInto (120, 100, juce::Colours::black, [] (juce::Graphics& g) {
        QXVGraphicHelpers::paintPopupPanelBackplate (g, { 10, 10, 100, 80 }, 8.0f, true);
    });
    EXPECT_TRUE (pixelNear (backplate, 60, 12, Colors::MONO_500, 4));
    EXPECT_TRUE (pixelNear (backplate, 60, 87, Colors::MONO_700, 4));
    EXPECT_TRUE (pixelNear (backplate, 60, 10, Colors::MONO_400, 6));
    EXPECT_TRUE (pixelNear (backplate, 11, 11, juce::Colours::black, 20)); // the rounded corner

    // The dark fill: a shade along the top that is gone 8 px down; a 5 px area shows only its top.
    const auto dark = paintInto (60, 50, juce::Colours::white, [] (juce::Graphics& g) {
        QXVGraphicHelpers::paintPopupDarkFill (g, { 0, 0, 60, 30 }, 0.0f);
        QXVGraphicHelpers::paintPopupDarkFill (g, { 0, 35, 60, 5 }, 0.0f);
    });
    EXPECT_LT (dark.getPixelAt (30, 0).getPerceivedBrightness(), Colors::MONO_900.getPerceivedBrightness());
    EXPECT_TRUE (pixelNear (dark, 30, 12, Colors::MONO_900, 1));
    EXPECT_TRUE (pixelDiffers (dark, 30, 35, Colors::MONO_900, 4));
    EXPECT_TRUE (pixelNear (dark, 30, 41, juce::Colours::white, 0));

    // The divider: edge colour at the ends, centre colour in the middle.
    const auto divider = paintInto (101, 5, juce::Colours::black, [] (juce::Graphics& g) {
        QXVGraphicHelpers::drawHorizontalDividerLine (g, 2.5f, 0.0f, 100.0f, Colors::MONO_400.withAlpha ((juce::uint8) 0),
                                                      Colors::MONO_400, 1.0f);
    });
    EXPECT_TRUE (pixelNear (divider, 50, 2, Colors::MONO_400, 2));
    EXPECT_TRUE (pixelNear (divider, 0, 2, juce::Colours::black, 4));

    // The inner shadow darkens inside the path along its top edge and leaves the outside alone.
    juce::Path card;
    card.addRectangle (20.0f, 20.0f, 60.0f, 40.0f);
    const auto inset = paintInto (100, 80, juce::Colours::white, [&] (juce::Graphics& g) {
        QXVGraphicHelpers::drawInnerShadow (g, card, juce::Colours::black.withAlpha ((juce::uint8) 0x40), 3, { 0, 1 });
    });
    EXPECT_TRUE (pixelDiffers (inset, 50, 20, juce::Colours::white, 8));
    EXPECT_TRUE (pixelNear (inset, 50, 40, juce::Colours::white, 0));
    EXPECT_TRUE (pixelNear (inset, 50, 18, juce::Colours::white, 0));
}

TEST (GraphicHelpers, CrescentAndScrollBars)
{
    // Equal radii: the half ellipse and the half circle coincide, a closed sliver of no area.
    const auto sliver = QXVGraphicHelpers::createCrescent (0.0f, 0.0f, 10.0f, 10.0f, 0.0f);
    EXPECT_FALSE (sliver.contains (5.0f, 0.0f));
    EXPECT_NEAR (sliver.getBounds().getWidth(), 10.0f, 0.01f);

    // A wider ellipse bulges to the right; turned half a turn and moved, to the left of (50, 50).
    const auto crescent = QXVGraphicHelpers::createCrescent (50.0f, 50.0f, 14.0f, 10.0f, juce::MathConstants<float>::pi);
    EXPECT_TRUE (crescent.contains (50.0f - 12.0f, 50.0f));
    EXPECT_FALSE (crescent.contains (50.0f - 5.0f, 50.0f));
    EXPECT_FALSE (crescent.contains (50.0f + 12.0f, 50.0f));

    juce::Viewport viewport;
    QXVGraphicHelpers::setPresetScrollBarStyle (viewport);
    EXPECT_EQ (viewport.getScrollBarThickness(), 4);
    EXPECT_EQ (viewport.getVerticalScrollBar().findColour (juce::ScrollBar::backgroundColourId), Colors::MONO_100);
    EXPECT_EQ (viewport.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId), Colors::MONO_400);
}
} // namespace
