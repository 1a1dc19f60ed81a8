#pragma once

#include "QXVSliderTrackBase.h"

// Track of the short vertical slider: a strip with an inner shadow.
class QXVSliderVerticalMiniTrack : public QXVSliderTrackBase
{
public:
    explicit QXVSliderVerticalMiniTrack (QXVParameterKnob* knob);
    ~QXVSliderVerticalMiniTrack() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderVerticalMiniTrack)
};
