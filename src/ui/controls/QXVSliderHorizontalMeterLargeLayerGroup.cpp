/*
 * Sets the metered slider group's layout: a 180 x 30 container and a slider area 156 px wide at
 * full height from x 19.
 */
#include "QXVSliderHorizontalMeterLargeLayerGroup.h"

QXVSliderHorizontalMeterLargeLayerGroup::QXVSliderHorizontalMeterLargeLayerGroup() :
    QXVSliderLayerGroupBase ({ juce::Slider::LinearHorizontal,
                               { 0, 0, 180, 30 },
                               { 19, 0, 156, 30 },
                               { 1, 1, 15, 15 },
                               { 1, 30 - 14, 15, 15 },
                               1.0f,
                               224,
                               false,
                               juce::Justification::centredBottom,
                               centredInContainer,
                               false })
{
}

QXVSliderHorizontalMeterLargeLayerGroup::~QXVSliderHorizontalMeterLargeLayerGroup() = default;
