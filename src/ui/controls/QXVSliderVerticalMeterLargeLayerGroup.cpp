/*
 * Hands the base a fixed layout: a LinearVertical slider in a 40 by 176 box, with the rest of the
 * settings in the order the base expects. The two small squares are written as offsets from 176
 * and 40, so they stay on the box's bottom and right edges.
 */
#include "QXVSliderVerticalMeterLargeLayerGroup.h"

QXVSliderVerticalMeterLargeLayerGroup::QXVSliderVerticalMeterLargeLayerGroup() :
    QXVSliderLayerGroupBase ({ juce::Slider::LinearVertical,
                               { 0, 0, 40, 176 },
                               { 5, 0, 30, 156 },
                               { 0, 176 - 15, 15, 15 },
                               { 40 - 19, 176 - 16, 17, 17 },
                               1.0f,
                               224,
                               false,
                               juce::Justification::centredBottom,
                               centredInContainer,
                               false })
{
}

QXVSliderVerticalMeterLargeLayerGroup::~QXVSliderVerticalMeterLargeLayerGroup() = default;
