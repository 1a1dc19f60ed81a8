#pragma once

#include "QXVRotaryKnobLayerGroup.h"

// The mini macro knob: the dark steel face in an 80 x 85 container, the modulation controls either side above it.
class QXVRotaryMacroMiniKnobLayerGroup : public QXVRotaryKnobLayerGroup
{
public:
    QXVRotaryMacroMiniKnobLayerGroup();
    ~QXVRotaryMacroMiniKnobLayerGroup() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryMacroMiniKnobLayerGroup)
};
