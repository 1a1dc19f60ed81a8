#pragma once

#include "QXVSliderLayerGroupBase.h"

// The layer group of a large horizontal slider with a pill thumb.
class QXVSliderHorizontalLargeLayerGroup : public QXVSliderLayerGroupBase
{
public:
    QXVSliderHorizontalLargeLayerGroup();
    ~QXVSliderHorizontalLargeLayerGroup() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalLargeLayerGroup)
};
