#pragma once

#include "QXVSliderLayerGroupBase.h"

// The layer group of a small vertical slider with a bar thumb.
class QXVSliderVerticalSmallLayerGroup : public QXVSliderLayerGroupBase
{
public:
    QXVSliderVerticalSmallLayerGroup();
    ~QXVSliderVerticalSmallLayerGroup() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderVerticalSmallLayerGroup)
};
