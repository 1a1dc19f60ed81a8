/*
 * Draws the large vertical meter slider's thumb as two small gradient tabs at the value's height,
 * each with a 1-px outline. The two tabs are mirror images, so their flat sides face each other
 * across the track.
 */
#include "QXVSliderVerticalMeterLargeThumb.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderVerticalMeterLargeThumb::QXVSliderVerticalMeterLargeThumb (QXVParameterKnob* knob) : QXVSliderThumbBase (knob) {}

QXVSliderVerticalMeterLargeThumb::~QXVSliderVerticalMeterLargeThumb() = default;

void QXVSliderVerticalMeterLargeThumb::paint (juce::Graphics& g)
{
    // The net −2 centres the 4-px tab on the thumb's y.
    const float y = _getThumbY() - 2.5f + 0.5f;
    const juce::PathStrokeType outline (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    // With the thumb strip at x 2, this tab spans x 2.5 to 8.5, just left of the factory's track
    // at x 9.
    const juce::Rectangle<float> left (mTrackBounds.getX() + 0.5f, y, 6.0f, 4.0f);
    juce::Path leftTab;
    // Only the left corners are curved, leaving the right side flat.
    leftTab.addRoundedRectangle (left.getX(), left.getY(), left.getWidth(), left.getHeight(), 2.0f, 2.0f, true, false, true, false);
    g.setGradientFill (_getThumbGradient (left, false));
    g.fillPath (leftTab);
    g.setColour (juce::Colour (TAB_OUTLINE));
    g.strokePath (leftTab, outline);

    // The right tab sits a fixed 19 px from the strip's left edge.
    const juce::Rectangle<float> right (mTrackBounds.getX() + 19.0f + 0.5f, y, 6.0f, 4.0f);
    juce::Path rightTab;
    rightTab.addRoundedRectangle (right.getX(), right.getY(), right.getWidth(), right.getHeight(), 2.0f, 2.0f, false, true, false, true);
    g.setGradientFill (_getThumbGradient (right, true));
    g.fillPath (rightTab);
    g.setColour (juce::Colour (TAB_OUTLINE));
    g.strokePath (rightTab, outline);
}

// The gradient runs across the 6-px tab width. inverted swaps the two colours, so the right tab
// mirrors the left one.
juce::ColourGradient QXVSliderVerticalMeterLargeThumb::_getThumbGradient (juce::Rectangle<float> tab, bool inverted) const
{
    static const juce::Colour color_0 (0xff616c80);
    static const juce::Colour color_1 (0xff909cb3);
    const juce::Point<float> first (tab.getX(), tab.getY());
    const juce::Point<float> second (tab.getX() + 6.0f, tab.getY());
    return inverted ? juce::ColourGradient (color_1, first, color_0, second, false)
                    : juce::ColourGradient (color_0, first, color_1, second, false);
}
