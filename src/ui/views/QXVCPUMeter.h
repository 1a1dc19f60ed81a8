#pragma once

#include "ui/toolkit/QXVComponent.h"

// The processing load as a bar with its percentage, in the preset bar. A developer feature: while
// "PROCESSOR_PROFILING" is off it draws nothing, measures nothing and ignores clicks. While on it
// switches the processor's load measurement on, polls it each frame and repaints only when the load
// moved by more than one percentage point; a click lists sample rate, block size and latency.
// Message thread only.
class QXVCPUMeter : public QXVComponent
{
public:
    explicit QXVCPUMeter (QXVProcessorInterface* processorInterface);
    ~QXVCPUMeter() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void onVBlankCallback() override;
    void messageReceived (const QXVMessage* message) override;

    // Follows the developer feature: switches measuring, polling and drawing on or off.
    void _refreshState();
    // The three disabled lines the click shows.
    juce::PopupMenu _buildInfoMenu();
    // The bar's colour for a load: the violet up to 0.75, then towards red along a quarter sine,
    // red from 1 on.
    static juce::Colour getBarColour (float load);

    bool mIsActive = false;
    float mLatestLoad = 0.0f;
    float mPreviousLoad = 0.0f;

    static constexpr float repaintThreshold = 0.01f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVCPUMeter)
};
