#pragma once

#include "QXVRotaryDarkSteelMiniKnob.h"

// The small steel face with a light brushed cap.
class QXVRotaryLightSteelMiniKnob : public QXVRotaryDarkSteelMiniKnob
{
public:
    explicit QXVRotaryLightSteelMiniKnob (QXVParameterKnob* knob) : QXVRotaryDarkSteelMiniKnob (knob) {}
    ~QXVRotaryLightSteelMiniKnob() override = default;

protected:
    void _paintCapInsert (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryLightSteelMiniKnob)
};
