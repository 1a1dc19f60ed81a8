#pragma once

#include "QXVSliderLayerGroupBase.h"

// The layer group of a small horizontal slider with a pill thumb.
class QXVSliderHorizontalSmallLayerGroup : public QXVSliderLayerGroupBase
{
public:
    QXVSliderHorizontalSmallLayerGroup();
    ~QXVSliderHorizontalSmallLayerGroup() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalSmallLayerGroup)
};
