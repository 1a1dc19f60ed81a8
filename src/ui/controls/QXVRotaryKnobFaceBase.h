#pragma once

#include "QXVKnobLayerBase.h"
#include "ui/toolkit/QXVNewShadows.h"

#include <initializer_list>
#include <utility>

// The body of a rotary knob, painted from the knob's value at each paint: stacked gradient discs
// with cached drop shadows, a brushed insert that turns with the value and an indicator line.
// Holds what every face shares and the drawing steps they are built from.
class QXVRotaryKnobFaceBase : public QXVKnobLayerBase
{
public:
    QXVRotaryKnobFaceBase (QXVParameterKnob* knob, juce::Point<float> centre, float faceDiameter);
    ~QXVRotaryKnobFaceBase() override = default;

    juce::Point<float> mKnobCentre;
    float mValueProportion = 0.0f;
    float mValueAngle = 0.0f;
    float mFaceDiameter = 0.0f;

    using ColourStops = std::initializer_list<std::pair<double, juce::Colour>>;

protected:
    // Stores the value's proportion (unclamped) and its angle (clamped to the knob's sweep);
    // returns the indicator's unit direction.
    juce::Point<float> _updateValueAndAngle();

    juce::Path _disc (float diameter) const;
    // Fills a disc with a vertical top-to-bottom gradient and returns it.
    juce::Path _fillDiscVertical (juce::Graphics& g, float diameter, juce::Colour top, juce::Colour bottom) const;
    // The outline shadows are rendered from: the rim shrunk by half a percent of the knob's width per side.
    juce::Path _shadowDisc() const;
    void _renderShadow (juce::Graphics& g, QXVNewShadows& shadow, const juce::Path& path) const;
    // A conic gradient of the stops inside a disc of the radius, drawn over the disc's box plus the margin.
    void _paintBrushedInsert (juce::Graphics& g, float radius, ColourStops stops, float margin, float offset) const;
    void _paintIndicator (juce::Graphics& g, juce::Point<float> direction, float fromRadius, float toRadius, float thickness) const;

    static void _addShadow (QXVNewShadows& shadow, juce::uint32 argb, int offsetX, int offsetY, int blur);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryKnobFaceBase)
};
