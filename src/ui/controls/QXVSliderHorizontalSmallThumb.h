#pragma once

#include "QXVSliderThumbBase.h"

// Thumb of the small horizontal slider: a shadowed pill with a dark bar and four grip dots.
class QXVSliderHorizontalSmallThumb : public QXVSliderThumbBase
{
public:
    explicit QXVSliderHorizontalSmallThumb (QXVParameterKnob* knob);
    ~QXVSliderHorizontalSmallThumb() override;

    void paint (juce::Graphics& g) override;

    QXVNewShadows mThumbShadow;

private:
    juce::Path mLastPill;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalSmallThumb)
};
