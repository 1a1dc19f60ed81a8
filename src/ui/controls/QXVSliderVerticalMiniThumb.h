#pragma once

#include "QXVSliderThumbBase.h"

// Thumb of the short vertical slider: a bar clipped to the rounded track.
class QXVSliderVerticalMiniThumb : public QXVSliderThumbBase
{
public:
    explicit QXVSliderVerticalMiniThumb (QXVParameterKnob* knob);
    ~QXVSliderVerticalMiniThumb() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderVerticalMiniThumb)
};
