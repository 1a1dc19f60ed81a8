/*
 * Keeps two ring histories of y coordinates, one entry per pixel column, filled from the node's
 * first two circular buffers. Each frame pops whatever the node has pushed and advances both rings
 * together. It repaints only when either ring differs from the copy taken at the last paint. Paint
 * pulls once more, snapshots the rings oldest first, strokes each trace, then closes it down to
 * the bottom edge for a gradient fill. resized resets both histories to the centre line, so a
 * resize drops what was shown.
 */
#include "QXVEffectMorphingLFODisplay.h"

#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <array>
#include <utility>

using namespace QXVInterfaceDefines::Colors;

QXVEffectMorphingLFODisplay::QXVEffectMorphingLFODisplay (QXVProcessorInterface* processorInterface) :
    QXVComponent (processorInterface)
{
    mShadow->setShadowVisible (false, false);
    setCallVBlankCallback (true);
}

QXVEffectMorphingLFODisplay::~QXVEffectMorphingLFODisplay() = default;

void QXVEffectMorphingLFODisplay::onVBlankCallback()
{
    _takeNewValues();
    if (! _matchesPainted (mFirstHistory, mPaintedFirst) || ! _matchesPainted (mSecondHistory, mPaintedSecond))
        repaint();
}

bool QXVEffectMorphingLFODisplay::_matchesPainted (const std::vector<float>& history, const std::vector<float>& painted) const noexcept
{
    const size_t w = history.size();
    // A size mismatch, as before the first paint or after a resize, always counts as changed.
    if (painted.size() != w)
        return false;
    for (size_t i = 0; i < w; ++i)
        if (history[(mHistoryStart + i) % w] != painted[i])
            return false;
    return true;
}

void QXVEffectMorphingLFODisplay::_takeNewValues()
{
    auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr;
    auto* node = graph != nullptr ? graph->getNodeProcessor (mNodeId) : nullptr;
    // Without a node, or with fewer than two rings, the histories are left as they are.
    if (node == nullptr || node->mCircularBuffers.size() < 2)
        return;

    auto& firstRing = *node->mCircularBuffers[0];
    auto& secondRing = *node->mCircularBuffers[1];
    // Only as many values as the first ring held at the start; the node pushes to both rings in the
    // same block.
    int remaining = firstRing.getNumReady();
    std::array<float, 64> first {}, second {};
    // Values are popped in chunks through fixed stack arrays, so the frame path allocates nothing.
    // For example, 150 ready values are taken as 64, 64 and 22.
    while (remaining > 0)
    {
        const int chunk = std::min (remaining, (int) first.size());
        const int got = firstRing.pop (first.data(), chunk);
        // The second ring is asked for exactly as many values as the first gave. Any columns it
        // cannot fill get the centre line instead.
        const int gotSecond = secondRing.pop (second.data(), got);
        for (int i = 0; i < got; ++i)
            _append (yOfValue (first[(size_t) i]), i < gotSecond ? yOfValue (second[(size_t) i]) : mCentreY);
        // A short pop means the first ring ran dry early, so the loop stops instead of asking
        // again.
        if (got < chunk)
            break;
        remaining -= got;
    }
}

float QXVEffectMorphingLFODisplay::yOfValue (float value) const noexcept
{
    // Leaves a 5-pixel margin at the top and bottom. With a trace area at y 1 and 100 high, value
    // 1 gives 6, 0.5 gives 51 and 0 gives 96. Values outside 0 to 1 land outside that band.
    return (float) mTraceArea.getY() + 5.0f + (float) (mTraceArea.getHeight() - 10) * (1.0f - value);
}

