#pragma once

#include "QXVRotaryKnobFaceBase.h"

// The gear face: a rim, a brushed ring, a notched gear that turns with the value and a brushed cap.
class QXVRotaryGearKnob : public QXVRotaryKnobFaceBase
{
public:
    explicit QXVRotaryGearKnob (QXVParameterKnob* knob);
    ~QXVRotaryGearKnob() override = default;

    void paint (juce::Graphics& g) override;

    // The gear's outline in a 32 x 32 box around the centre: a disc of diameter 32 with six round
    // notches 60 degrees apart, the first at 12 o'clock.
    static juce::Path createGearOutline (juce::Point<float> centre);

    juce::Path mGearPath;
    QXVNewShadows mRimShadow;
    QXVNewShadows mGearShadow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryGearKnob)
};
