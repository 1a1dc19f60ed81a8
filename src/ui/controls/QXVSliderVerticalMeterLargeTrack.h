#pragma once

#include "QXVSliderMeter.h"
#include "QXVSliderTrackBase.h"

// Track of the large vertical meter slider: two channel strips with the level meter over them.
class QXVSliderVerticalMeterLargeTrack : public QXVSliderTrackBase
{
public:
    explicit QXVSliderVerticalMeterLargeTrack (QXVParameterKnob* knob);
    ~QXVSliderVerticalMeterLargeTrack() override;

    void paint (juce::Graphics& g) override;

    void resized() override;

    QXVSliderMeter mMeter;
    juce::Rectangle<float> mLeftChannelBounds;
    juce::Rectangle<float> mRightChannelBounds;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderVerticalMeterLargeTrack)
};
