/*
 * Configures the small horizontal slider group only through the base Geometry: a 115 by 46
 * container and a 20-high knob strip near the top. The two 15-pixel modulation controls sit at the
 * bottom left and bottom right, with the 10-pt label bottom-centred and image buffering on.
 */
#include "QXVSliderHorizontalSmallLayerGroup.h"

QXVSliderHorizontalSmallLayerGroup::QXVSliderHorizontalSmallLayerGroup() :
    QXVSliderLayerGroupBase ({ juce::Slider::LinearHorizontal,
                               { 0, 0, 115, 46 },
                               { 0, 4, 115, 20 },
                               { 4, 24, 15, 15 },
                               { 96, 24, 15, 15 },
                               0.7f,
                               20,
                               false,
                               juce::Justification::centredBottom,
                               centredInContainer,
                               true })
{
}

QXVSliderHorizontalSmallLayerGroup::~QXVSliderHorizontalSmallLayerGroup() = default;
