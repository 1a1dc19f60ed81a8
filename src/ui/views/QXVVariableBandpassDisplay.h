#pragma once

#include "engine/dsp/QXVIIRCoefficientSnapshot.h"
#include "ui/controls/QXVXYPad.h"
#include "ui/toolkit/QXVComponent.h"

#include <memory>
#include <utility>
#include <vector>

class QXVVariableBandpass;

// The feedback band-pass filter's magnitude response as a filled curve over a logarithmic
// frequency axis (19 Hz to 22050 Hz, -36 dB at the bottom to +12 dB at the top), with a pad on
// which the user drags the band's centre frequency and width. The curve follows the coefficients
// the filter publishes and is redrawn on the frames after the audio thread flags a change.
class QXVVariableBandpassDisplay : public QXVComponent
{
public:
    // The pad of the display: its horizontal axis follows the same logarithmic law as the curve.
    class XYPad : public QXVXYPad
    {
    public:
        explicit XYPad (QXVProcessorInterface* processorInterface);

        float getXFromMappedValue (float value) const override;
        float getMappedValueFromX (float x) const override;
    };

    explicit QXVVariableBandpassDisplay (QXVProcessorInterface* processorInterface);
    ~QXVVariableBandpassDisplay() override;

    virtual void _paintResponse (juce::Graphics& g, const juce::Path& path);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void onVBlankCallback() override;

    // The frequency of a position 0..1 along the axis, and back: three decades between the ends.
    static float frequencyForProportion (float proportion, float start, float end);
    static float proportionForFrequency (float frequency, float start, float end);

    // The y of a linear magnitude in a display of the given height; below the floor, just under it.
    float _levelForMagnitude (float magnitude, float height) const;
    // The closed outline of the curve for the filter's current coefficients.
    juce::Path _buildResponsePath() const;

    QXVVariableBandpass* mFilter = nullptr;
    std::vector<std::pair<float, float>> mPoints;
    juce::Path mClipPath;
    float mMinimumMagnitude = 0.015848932f;
    std::unique_ptr<XYPad> mPad;
    juce::Colour mLineColour;
    float mLineThickness = 1.0f;
    juce::Colour mFillTopColour;
    juce::Colour mFillBottomColour;
    float mCornerSize = 8.0f;
    bool mRoundTopLeft = false;
    bool mRoundTopRight = false;
    bool mRoundBottomLeft = false;
    bool mRoundBottomRight = false;

    static constexpr float minimumFrequency = 19.0f;
    static constexpr float maximumFrequency = 22050.0f;

private:
    // The last coefficient sets read for each stage.
    mutable QXVIIRCoefficientSnapshot::Published mUpperCoefficients;
    mutable QXVIIRCoefficientSnapshot::Published mLowerCoefficients;

    JUCE_DECLARE_NON_COPYABLE (QXVVariableBandpassDisplay)
};