void QXVEffectMorphingLFODisplay::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mClipPath.clear();
    // Inset by 1 pixel, with sizes clamped at 0 so a tiny component gets no negative rectangle.
    mClipPath.addRoundedRectangle (1.0f, 1.0f, (float) std::max (w - 2, 0), (float) std::max (h - 2, 0), 14.95f);
    mTraceArea = { 0, 1, w, std::max (h - 2, 0) };
    // The same y that yOfValue gives for 0.5, used to fill fresh or missing columns.
    mCentreY = (float) mTraceArea.getY() + 5.0f + (float) (mTraceArea.getHeight() - 10) * 0.5f;

    mFirstHistory.assign ((size_t) w, mCentreY);
    mSecondHistory.assign ((size_t) w, mCentreY);
    mHistoryStart = 0;
    // Each column adds one lineTo of three coordinates. The extra 8 leave room for the start point
    // and the two closing lines that paint appends.
    mFirstTracePath.preallocateSpace (3 * w + 8);
    mSecondTracePath.preallocateSpace (3 * w + 8);

    const auto top = (float) mTraceArea.getY();
    const auto bottom = (float) mTraceArea.getBottom();
    mFirstFill = juce::ColourGradient (BLUE_100.withAlpha ((juce::uint8) 0x80), 0.0f, top, BLUE_100.withAlpha (0.0f), 0.0f, bottom, false);
    mSecondFill = juce::ColourGradient (PINK_100.withAlpha ((juce::uint8) 0x80), 0.0f, top, PINK_100.withAlpha (0.0f), 0.0f, bottom, false);
}

void QXVEffectMorphingLFODisplay::_append (float firstY, float secondY) noexcept
{
    if (mFirstHistory.empty())
        return;
    mFirstHistory[mHistoryStart] = firstY;
    mSecondHistory[mHistoryStart] = secondY;
    // After the write, the start index points at the slot just past the newest entry, which is the
    // oldest. With 4 columns and start 3, slot 3 is written and start wraps to 0.
    mHistoryStart = (mHistoryStart + 1) % mFirstHistory.size();
}

std::vector<float> QXVEffectMorphingLFODisplay::_ordered (const std::vector<float>& history) const
{
    std::vector<float> ordered;
    ordered.reserve (history.size());
    for (size_t i = 0; i < history.size(); ++i)
        ordered.push_back (history[(mHistoryStart + i) % history.size()]);
    return ordered;
}

void QXVEffectMorphingLFODisplay::_buildTrace (juce::Path& path, const std::vector<float>& history) const
{
    path.clear();
    const size_t w = history.size();
    if (w == 0)
        return;
    const auto entry = [&] (size_t i) { return history[(mHistoryStart + i) % w]; };
    const auto x0 = (float) mTraceArea.getX();
    path.startNewSubPath (x0, entry (0));
    for (size_t i = 1; i < w; ++i)
        path.lineTo (x0 + (float) i, 0.5f * (entry (i - 1) + entry (i)));
}

void QXVEffectMorphingLFODisplay::paint (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (mClipPath);

    // Pulls again so a repaint triggered from elsewhere still shows the latest values.
    _takeNewValues();
    for (auto [history, painted] : { std::pair (&mFirstHistory, &mPaintedFirst), std::pair (&mSecondHistory, &mPaintedSecond) })
    {
        // The painted copies are stored oldest first, the order _matchesPainted walks the rings
        // in.
        painted->resize (history->size());
        for (size_t i = 0; i < history->size(); ++i)
            (*painted)[i] = (*history)[(mHistoryStart + i) % history->size()];
    }
    _buildTrace (mFirstTracePath, mFirstHistory);
    _buildTrace (mSecondTracePath, mSecondHistory);

    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (TEAL_200);
    // Both traces are stroked before the closing lines are added, so no outline is drawn down the
    // sides or along the bottom.
    g.strokePath (mFirstTracePath.createPathWithRoundedCorners (1.0f), stroke);
    g.setColour (PINK_100);
    g.strokePath (mSecondTracePath.createPathWithRoundedCorners (1.0f), stroke);

    const auto w = (float) mFirstHistory.size();
    const auto x0 = (float) mTraceArea.getX();
    const auto bottom = (float) mTraceArea.getBottom();
    for (auto* path : { &mFirstTracePath, &mSecondTracePath })
    {
        if (path->isEmpty())
            continue;
        // Closing each trace to the bottom edge puts the gradient under the line. An empty path
        // (zero width) is skipped.
        path->lineTo (x0 + w, bottom);
        path->lineTo (x0, bottom);
        path->closeSubPath();
    }
    g.setGradientFill (mFirstFill);
    g.fillPath (mFirstTracePath);
    g.setGradientFill (mSecondFill);
    g.fillPath (mSecondTracePath);
}
