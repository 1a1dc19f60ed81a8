#pragma once

#include "QXVRotaryKnobLayerGroup.h"

// The dark steel mini knob: 88 x 66, the modulation controls left of a 46 x 46 knob.
class QXVRotaryDarkSteelMiniKnobLayerGroup : public QXVRotaryKnobLayerGroup
{
public:
    QXVRotaryDarkSteelMiniKnobLayerGroup();
    ~QXVRotaryDarkSteelMiniKnobLayerGroup() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryDarkSteelMiniKnobLayerGroup)
};
