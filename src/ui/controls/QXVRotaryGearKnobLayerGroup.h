#pragma once

#include "QXVRotaryKnobLayerGroup.h"

// The gear knob: 110 x 89, the label below a 110 x 72 knob.
class QXVRotaryGearKnobLayerGroup : public QXVRotaryKnobLayerGroup
{
public:
    QXVRotaryGearKnobLayerGroup();
    ~QXVRotaryGearKnobLayerGroup() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryGearKnobLayerGroup)
};
