/*
 * Paints the thumb entirely through the base class's pill helper, passing its own shadow, its
 * cached pill path and a fixed set of pill measurements.
 */
#include "QXVSliderHorizontalSmallThumb.h"

QXVSliderHorizontalSmallThumb::QXVSliderHorizontalSmallThumb (QXVParameterKnob* knob) : QXVSliderThumbBase (knob) {}

QXVSliderHorizontalSmallThumb::~QXVSliderHorizontalSmallThumb() = default;

void QXVSliderHorizontalSmallThumb::paint (juce::Graphics& g)
{
    _paintPillThumb (g, mThumbShadow, mLastPill, { 8.0f, 16.0f, 4.0f, 0.85f, 1.5f, { 3.0f, 6.0f, 9.0f, 12.0f } });
}
