#pragma once

#include "QXVSliderThumbBase.h"
#include "ui/toolkit/QXVNewShadows.h"

// Thumb of the large horizontal slider: a shadowed pill with a dark bar and four grip dots.
class QXVSliderHorizontalLargeThumb : public QXVSliderThumbBase
{
public:
    explicit QXVSliderHorizontalLargeThumb (QXVParameterKnob* knob);
    ~QXVSliderHorizontalLargeThumb() override;

    void paint (juce::Graphics& g) override;

    QXVNewShadows mShadow;

    static constexpr int PILL_SHADOW = 18;

private:
    juce::Path mLastPill;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalLargeThumb)
};
