#pragma once

#include "QXVSliderThumbBase.h"
#include "ui/toolkit/QXVNewShadows.h"

// Thumb of the small horizontal slider: a shadowed pill with a dark bar and four grip dots.
class QXVSliderHorizontalSmallThumb : public QXVSliderThumbBase
{
public:
    explicit QXVSliderHorizontalSmallThumb (QXVParameterKnob* knob);
    ~QXVSliderHorizontalSmallThumb() override;

    void paint (juce::Graphics& g) override;

    QXVNewShadows mShadow;

    static constexpr int PILL_SHADOW = 18;

private:
    juce::Path mLastPill;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalSmallThumb)
};
