#pragma once

#include "QXVSliderLayerGroupBase.h"

// The layer group of a tiny horizontal slider with its name under it.
class QXVSliderHorizontalTinyLayerGroup : public QXVSliderLayerGroupBase
{
public:
    QXVSliderHorizontalTinyLayerGroup();
    ~QXVSliderHorizontalTinyLayerGroup() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalTinyLayerGroup)
};
