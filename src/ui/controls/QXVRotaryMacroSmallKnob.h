#pragma once

#include "QXVRotaryKnobFaceBase.h"

// The medium macro face: a dark rim and bezel, a filled cap with a violet and a light edge, and a
// brushed insert.
class QXVRotaryMacroSmallKnob : public QXVRotaryKnobFaceBase
{
public:
    explicit QXVRotaryMacroSmallKnob (QXVParameterKnob* knob);
    ~QXVRotaryMacroSmallKnob() override = default;

    void paint (juce::Graphics& g) override;

    QXVNewShadows mRimShadow;
    QXVNewShadows mRimShadow2;
    QXVNewShadows mCapShadow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryMacroSmallKnob)
};
