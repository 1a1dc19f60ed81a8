/*
 * Sets the dry/wet slider group's layout: a horizontal linear slider in a 317 x 20 container, its
 * area 239 px wide from x 38, and two 15 x 15 rectangles at x 17 and x 0.
 */
#include "QXVSliderHorizontalDryWetLayerGroup.h"

QXVSliderHorizontalDryWetLayerGroup::QXVSliderHorizontalDryWetLayerGroup() :
    QXVSliderLayerGroupBase ({ juce::Slider::LinearHorizontal,
                               { 0, 0, 317, 20 },
                               { 38, 0, 239, 20 },
                               { 17, 20 / 2 - 7, 15, 15 },
                               { 0, 20 / 2 - 7, 15, 15 },
                               0.8f,
                               0,
                               false,
                               juce::Justification::centredLeft,
                               centredInContainer,
                               true })
{
}

QXVSliderHorizontalDryWetLayerGroup::~QXVSliderHorizontalDryWetLayerGroup() = default;
