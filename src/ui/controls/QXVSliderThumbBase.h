#pragma once

#include "QXVKnobLayerBase.h"
#include "ui/toolkit/QXVNewShadows.h"

#include <array>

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

    // A bar across a vertical strip at the thumb, clipped to the strip rounded by 2: a light 6-px
    // band with a dark 2-px line in it.
    void _paintVerticalBarThumb (juce::Graphics& g) const;

    // The geometry of a shadowed pill thumb with a dark bar and grip dots, centred on the thumb.
    struct PillGeometry
    {
        float pillWidth, pillHeight, barWidth, dotOffset, dotSize;
        std::array<float, 4> dotTops;
    };
    // The pill's shadow (preset 18) follows the thumb: a moved pill renders it anew.
    void _paintPillThumb (juce::Graphics& g, QXVNewShadows& shadow, juce::Path& lastPill, const PillGeometry& geometry) const;

    static constexpr int PILL_SHADOW = 18;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderThumbBase)
};
