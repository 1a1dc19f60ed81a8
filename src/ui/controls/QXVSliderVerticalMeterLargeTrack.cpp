/*
 * Track of the large vertical meter slider. It fills the two channel rectangles and hosts the
 * level meter as a child over its whole area. The factory writes the same channel rectangles into
 * both this track and the meter.
 */
#include "QXVSliderVerticalMeterLargeTrack.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderVerticalMeterLargeTrack::QXVSliderVerticalMeterLargeTrack (QXVParameterKnob* knob) : QXVSliderTrackBase (knob), mMeter (this)
{
    // As a child, the meter paints after this paint(), so it lies over the channel fills.
    addAndMakeVisible (mMeter);
}

QXVSliderVerticalMeterLargeTrack::~QXVSliderVerticalMeterLargeTrack() = default;

void QXVSliderVerticalMeterLargeTrack::paint (juce::Graphics& g)
{
    g.setColour (MONO_700);
    // Only the channel rectangles are filled; mTrackBounds itself is not drawn.
    g.fillRect (mLeftChannelBounds);
    g.fillRect (mRightChannelBounds);
}

void QXVSliderVerticalMeterLargeTrack::resized()
{
    // Matching bounds put the meter in the same coordinates as the track, so the shared channel
    // rectangles line up.
    mMeter.setBounds (getLocalBounds());
}
