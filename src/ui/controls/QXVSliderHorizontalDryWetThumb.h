#pragma once

#include "QXVSliderThumbBase.h"

// Thumb of the dry/wet slider: an 18-px light bar centred on the track, never clipped.
class QXVSliderHorizontalDryWetThumb : public QXVSliderThumbBase
{
public:
    explicit QXVSliderHorizontalDryWetThumb (QXVParameterKnob* knob);
    ~QXVSliderHorizontalDryWetThumb() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalDryWetThumb)
};
