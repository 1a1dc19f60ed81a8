/*
 * Fixed layout for the small vertical slider: a 34 by 92 box whose 72-px area leaves 6 px above
 * and 14 below. It has two 12-px squares at y 8 and y 20 and a scale of 0.9.
 */
#include "QXVSliderVerticalSmallLayerGroup.h"

QXVSliderVerticalSmallLayerGroup::QXVSliderVerticalSmallLayerGroup() :
    QXVSliderLayerGroupBase ({ juce::Slider::LinearVertical,
                               { 0, 0, 34, 92 },
                               { 0, 6, 34, 72 },
                               { 1, 8, 12, 12 },
                               { 1, 20, 12, 12 },
                               0.9f,
                               0,
                               false,
                               juce::Justification::centredBottom,
                               centredInContainer,
                               true })
{
}

QXVSliderVerticalSmallLayerGroup::~QXVSliderVerticalSmallLayerGroup() = default;
