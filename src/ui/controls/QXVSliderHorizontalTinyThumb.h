#pragma once

#include "QXVSliderThumbBase.h"

// Thumb of the tiny horizontal slider: a bar clipped to the rounded track.
class QXVSliderHorizontalTinyThumb : public QXVSliderThumbBase
{
public:
    explicit QXVSliderHorizontalTinyThumb (QXVParameterKnob* knob);
    ~QXVSliderHorizontalTinyThumb() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalTinyThumb)
};
