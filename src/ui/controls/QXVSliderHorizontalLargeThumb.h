#pragma once

#include "QXVSliderThumbBase.h"

// Thumb of the large horizontal slider: a shadowed pill with a dark bar and four grip dots.
class QXVSliderHorizontalLargeThumb : public QXVSliderThumbBase
{
public:
    explicit QXVSliderHorizontalLargeThumb (QXVParameterKnob* knob);
    ~QXVSliderHorizontalLargeThumb() override;

    void paint (juce::Graphics& g) override;

    QXVNewShadows mThumbShadow;

private:
    juce::Path mLastPill;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalLargeThumb)
};
