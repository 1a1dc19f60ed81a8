/*
 * Configures the tiny horizontal slider group only through the base Geometry: a 130 by 22
 * container with the 93-wide knob strip at the right. The two modulation controls sit side by side
 * to its left, with the 8-pt label centred on the knob and image buffering on.
 */
#include "QXVSliderHorizontalTinyLayerGroup.h"

QXVSliderHorizontalTinyLayerGroup::QXVSliderHorizontalTinyLayerGroup() :
    QXVSliderLayerGroupBase ({ juce::Slider::LinearHorizontal,
                               { 0, 0, 130, 22 },
                               { 37, 0, 93, 10 },
                               { 16, 4, 15, 15 },
                               { 0, 4, 15, 15 },
                               0.7f,
                               10,
                               true,
                               juce::Justification::centred,
                               centredOnKnob,
                               true })
{
}

QXVSliderHorizontalTinyLayerGroup::~QXVSliderHorizontalTinyLayerGroup() = default;
