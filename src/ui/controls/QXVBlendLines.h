#pragma once

#include "ui/toolkit/QXVComponent.h"

class QXVParameter;

// Base of lines whose colour spreads from one colour to another along their length as a parameter's live
// value rises. Repaints only when that value changes; without a parameter it polls and draws nothing.
// Subclasses lay out and paint the lines.
class QXVBlendLines : public QXVComponent
{
public:
    explicit QXVBlendLines (QXVProcessorInterface* processorInterface);
    ~QXVBlendLines() override;

    void onVBlankCallback() override;

    // Strokes the path 1 px wide in toColour when blend is 1; otherwise with a gradient from start (toColour)
    // to end (fromColour) whose toColour part reaches further with the blend.
    virtual void _paintGradientLine (juce::Graphics& g, juce::Path& path, const juce::Point<float>& start, const juce::Point<float>& end,
                                     const juce::Colour& fromColour, const juce::Colour& toColour, float blend);

    QXVParameter* mParameter = nullptr;
    float mLastLiveValue = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVBlendLines)
};
