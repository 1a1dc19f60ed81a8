#include "QXVOrbitoneFilterDisplay.h"

#include "engine/QXVOrbitoneNode.h"
#include "graph/QXVNodeHandler_Parameters.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <cmath>

using namespace QXVInterfaceDefines::Colors;

namespace
{
// Curves whose points all lie within this distance (in the display's units) of each other look the
// same: a steady signal's frames differ by rounding noise far below it, a moving one by far more.
constexpr float invisibleCurveStep = 1.0f / 64.0f;

bool curvesLookAlike (const juce::Path& a, const juce::Path& b)
{
    juce::Path::Iterator first (a), second (b);
    for (;;)
    {
        const bool moreFirst = first.next();
        if (moreFirst != second.next())
            return false;
        if (! moreFirst)
            return true;
        if (first.elementType != second.elementType)
            return false;
        const float coordinates[][2] = { { first.x1, second.x1 }, { first.y1, second.y1 }, { first.x2, second.x2 },
                                         { first.y2, second.y2 }, { first.x3, second.x3 }, { first.y3, second.y3 } };
        for (const auto& pair : coordinates)
            if (std::abs (pair[0] - pair[1]) > invisibleCurveStep)
                return false;
    }
}
} // namespace

QXVOrbitoneFilterDisplay::QXVOrbitoneFilterDisplay (QXVProcessorInterface* processorInterface) :
    QXVComponent (processorInterface),
    mBandpassDisplay (std::make_unique<QXVVariableBandpassDisplay> (processorInterface))
{
    auto& bandpass = *mBandpassDisplay;
    bandpass.mLineColour = PURPS_200;
    bandpass.mLineThickness = 1.0f;
    bandpass.mFillTopColour = PURPS_200.withAlpha ((juce::uint8) 0x80);
    bandpass.mFillBottomColour = PURPS_200.withAlpha ((juce::uint8) 0x00);
    bandpass.mCornerSize = 8.0f;
    bandpass.mRoundTopLeft = true;
    bandpass.mRoundTopRight = true;
    bandpass.mRoundBottomLeft = false;
    bandpass.mRoundBottomRight = false;
    addAndMakeVisible (bandpass);
}

QXVOrbitoneFilterDisplay::~QXVOrbitoneFilterDisplay()
{
    // A registration left behind would keep the analysis thread running for a viewer that is gone.
    if (mNode != nullptr && mNode->mAnalyser != nullptr)
        mNode->mAnalyser->removeViewer (this);
}

void QXVOrbitoneFilterDisplay::setNode (int nodeId, QXVOrbitoneNode* node) noexcept
{
    mNodeId = nodeId;
    mNode = node;
}

void QXVOrbitoneFilterDisplay::connectToNode (int nodeId, QXVOrbitoneNode* node)
{
    setNode (nodeId, node);
    if (node == nullptr)
        return;

    mBandpassDisplay->mFilter = &node->mCore.getFeedbackFilterForDisplay();
    mBandpassDisplay->setCallVBlankCallback (true);

    const auto& slots = node->getParameterHandler();
    mBandpassDisplay->mPad->setParameters (slots.getParameterPointer (QXVOrbitoneNodeDefines::FeedbackFilterFrequency),
                                           slots.getParameterPointer (QXVOrbitoneNodeDefines::FeedbackFilterBandWidth),
                                           slots.getParameterPointer (QXVOrbitoneNodeDefines::Feedback));
    setCallVBlankCallback (true);
}

bool QXVOrbitoneFilterDisplay::_isNodePrepared() const noexcept
{
    return mNode != nullptr && mNode->mAnalyser != nullptr && mNode->isPrepared();
}

void QXVOrbitoneFilterDisplay::resized()
{
    mClipPath.clear();
    mClipPath.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 8.0f, 8.0f, true, true, false, false);
    mBandpassDisplay->setBounds (getLocalBounds());
}

void QXVOrbitoneFilterDisplay::onVBlankCallback()
{
    if (mNode == nullptr || mNode->mAnalyser == nullptr)
        return;

    const bool showing = isShownInWindow();
    if (showing && _isNodePrepared())
    {
        mNode->mAnalyser->setProcessActive (this, getLocalBounds(), true);
        // Only a curve that would draw other pixels than the one on screen is worth a frame.
        if (mNode->mAnalyser->copyCurveIfNew (mLatestSpectrum) && ! curvesLookAlike (mLatestSpectrum, mSpectrum))
            repaint();
    }
    else if (! showing)
    {
        // Withdrawn whatever the prepared flag: an editor hidden while the node is released must
        // not leave the analyser running once the node is prepared again.
        mNode->mAnalyser->setProcessActive (this, getLocalBounds(), false);
    }
}

void QXVOrbitoneFilterDisplay::paint (juce::Graphics& g)
{
    if (! _isNodePrepared())
        return;

    auto& analyser = *mNode->mAnalyser;
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (mClipPath);

    const juce::ScopedLock lock (analyser.getDisplayLock());
    analyser.copyCurveIfNew (mLatestSpectrum);
    mSpectrum = mLatestSpectrum;
    const auto viewer = analyser.getBounds();

    g.setColour (MONO_400);
    g.strokePath (mSpectrum, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setGradientFill (juce::ColourGradient (MONO_400.withAlpha ((juce::uint8) 0x80), 0.0f, viewer.getY(), MONO_400.withAlpha (0.0f), 0.0f,
                                             viewer.getBottom(), false));
    g.fillPath (mSpectrum);
}
