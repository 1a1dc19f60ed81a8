#pragma once

#include "QXVRotaryKnobFaceBase.h"

// The small steel face: a light rim, a dark bezel, a dark brushed cap with two rim lights.
class QXVRotaryDarkSteelMiniKnob : public QXVRotaryKnobFaceBase
{
public:
    explicit QXVRotaryDarkSteelMiniKnob (QXVParameterKnob* knob);
    ~QXVRotaryDarkSteelMiniKnob() override = default;

    void paint (juce::Graphics& g) override;

    QXVNewShadows mRimShadow;
    QXVNewShadows mRimShadow2;
    QXVNewShadows mCapShadow;

protected:
    // The colours of the brushed cap, five stops a quarter apart.
    virtual void _paintCapInsert (juce::Graphics& g);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryDarkSteelMiniKnob)
};
