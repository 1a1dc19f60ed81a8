/*
 * Paints the dry/wet track: the word "Dry" at the left edge, then the rounded track through the
 * base's shared routine.
 */
#include "QXVSliderHorizontalDryWetTrack.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderHorizontalDryWetTrack::QXVSliderHorizontalDryWetTrack (QXVParameterKnob* knob) : QXVSliderTrackBase (knob) {}

QXVSliderHorizontalDryWetTrack::~QXVSliderHorizontalDryWetTrack() = default;

void QXVSliderHorizontalDryWetTrack::paint (juce::Graphics& g)
{
    g.setFont (QXVInterfaceDefines::Fonts::INTERTEXT_SM);
    g.setColour (MONO_100);
    // The text uses the leftmost 26 px at full height and is shortened with an ellipsis if it does
    // not fit.
    g.drawText ("Dry", juce::Rectangle<float> (0.0f, 0.0f, 26.0f, (float) getHeight()), juce::Justification::centredLeft, true);
    _paintRoundedTrack (g, 3.0f, MONO_400, INNER_SHADOW, false);
}
