#pragma once

#include "ui/toolkit/QXVComponent.h"

#include <array>

// A busy indicator: eight dots on a circle with a fading tail behind a head that steps clockwise eight times
// a second (style 0), or a light sweeping once a second along a line (style 1). It animates while its owner
// keeps the frame callback on; one cycle lasts one second at any frame rate.
class QXVLoadingAnimation : public QXVComponent
{
public:
    explicit QXVLoadingAnimation (QXVProcessorInterface* processorInterface);
    ~QXVLoadingAnimation() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void onVBlankCallback() override;

    // The head dot at the current time (style 0).
    int getHeadIndex() const;
    // The colour of dot k at the current time (style 0).
    juce::Colour getDotColour (int k) const;

    std::array<juce::Rectangle<float>, 8> mDotBounds{};
    float mDotSize = 12.0f;
    float mElapsedMs = 0.0f;
    int mStyle = 0;

private:
    void _paintDots (juce::Graphics& g) const;
    void _paintLine (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVLoadingAnimation)
};
