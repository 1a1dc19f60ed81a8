/*
 * Paints the shared bar thumb; its placement comes from mTrackBounds, which the factory sets to {
 * 16, 8, 8, 36 }.
 */
#include "QXVSliderVerticalMiniThumb.h"

QXVSliderVerticalMiniThumb::QXVSliderVerticalMiniThumb (QXVParameterKnob* knob) : QXVSliderThumbBase (knob) {}

QXVSliderVerticalMiniThumb::~QXVSliderVerticalMiniThumb() = default;

void QXVSliderVerticalMiniThumb::paint (juce::Graphics& g)
{
    _paintVerticalBarThumb (g);
}
