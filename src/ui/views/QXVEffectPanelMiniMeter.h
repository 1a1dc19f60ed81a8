#pragma once

#include "ui/controls/QXVMeterBallistics.h"
#include "ui/toolkit/QXVComponent.h"

// Which levels a mini meter shows.
enum class QXVMiniMeterTarget : int
{
    Input = 0,
    Output = 1
};

// A slanted two-bar level meter of the effect panel. The input meter's bars lean right, the output meter's
// mirror them, so both lean towards the dry/wet control between them. The bars light up to the fast level and
// turn red while a clip flash lasts.
class QXVEffectPanelMiniMeter : public QXVComponent
{
public:
    explicit QXVEffectPanelMiniMeter (QXVProcessorInterface* processorInterface);
    ~QXVEffectPanelMiniMeter() override;

    void setNodeAndIO (int nodeId, QXVMiniMeterTarget target);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void onVBlankCallback() override;

    QXVMeterBallistics mBallistics;
    juce::Path mLeftBarPath;
    juce::Path mRightBarPath;
    int mNodeId = -1;
    QXVMiniMeterTarget mTarget = QXVMiniMeterTarget::Input;

private:
    // What a paint draws of one bar: the first lit row and the lit colour. Levels and flashes that
    // move less than that draw the same pixels and cost no repaint.
    struct DrawnBar
    {
        int litRow = 0;
        juce::uint32 litColour = 0;
        bool operator== (const DrawnBar& other) const noexcept { return litRow == other.litRow && litColour == other.litColour; }
        bool operator!= (const DrawnBar& other) const noexcept { return ! operator== (other); }
    };

    DrawnBar _getDrawnBar (float levelDb, float clipFlash) const noexcept;
    void _paintLevel (juce::Graphics& g, const juce::Path& bar, const DrawnBar& drawn) const;

    DrawnBar mPaintedBars[2];
    bool mHasPainted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVEffectPanelMiniMeter)
};
