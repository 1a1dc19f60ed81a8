/*
 * Draws two slanted bars, one per channel, for a node's input or output level. The ballistics
 * object reads the node's amplitude slots picked in setNodeAndIO and keeps per-channel fast levels
 * in dB and clip-flash amounts. Each frame updates it and repaints only when the lit row or colour
 * of either bar would differ from what was last painted. Paint fills both outlines in a dim
 * colour, then refills them below the lit row. That colour is blended from purple towards red by
 * the clip flash.
 */
#include "QXVEffectPanelMiniMeter.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <cmath>

namespace
{
// Joins the corners in order, closes the shape and rounds its corners by 1 pixel.
juce::Path barOutline (std::initializer_list<juce::Point<float>> corners)
{
    juce::Path path;
    bool first = true;
    for (const auto& corner : corners)
    {
        if (first)
            path.startNewSubPath (corner);
        else
            path.lineTo (corner);
        first = false;
    }
    path.closeSubPath();
    return path.createPathWithRoundedCorners (1.0f);
}
} // namespace

QXVEffectPanelMiniMeter::QXVEffectPanelMiniMeter (QXVProcessorInterface* processorInterface) :
    QXVComponent (processorInterface),
    mBallistics (processorInterface, this)
{
    setCallVBlankCallback (true);
}

QXVEffectPanelMiniMeter::~QXVEffectPanelMiniMeter() = default;

void QXVEffectPanelMiniMeter::setNodeAndIO (int nodeId, QXVMiniMeterTarget target)
{
    mNodeId = nodeId;
    mTarget = target;

    auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr;
    auto* node = graph != nullptr ? graph->getNodeProcessor (nodeId) : nullptr;
    if (target == QXVMiniMeterTarget::Input)
        mBallistics.setNodeCache (node, QXVProcessorNodeBase::INPUT_AMP_LEFT, QXVProcessorNodeBase::INPUT_AMP_RIGHT);
    else
        mBallistics.setNodeCache (node, QXVProcessorNodeBase::OUTPUT_AMP_LEFT, QXVProcessorNodeBase::OUTPUT_AMP_RIGHT);
    // Called directly because the bars lean a different way for each target, and a target change
    // alone does not trigger resized.
    resized();
}

void QXVEffectPanelMiniMeter::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    mLeftBarPath.clear();
    mRightBarPath.clear();

    if (mTarget == QXVMiniMeterTarget::Input)
    {
        // Input bars lean right. With w 25, the left bar runs from 0..3 at the bottom to 17..20 at
        // the top, and the right bar from 5..8 to 22..25. Output bars are the mirror image.
        mLeftBarPath = barOutline ({ { 0.0f, h }, { w - 8.0f, 0.0f }, { w - 5.0f, 0.0f }, { 3.0f, h } });
        mRightBarPath = barOutline ({ { 5.0f, h }, { w - 3.0f, 0.0f }, { w, 0.0f }, { 8.0f, h } });
    }
    else
    {
        mLeftBarPath = barOutline ({ { w - 5.0f, h }, { 3.0f, 0.0f }, { 0.0f, 0.0f }, { w - 8.0f, h } });
        mRightBarPath = barOutline ({ { w, h }, { 8.0f, 0.0f }, { 5.0f, 0.0f }, { w - 3.0f, h } });
    }
}

void QXVEffectPanelMiniMeter::paint (juce::Graphics& g)
{
    using namespace QXVInterfaceDefines::Colors;
    g.setColour (MONO_400);
    g.fillPath (mLeftBarPath);
    g.fillPath (mRightBarPath);

    // Recorded before drawing, so the frame callback compares against exactly what is drawn here.
    mPaintedBars[0] = _getDrawnBar (mBallistics.mFastLevelDb[0], mBallistics.mClipFlash[0]);
    mPaintedBars[1] = _getDrawnBar (mBallistics.mFastLevelDb[1], mBallistics.mClipFlash[1]);
    mHasPainted = true;
    _paintLevel (g, mLeftBarPath, mPaintedBars[0]);
    _paintLevel (g, mRightBarPath, mPaintedBars[1]);
}

QXVEffectPanelMiniMeter::DrawnBar QXVEffectPanelMiniMeter::_getDrawnBar (float levelDb, float clipFlash) const noexcept
{
    using namespace QXVInterfaceDefines::Colors;
    const float range = mBallistics.mCeilingDb - mBallistics.mFloorDb;
    const auto h = getHeight();
    // The negated test also catches NaN. Such a bar gets row h (nothing lit) and colour 0.
    if (! (range > 0.0f))
        return { h, 0 };

    const float proportion = (levelDb - mBallistics.mFloorDb) / range;
    // With floor -60, ceiling 0 and h 20, -15 dB gives proportion 0.75, so the lit part starts at
    // row 5. Levels above the ceiling give negative rows, and those below the floor give rows past
    // h.
    const int y = (int) std::nearbyint ((float) h - proportion * (float) h);
    // A flash of 0 is pure purple and 0.5 is an even blend. From about 0.71 upward, 2·f² reaches 1
    // and the bar is full red.
    return { y, PURPS_200.interpolatedWith (RED_100, std::min (1.0f, 2.0f * clipFlash * clipFlash)).getARGB() };
}

void QXVEffectPanelMiniMeter::_paintLevel (juce::Graphics& g, const juce::Path& bar, const DrawnBar& drawn) const
{
    const float range = mBallistics.mCeilingDb - mBallistics.mFloorDb;
    if (! (range > 0.0f))
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    juce::Graphics::ScopedSaveState state (g);
    // Clips from the lit row down. A row at h or beyond leaves an empty clip, so nothing is lit.
    g.reduceClipRegion (juce::Rectangle<int> (0, drawn.litRow, w, h - drawn.litRow));
    g.setColour (juce::Colour (drawn.litColour));
    g.fillPath (bar);
}

void QXVEffectPanelMiniMeter::onVBlankCallback()
{
    if (! isShownInWindow())
    {
        // While hidden, the ballistics are reset and no repaint is requested.
        mBallistics.reset();
        return;
    }

    mBallistics.updateLevels();
    if (mBallistics.mHasChanged)
    {
        // Cleared here so that only the next change sets it again.
        mBallistics.mHasChanged = false;
        // A level that moved within one row, or a flash whose colour stayed, draws what is on screen.
        const DrawnBar now[2] = { _getDrawnBar (mBallistics.mFastLevelDb[0], mBallistics.mClipFlash[0]),
                                  _getDrawnBar (mBallistics.mFastLevelDb[1], mBallistics.mClipFlash[1]) };
        if (! mHasPainted || now[0] != mPaintedBars[0] || now[1] != mPaintedBars[1])
            repaint();
    }
}
