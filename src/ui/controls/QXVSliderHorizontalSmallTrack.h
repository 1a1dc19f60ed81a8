#pragma once

#include "QXVSliderTrackBase.h"

// Track of the small horizontal slider: an outer shadow under a light strip.
class QXVSliderHorizontalSmallTrack : public QXVSliderTrackBase
{
public:
    explicit QXVSliderHorizontalSmallTrack (QXVParameterKnob* knob);
    ~QXVSliderHorizontalSmallTrack() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalSmallTrack)
};
