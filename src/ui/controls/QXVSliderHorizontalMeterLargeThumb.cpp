/*
 * Paints the large meter slider's thumb as two small tabs at the thumb's x position: one hangs
 * from the top edge of the track and one rises from its bottom edge. Each tab gets a diagonal
 * two-colour gradient and a TAB_OUTLINE stroke. The bottom tab uses the gradient with its ends
 * swapped, so the two tabs mirror each other.
 */
#include "QXVSliderHorizontalMeterLargeThumb.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderHorizontalMeterLargeThumb::QXVSliderHorizontalMeterLargeThumb (QXVParameterKnob* knob) : QXVSliderThumbBase (knob) {}

QXVSliderHorizontalMeterLargeThumb::~QXVSliderHorizontalMeterLargeThumb() = default;

void QXVSliderHorizontalMeterLargeThumb::paint (juce::Graphics& g)
{
    // The tab is 4 wide, so moving left 2.5 and back half a pixel centres it on the thumb and puts
    // the 1-pixel outline on pixel centres: a thumb x of 50 gives a tab from 48 to 52.
    const float x = _getThumbX() - 2.5f + 0.5f;
    const juce::PathStrokeType outline (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    const juce::Rectangle<float> top (x, mTrackBounds.getY() + 0.5f, 4.0f, 6.0f);
    juce::Path topTab;
    // Only the two top corners are rounded, leaving the tab's flat edge toward the middle of the
    // track.
    topTab.addRoundedRectangle (top.getX(), top.getY(), top.getWidth(), top.getHeight(), 2.0f, 2.0f, true, true, false, false);
    g.setGradientFill (_getThumbGradient (top, false));
    g.fillPath (topTab);
    g.setColour (juce::Colour (TAB_OUTLINE));
    g.strokePath (topTab, outline);

    // Seven pixels above the track's bottom plus the half-pixel offset, so the 6-high tab ends
    // half a pixel inside the bottom edge.
    const juce::Rectangle<float> bottom (x, mTrackBounds.getY() + mTrackBounds.getHeight() - 7.0f + 0.5f, 4.0f, 6.0f);
    juce::Path bottomTab;
    bottomTab.addRoundedRectangle (bottom.getX(), bottom.getY(), bottom.getWidth(), bottom.getHeight(), 2.0f, 2.0f, false, false, true,
                                   true);
    g.setGradientFill (_getThumbGradient (bottom, true));
    g.fillPath (bottomTab);
    g.setColour (juce::Colour (TAB_OUTLINE));
    g.strokePath (bottomTab, outline);
}

juce::ColourGradient QXVSliderHorizontalMeterLargeThumb::_getThumbGradient (juce::Rectangle<float> tab, bool inverted) const
{
    static const juce::Colour color_0 (0xff616c80);
    static const juce::Colour color_1 (0xff909cb3);
    const juce::Point<float> first (tab.getX(), tab.getY());
    // The gradient runs corner to corner over a fixed 4 by 6 box, the same size paint gives both
    // tabs.
    const juce::Point<float> second (tab.getX() + 4.0f, tab.getY() + 6.0f);
    return inverted ? juce::ColourGradient (color_1, first, color_0, second, false)
                    : juce::ColourGradient (color_0, first, color_1, second, false);
}
