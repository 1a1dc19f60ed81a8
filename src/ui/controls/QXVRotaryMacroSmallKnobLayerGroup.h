#pragma once

#include "QXVRotaryKnobLayerGroup.h"

// The medium macro knob: 144 x 108, the label below a 104 x 90 knob.
class QXVRotaryMacroSmallKnobLayerGroup : public QXVRotaryKnobLayerGroup
{
public:
    QXVRotaryMacroSmallKnobLayerGroup();
    ~QXVRotaryMacroSmallKnobLayerGroup() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryMacroSmallKnobLayerGroup)
};
