#pragma once

#include "QXVKnobLayerBase.h"

// A layer of every linear slider: the value fill from the start of the strip to the parameter's value and,
// for the modulator that the container's depth slider shows, the modulation of the parameter: an amount bar
// from the thumb (centred on it when bipolar) and, when that modulation channel carries further connections,
// an envelope with the depth-modulation range bars.
class QXVSliderModulationLines : public QXVKnobLayerBase
{
public:
    explicit QXVSliderModulationLines (QXVParameterKnob* knob);
    ~QXVSliderModulationLines() override;

    void paint (juce::Graphics& g) override;

    // Draws the amount bar of one connection in the colour, clipped to the envelope; an empty envelope first
    // becomes the bar's rounded outline.
    void paintModulationAmount (juce::Graphics& g, int modulatorIndex, juce::Colour colour, juce::Path& envelope);
    // Saves the graphics state and limits drawing to where modulation may appear; the caller restores the
    // state.
    void _clipToSliderBounds (juce::Graphics& g);

    juce::Rectangle<float> mTrackBounds;
    float mBarThickness = 0.0f;
    float mBarCornerRadius = 1.0f;
    float mTrackCornerRadius = 0.0f;
    float mValueProportion = 0.0f;
    bool mClipToRectangle = false;
    bool mIsVertical = false;
    bool mCentreBars = true;
    bool mRoundedValueFill = true;
    juce::Colour mValueFillColour;

    // The colour that edges the drawn modulation.
    static constexpr juce::uint32 RANGE_LINE_COLOUR = 0x801e1e1e;

protected:
    // The settings of the connection (this knob's parameter, modulator k) as the modulation model
    // stores them.
    struct ConnectionSettings
    {
        float amount, depthRange;
        bool bypassed, bipolar;
    };
    virtual ConnectionSettings _readConnection (int modulatorIndex);

private:
    // The bar of length len from the value position, across the strip's bar lane.
    juce::Rectangle<float> _getAmountBar (float amount, bool bipolar) const;
    float _getBarY() const;
    void _paintDepthEnvelope (juce::Graphics& g, int modulatorIndex, const std::pair<juce::Colour, juce::Colour>& colours,
                              juce::Path& envelope);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderModulationLines)
};
