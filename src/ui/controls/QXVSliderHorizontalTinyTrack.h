#pragma once

#include "QXVSliderTrackBase.h"

// Track of the tiny horizontal slider: a strip with an inner shadow.
class QXVSliderHorizontalTinyTrack : public QXVSliderTrackBase
{
public:
    explicit QXVSliderHorizontalTinyTrack (QXVParameterKnob* knob);
    ~QXVSliderHorizontalTinyTrack() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalTinyTrack)
};
