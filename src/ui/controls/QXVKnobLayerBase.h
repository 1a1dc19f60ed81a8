#pragma once

#include "ui/toolkit/QXVComponent.h"

class QXVParameterKnob;

// One painted layer of a knob (face, track, thumb, rings, lines). It reads the knob's value, arc,
// parameter and processor through mKnob and never takes the mouse.
class QXVKnobLayerBase : public QXVComponent
{
public:
    explicit QXVKnobLayerBase (QXVParameterKnob* knob);
    ~QXVKnobLayerBase() override = default;

    // Not owned: the knob owns the group that owns this layer.
    QXVParameterKnob* mKnob;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVKnobLayerBase)
};
