#pragma once

#include "QXVSliderThumbBase.h"

// Thumb of the large horizontal meter slider: two tabs, above and below the meter.
class QXVSliderHorizontalMeterLargeThumb : public QXVSliderThumbBase
{
public:
    explicit QXVSliderHorizontalMeterLargeThumb (QXVParameterKnob* knob);
    ~QXVSliderHorizontalMeterLargeThumb() override;

    void paint (juce::Graphics& g) override;

    // The gradient of one tab, light and dark ends swapped for the second tab.
    juce::ColourGradient _getThumbGradient (juce::Rectangle<float> tab, bool inverted) const;

    static constexpr juce::uint32 TAB_OUTLINE = 0xff2f353f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalMeterLargeThumb)
};
