#pragma once

#include "QXVSliderTrackBase.h"

// Track of the dry/wet slider, with the word "Dry" at its left end.
class QXVSliderHorizontalDryWetTrack : public QXVSliderTrackBase
{
public:
    explicit QXVSliderHorizontalDryWetTrack (QXVParameterKnob* knob);
    ~QXVSliderHorizontalDryWetTrack() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalDryWetTrack)
};
