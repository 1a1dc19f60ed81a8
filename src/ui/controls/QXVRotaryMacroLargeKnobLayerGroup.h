#pragma once

#include "QXVRotaryKnobLayerGroup.h"

// The large macro knob: 218 x 152, the label below a 158 x 134 knob.
class QXVRotaryMacroLargeKnobLayerGroup : public QXVRotaryKnobLayerGroup
{
public:
    QXVRotaryMacroLargeKnobLayerGroup();
    ~QXVRotaryMacroLargeKnobLayerGroup() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryMacroLargeKnobLayerGroup)
};
