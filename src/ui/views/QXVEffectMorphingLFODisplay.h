#pragma once

#include "ui/toolkit/QXVComponent.h"

#include <vector>

// The LFO panel's display: the recent history of the two modulation LFOs as two scrolling traces
// with fading fills, one pixel column per processed audio block. The node pushes one value per
// block and LFO into its display rings; every frame pops them.
class QXVEffectMorphingLFODisplay : public QXVComponent
{
public:
    explicit QXVEffectMorphingLFODisplay (QXVProcessorInterface* processorInterface);
    ~QXVEffectMorphingLFODisplay() override;

    void setNodeId (int nodeId) noexcept { mNodeId = nodeId; }

    void resized() override;
    // Takes the values the node has pushed and repaints when the traces no longer match the ones on
    // screen: a flat or still LFO scrolls identical columns and costs no frame.
    void onVBlankCallback() override;
    void paint (juce::Graphics& g) override;

    // A history, oldest first: one y coordinate per pixel column.
    std::vector<float> getFirstHistory() const { return _ordered (mFirstHistory); }
    std::vector<float> getSecondHistory() const { return _ordered (mSecondHistory); }
    float getCentreY() const noexcept { return mCentreY; }
    // The y coordinate of an LFO value (1 at the top of the trace range, 0 at its bottom).
    float yOfValue (float value) const noexcept;

private:
    // Drops the oldest entry and appends a new one (both histories scroll together).
    void _append (float firstY, float secondY) noexcept;
    std::vector<float> _ordered (const std::vector<float>& history) const;
    void _buildTrace (juce::Path& path, const std::vector<float>& history) const;
    // Moves what the node's rings hold into the histories.
    void _takeNewValues();
    bool _matchesPainted (const std::vector<float>& history, const std::vector<float>& painted) const noexcept;

    int mNodeId = -1;
    juce::Path mClipPath;
    juce::Path mFirstTracePath;
    juce::Path mSecondTracePath;
    juce::ColourGradient mFirstFill;
    juce::ColourGradient mSecondFill;
    juce::Rectangle<int> mTraceArea;
    // Rings of one entry per pixel column sharing one start index, so a frame scrolls them without
    // moving or allocating memory.
    std::vector<float> mFirstHistory;
    std::vector<float> mSecondHistory;
    size_t mHistoryStart = 0;
    // The histories as last painted, oldest first.
    std::vector<float> mPaintedFirst;
    std::vector<float> mPaintedSecond;
    float mCentreY = -1000.0f;

    JUCE_DECLARE_NON_COPYABLE (QXVEffectMorphingLFODisplay)
};
