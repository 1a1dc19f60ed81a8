#pragma once

#include "QXVKnobLayerBase.h"
#include "ui/toolkit/QXVNewShadows.h"

// A slider's track layer: a rounded strip with an inner or outer shadow.
class QXVSliderTrackBase : public QXVKnobLayerBase
{
public:
    explicit QXVSliderTrackBase (QXVParameterKnob* knob);
    ~QXVSliderTrackBase() override;

    juce::Rectangle<float> mTrackBounds;
    QXVNewShadows mTrackShadow;

    // Preset numbers of the shadows the tracks use.
    static constexpr int INNER_SHADOW = 17;
    static constexpr int LARGE_TRACK_SHADOW = 19;

protected:
    juce::Rectangle<int> _getKnobArea() const;
    // Fills the strip rounded by the radius, with the shadow before the fill (outer shadows) or over it
    // (inner shadows).
    void _paintRoundedTrack (juce::Graphics& g, float cornerRadius, juce::Colour fill, int shadowMode, bool shadowFirst);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderTrackBase)
};
