/*
 * Draws two 5-pixel strips in the bar background colour along the top and bottom of the track
 * bounds, and hosts a QXVSliderMeter child that resized stretches over the whole component.
 */
#include "QXVSliderHorizontalMeterLargeTrack.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderHorizontalMeterLargeTrack::QXVSliderHorizontalMeterLargeTrack (QXVParameterKnob* knob) :
    QXVSliderTrackBase (knob),
    mMeter (this),
    mBarBackgroundColour (MONO_700)
{
    addAndMakeVisible (mMeter);
}

QXVSliderHorizontalMeterLargeTrack::~QXVSliderHorizontalMeterLargeTrack() = default;

void QXVSliderHorizontalMeterLargeTrack::paint (juce::Graphics& g)
{
    const int x = (int) mTrackBounds.getX();
    const int y = (int) mTrackBounds.getY();
    const int w = (int) mTrackBounds.getWidth();
    g.setColour (mBarBackgroundColour);
    g.fillRect (x, y, w, 5);
    // Starting 5 pixels above the track's bottom makes this strip end flush with that edge.
    g.fillRect (x, (int) (mTrackBounds.getY() + mTrackBounds.getHeight() - 5.0f), w, 5);
}

void QXVSliderHorizontalMeterLargeTrack::resized()
{
    mMeter.setBounds (getLocalBounds());
}
