#pragma once

#include "QXVMeterBallistics.h"
#include "ui/toolkit/QXVComponent.h"

class QXVKnobLayerBase;

// The level meter inside a meter slider's track: on its first frame it binds to the output levels of the node
// that owns the knob's parameter and takes its dB range from the parameter's mapping; then it paints one bar
// per channel with a slower level behind and a clip flash at the end.
class QXVSliderMeter : public QXVComponent
{
public:
    explicit QXVSliderMeter (QXVKnobLayerBase* ownerLayer);
    ~QXVSliderMeter() override;

    void resized() override;
    void onVBlankCallback() override;
    void paint (juce::Graphics& g) override;

    // The meter's range from a mapping's start and end: the floor lies (end - start) below 0 dB. A mapping
    // whose start is not below its end leaves no range, and the meter draws no bars.
    void setRangeFromMapping (float start, float end);

    bool mIsHorizontal = true;
    QXVMeterBallistics mBallistics;
    juce::Rectangle<float> mLeftChannelBounds;
    juce::Rectangle<float> mRightChannelBounds;
    QXVKnobLayerBase* mOwnerLayer;

private:
    void _bind();
    juce::Rectangle<float> _getBar (juce::Rectangle<float> channel, float levelDb) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderMeter)
};
