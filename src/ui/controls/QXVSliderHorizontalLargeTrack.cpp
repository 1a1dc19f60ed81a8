/*
 * Paints the large slider track as a filled 5-px-radius rounded rectangle over an outer shadow.
 */
#include "QXVSliderHorizontalLargeTrack.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderHorizontalLargeTrack::QXVSliderHorizontalLargeTrack (QXVParameterKnob* knob) : QXVSliderTrackBase (knob) {}

QXVSliderHorizontalLargeTrack::~QXVSliderHorizontalLargeTrack() = default;

void QXVSliderHorizontalLargeTrack::paint (juce::Graphics& g)
{
    juce::Path track;
    track.addRoundedRectangle (mTrackBounds, 5.0f);
    // Created on every paint, so no shadow state carries over between paints.
    QXVNewShadows shadow;
    shadow.setShadowMode (LARGE_TRACK_SHADOW);
    // The shadow is drawn first so the fill covers the part beneath the track.
    shadow.renderForPath (g, _getKnobArea(), track);
    g.setColour (MONO_300);
    g.fillPath (track);
}
