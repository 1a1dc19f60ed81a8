/*
 * Paints the shared bar thumb; its placement comes from mTrackBounds, which the factory sets to {
 * 15, 0, 4, 70 }.
 */
#include "QXVSliderVerticalSmallThumb.h"

QXVSliderVerticalSmallThumb::QXVSliderVerticalSmallThumb (QXVParameterKnob* knob) : QXVSliderThumbBase (knob) {}

QXVSliderVerticalSmallThumb::~QXVSliderVerticalSmallThumb() = default;

void QXVSliderVerticalSmallThumb::paint (juce::Graphics& g)
{
    _paintVerticalBarThumb (g);
}
