#pragma once

#include "QXVKnobLayerBase.h"

// A slider's thumb layer: reads the knob's value at paint time and places the thumb along its strip.
class QXVSliderThumbBase : public QXVKnobLayerBase
{
public:
    explicit QXVSliderThumbBase (QXVParameterKnob* knob);
    ~QXVSliderThumbBase() override;

    juce::Rectangle<float> mTrackBounds;

protected:
    // The knob's value as a proportion of its length (not clamped).
    float _getProportion() const;
    float _getThumbX() const;
    // Vertical thumbs measure from the bottom.
    float _getThumbY() const;
    juce::Rectangle<int> _getKnobArea() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderThumbBase)
};
