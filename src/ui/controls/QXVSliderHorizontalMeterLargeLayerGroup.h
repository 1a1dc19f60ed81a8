#pragma once

#include "QXVSliderLayerGroupBase.h"

// The layer group of a large horizontal slider over a two-channel level meter.
class QXVSliderHorizontalMeterLargeLayerGroup : public QXVSliderLayerGroupBase
{
public:
    QXVSliderHorizontalMeterLargeLayerGroup();
    ~QXVSliderHorizontalMeterLargeLayerGroup() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalMeterLargeLayerGroup)
};
