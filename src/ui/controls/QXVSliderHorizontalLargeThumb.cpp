/*
 * Paints the large slider thumb with the shared pill routine, its stored shadow, the last pill
 * path and fixed pill measurements.
 */
#include "QXVSliderHorizontalLargeThumb.h"

QXVSliderHorizontalLargeThumb::QXVSliderHorizontalLargeThumb (QXVParameterKnob* knob) : QXVSliderThumbBase (knob) {}

QXVSliderHorizontalLargeThumb::~QXVSliderHorizontalLargeThumb() = default;

void QXVSliderHorizontalLargeThumb::paint (juce::Graphics& g)
{
    _paintPillThumb (g, mThumbShadow, mLastPill, { 12.0f, 24.0f, 8.0f, 1.3f, 2.0f, { 5.0f, 9.0f, 13.0f, 17.0f } });
}
