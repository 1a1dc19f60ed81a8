#pragma once

#include "QXVSliderTrackBase.h"

// Track of the small vertical slider: a strip with an inner shadow.
class QXVSliderVerticalSmallTrack : public QXVSliderTrackBase
{
public:
    explicit QXVSliderVerticalSmallTrack (QXVParameterKnob* knob);
    ~QXVSliderVerticalSmallTrack() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderVerticalSmallTrack)
};
