/*
 * Paints the track through the base class's rounded-track helper with a 2.5-pixel corner radius,
 * the same radius the tiny thumb clips to, plus the MONO_400 fill, INNER_SHADOW and the helper's
 * last flag off.
 */
#include "QXVSliderHorizontalTinyTrack.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderHorizontalTinyTrack::QXVSliderHorizontalTinyTrack (QXVParameterKnob* knob) : QXVSliderTrackBase (knob) {}

QXVSliderHorizontalTinyTrack::~QXVSliderHorizontalTinyTrack() = default;

void QXVSliderHorizontalTinyTrack::paint (juce::Graphics& g)
{
    _paintRoundedTrack (g, 2.5f, MONO_400, INNER_SHADOW, false);
}
