#pragma once

#include "engine/QXVOrbitoneNode.h"
#include "ui/toolkit/QXVComponent.h"

#include <array>

// The shift display: where the two channels' shift frequencies lie on a bipolar axis (negative
// shifts left of the centre), each channel in its own band, with the fading echo train of the
// feedback loop. A buffered backplate holds the grid, the axis labels and the channel letters,
// which follow the frequency mapping and the mid/side switch.
//
// It draws only what the effect node publishes: the display record (read whole through the
// node's sequence counter), the dirty flag (polled once per frame and cleared atomically), the
// prepared flag and the live mid/side state. Without a node it does nothing.
class QXVOrbitoneDisplay : public QXVComponent
{
public:
    class Backplate : public QXVComponent
    {
    public:
        Backplate (QXVProcessorInterface* processorInterface, QXVOrbitoneDisplay& owner);

        void paint (juce::Graphics& g) override;

    private:
        void _paintText (juce::Graphics& g);

        QXVOrbitoneDisplay& mOwner;
        const juce::Colour* mLineColour;
        const juce::Colour* mTextColour;

        JUCE_DECLARE_NON_COPYABLE (Backplate)
    };

    explicit QXVOrbitoneDisplay (QXVProcessorInterface* processorInterface);
    ~QXVOrbitoneDisplay() override;

    // The view's binding; before it the display neither polls nor draws.
    void setNode (int nodeId, QXVOrbitoneNode* node) noexcept;

    void resized() override;
    void onVBlankCallback() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    // Draws one channel's main line and its echoes in one band; returns the echoes drawn.
    int _renderChannel (juce::Graphics& g, juce::Rectangle<float>& band, juce::Colour colour, float ownShift, float otherShift,
                        float intensity);

    const QXVOrbitoneNode::ShiftDisplayRecord& getRecord() const noexcept { return mRecord; }
    juce::Rectangle<int> getChannelArea() const noexcept { return mChannelArea; }
    float getEchoIntensity() const noexcept { return mEchoIntensity; }
    bool getLastMidSide() const noexcept { return mLastMidSide; }
    Backplate& getBackplate() noexcept { return *mBackplate; }
    // The echoes each band showed at the last paint.
    std::array<int, 2> getLastEchoCounts() const noexcept { return mLastEchoCounts; }
    // The x coordinate of a frequency in the channel area.
    float xOfFrequency (float hz) const noexcept;

private:
    bool _isNodePrepared() const noexcept { return mNode != nullptr && mNode->isPrepared(); }

    int mNodeId = -1;
    std::unique_ptr<Backplate> mBackplate;
    juce::NormalisableRange<double> mTextRange { 0.0, 1.0 };
    QXVOrbitoneNode* mNode = nullptr;
    juce::Rectangle<int> mChannelArea;
    QXVOrbitoneNode::ShiftDisplayRecord mRecord;
    float mLastFeedback = -1.0f;
    float mEchoIntensity = 0.0f;
    bool mLastMidSide = false;
    bool mWasPrepared = false;
    std::array<int, 2> mLastEchoCounts { { 0, 0 } };

    JUCE_DECLARE_NON_COPYABLE (QXVOrbitoneDisplay)
};
