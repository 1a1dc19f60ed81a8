#pragma once

#include "QXVSliderLayerGroupBase.h"

// The layer group of the dry/wet slider: "Dry" left of the track, "Wet" in the container's label.
class QXVSliderHorizontalDryWetLayerGroup : public QXVSliderLayerGroupBase
{
public:
    QXVSliderHorizontalDryWetLayerGroup();
    ~QXVSliderHorizontalDryWetLayerGroup() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalDryWetLayerGroup)
};
