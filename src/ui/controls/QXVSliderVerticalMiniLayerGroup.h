#pragma once

#include "QXVSliderLayerGroupBase.h"

// The layer group of a short vertical slider with a bar thumb.
class QXVSliderVerticalMiniLayerGroup : public QXVSliderLayerGroupBase
{
public:
    QXVSliderVerticalMiniLayerGroup();
    ~QXVSliderVerticalMiniLayerGroup() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderVerticalMiniLayerGroup)
};
