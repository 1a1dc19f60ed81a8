#pragma once

#include "QXVSliderThumbBase.h"

// Thumb of the small vertical slider: a bar clipped to the rounded track.
class QXVSliderVerticalSmallThumb : public QXVSliderThumbBase
{
public:
    explicit QXVSliderVerticalSmallThumb (QXVParameterKnob* knob);
    ~QXVSliderVerticalSmallThumb() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderVerticalSmallThumb)
};
