#pragma once

#include "QXVSliderLayerGroupBase.h"

// The layer group of a large vertical slider over a two-channel level meter.
class QXVSliderVerticalMeterLargeLayerGroup : public QXVSliderLayerGroupBase
{
public:
    QXVSliderVerticalMeterLargeLayerGroup();
    ~QXVSliderVerticalMeterLargeLayerGroup() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderVerticalMeterLargeLayerGroup)
};
