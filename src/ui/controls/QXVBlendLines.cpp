/*
 * Polls a bound parameter's live value on each vertical blank and repaints when it changes, and
 * strokes paths with a two-colour gradient set by a blend amount.
 */
#include "QXVBlendLines.h"
#include "frame/QXVProcessorInterface.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManagerInterface.h"

QXVBlendLines::QXVBlendLines (QXVProcessorInterface* processorInterface) : QXVComponent (processorInterface)
{
    // Clicks pass through to what lies beneath; the vertical-blank callback drives the repaints.
    setInterceptsMouseClicks (false, false);
    setCallVBlankCallback (true);
}

QXVBlendLines::~QXVBlendLines() = default;

void QXVBlendLines::onVBlankCallback()
{
    // The owner binds the parameter after construction; until then there is nothing to follow.
    auto* parameters = mProcessorInterface != nullptr ? mProcessorInterface->getParameterManagerInterface() : nullptr;
    if (mParameter == nullptr || parameters == nullptr)
        return;

    const float live = parameters->getLiveParameterValue (mParameter->getParameterIndex());
    // The initial -1 makes any other first value repaint; while hidden the stored value stays, so
    // a change made meanwhile repaints once the component shows.
    if (isVisible() && live != mLastLiveValue)
    {
        mLastLiveValue = live;
        repaint();
    }
}

void QXVBlendLines::_paintGradientLine (juce::Graphics& g, juce::Path& path, const juce::Point<float>& start, const juce::Point<float>& end,
                                        const juce::Colour& fromColour, const juce::Colour& toColour, float blend)
{
    if (mParameter == nullptr)
        return;

    if (blend == 1.0f)
    {
        g.setColour (toColour);
    }
    else
    {
        juce::ColourGradient gradient (toColour, start, fromColour, end, false);
        // The gradient runs from toColour at start to fromColour at end with one added stop: blend
        // 0.25 puts fromColour at 0.5 of the way, blend 0.75 puts toColour there.
        if (blend < 0.5f)
            gradient.addColour (2.0 * (double) blend, fromColour);
        else
            gradient.addColour (2.0 * (double) blend - 1.0, toColour);
        g.setGradientFill (gradient);
    }
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
