/*
 * Sets the large horizontal slider group's layout: a 189 x 48 container, the slider area at its
 * full width and 26 px tall from y 4, and two 15 x 15 rectangles side by side at y 31, below that
 * area.
 */
#include "QXVSliderHorizontalLargeLayerGroup.h"

QXVSliderHorizontalLargeLayerGroup::QXVSliderHorizontalLargeLayerGroup() :
    QXVSliderLayerGroupBase ({ juce::Slider::LinearHorizontal,
                               { 0, 0, 189, 48 },
                               { 0, 4, 189, 26 },
                               { 6, 31, 15, 15 },
                               { 24, 31, 15, 15 },
                               0.5f,
                               31,
                               false,
                               juce::Justification::centredBottom,
                               centredInContainer,
                               true })
{
}

QXVSliderHorizontalLargeLayerGroup::~QXVSliderHorizontalLargeLayerGroup() = default;
