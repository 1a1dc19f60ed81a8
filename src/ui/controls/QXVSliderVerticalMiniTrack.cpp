/*
 * Paints the shared rounded track with an inner shadow over it. Its radius of 2 matches the
 * thumb's clip radius, so the bar stays inside the drawn strip.
 */
#include "QXVSliderVerticalMiniTrack.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderVerticalMiniTrack::QXVSliderVerticalMiniTrack (QXVParameterKnob* knob) : QXVSliderTrackBase (knob) {}

QXVSliderVerticalMiniTrack::~QXVSliderVerticalMiniTrack() = default;

void QXVSliderVerticalMiniTrack::paint (juce::Graphics& g)
{
    _paintRoundedTrack (g, 2.0f, MONO_400, INNER_SHADOW, false);
}
