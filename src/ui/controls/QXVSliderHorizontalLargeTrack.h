#pragma once

#include "QXVSliderTrackBase.h"

// Track of the large horizontal slider. Its outer shadow is rendered anew on every paint.
class QXVSliderHorizontalLargeTrack : public QXVSliderTrackBase
{
public:
    explicit QXVSliderHorizontalLargeTrack (QXVParameterKnob* knob);
    ~QXVSliderHorizontalLargeTrack() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalLargeTrack)
};
