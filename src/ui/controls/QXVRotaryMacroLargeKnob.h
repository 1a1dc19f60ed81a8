#pragma once

#include "QXVRotaryKnobFaceBase.h"

// The large macro face: a dark rim and bezel, a filled cap with two rim lights and a brushed insert.
class QXVRotaryMacroLargeKnob : public QXVRotaryKnobFaceBase
{
public:
    explicit QXVRotaryMacroLargeKnob (QXVParameterKnob* knob);
    ~QXVRotaryMacroLargeKnob() override = default;

    void paint (juce::Graphics& g) override;

    QXVNewShadows mRimShadow;
    QXVNewShadows mRimShadow2;
    QXVNewShadows mCapShadow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryMacroLargeKnob)
};
