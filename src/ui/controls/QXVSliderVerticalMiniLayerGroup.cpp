/*
 * Fixed layout for the short vertical slider: a LinearVertical slider in a 40 by 64 box with a 40
 * by 44 area. The two 12-px squares are stacked at the top left, at y 1 and y 13, and touch each
 * other.
 */
#include "QXVSliderVerticalMiniLayerGroup.h"

QXVSliderVerticalMiniLayerGroup::QXVSliderVerticalMiniLayerGroup() :
    QXVSliderLayerGroupBase ({ juce::Slider::LinearVertical,
                               { 0, 0, 40, 64 },
                               { 0, 0, 40, 44 },
                               { 1, 1, 12, 12 },
                               { 1, 13, 12, 12 },
                               1.0f,
                               0,
                               false,
                               juce::Justification::centredBottom,
                               centredInContainer,
                               true })
{
}

QXVSliderVerticalMiniLayerGroup::~QXVSliderVerticalMiniLayerGroup() = default;
