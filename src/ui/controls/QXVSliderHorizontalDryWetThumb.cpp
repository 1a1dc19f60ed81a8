/*
 * Paints the dry/wet thumb as a light bar with rounded ends, placed at the x position the thumb
 * base computes.
 */
#include "QXVSliderHorizontalDryWetThumb.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderHorizontalDryWetThumb::QXVSliderHorizontalDryWetThumb (QXVParameterKnob* knob) : QXVSliderThumbBase (knob) {}

QXVSliderHorizontalDryWetThumb::~QXVSliderHorizontalDryWetThumb() = default;

void QXVSliderHorizontalDryWetThumb::paint (juce::Graphics& g)
{
    const float x = _getThumbX();
    g.setColour (MONO_000);
    // 4 px wide centred on x (x - 2), 18 px tall centred on the track's vertical middle (-9); the
    // radius of 2 rounds both ends fully.
    g.fillRoundedRectangle (juce::Rectangle<float> (x - 2.0f, mTrackBounds.getY() + mTrackBounds.getHeight() * 0.5f - 9.0f, 4.0f, 18.0f),
                            2.0f);
}
