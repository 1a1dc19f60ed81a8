/*
 * Paints the track through the base class's rounded-track helper with a 4-pixel corner radius, the
 * MONO_300 fill, LARGE_TRACK_SHADOW and the helper's last flag on.
 */
#include "QXVSliderHorizontalSmallTrack.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderHorizontalSmallTrack::QXVSliderHorizontalSmallTrack (QXVParameterKnob* knob) : QXVSliderTrackBase (knob) {}

QXVSliderHorizontalSmallTrack::~QXVSliderHorizontalSmallTrack() = default;

void QXVSliderHorizontalSmallTrack::paint (juce::Graphics& g)
{
    _paintRoundedTrack (g, 4.0f, MONO_300, LARGE_TRACK_SHADOW, true);
}
