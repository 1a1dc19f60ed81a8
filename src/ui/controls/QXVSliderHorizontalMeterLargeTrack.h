#pragma once

#include "QXVSliderMeter.h"
#include "QXVSliderTrackBase.h"

// Track of the large horizontal meter slider: two channel strips with the level meter over them.
class QXVSliderHorizontalMeterLargeTrack : public QXVSliderTrackBase
{
public:
    explicit QXVSliderHorizontalMeterLargeTrack (QXVParameterKnob* knob);
    ~QXVSliderHorizontalMeterLargeTrack() override;

    void paint (juce::Graphics& g) override;

    void resized() override;

    QXVSliderMeter mMeter;
    juce::Rectangle<float> mLeftChannelBounds;
    juce::Rectangle<float> mRightChannelBounds;
    juce::Colour mBarBackgroundColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderHorizontalMeterLargeTrack)
};
