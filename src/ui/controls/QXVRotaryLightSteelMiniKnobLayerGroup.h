#pragma once

#include "QXVRotaryKnobLayerGroup.h"

// The light steel mini knob: 88 x 66, the modulation controls left of a 46 x 46 knob.
class QXVRotaryLightSteelMiniKnobLayerGroup : public QXVRotaryKnobLayerGroup
{
public:
    QXVRotaryLightSteelMiniKnobLayerGroup();
    ~QXVRotaryLightSteelMiniKnobLayerGroup() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryLightSteelMiniKnobLayerGroup)
};
