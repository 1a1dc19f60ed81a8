#pragma once

#include "QXVCoreEffectLfoPanel.h"
#include "QXVEffectPanelBase.h"
#include "ui/controls/QXVBlendLines.h"

#include <memory>

class QXVButton;
class QXVDropdown;
class QXVKnobContainer;
class QXVOrbitoneDisplay;
class QXVOrbitoneFilterDisplay;
class QXVValueReadoutSlider;

// The effect's own panel: the shift display, the shift, FM, stereo and feedback sections with the
// feedback-filter display, on the effect panel frame. Every control is bound by connectToNode to
// one of the effect node's parameters or to one of its user properties; afterwards the view only
// keeps the button texts and the FM knob pair in line with the node's properties. Laid out at
// the editor's base size (746 x 431); the editor scales it. Message thread only.
class QXVOrbitoneView : public QXVEffectPanelBase
{
public:
    // A short line from below the FM amount knob towards the frequency knob that glows with the
    // FM amount, modulation included.
    class FMAmountLine : public QXVBlendLines
    {
    public:
        explicit FMAmountLine (QXVProcessorInterface* processorInterface);

        void paint (juce::Graphics& g) override;
        void resized() override;

        // The colour the line is stroked in for a normalised FM amount.
        static juce::Colour colourForAmount (float amount);

        juce::Path mLinePath;

        JUCE_DECLARE_NON_COPYABLE (FMAmountLine)
    };

    QXVOrbitoneView (QXVProcessorInterface* processorInterface, QXVEffectPanelType panelType);
    ~QXVOrbitoneView() override;

    void resetNode() override {}
    void connectToNode() override;
    juce::String getSubPresetGroupName() override { return "Orbitone"; }
    void verifyEnablementStates() override;

    void messageReceived (const QXVMessage* message) override;
    void resized() override;
    void paintOverChildren (juce::Graphics&) override {}

    std::unique_ptr<QXVOrbitoneDisplay> mShiftDisplay;
    std::unique_ptr<QXVCoreEffectLfoPanel> mLfoPanel;
    std::unique_ptr<FMAmountLine> mFMAmountLine;
    std::unique_ptr<QXVKnobContainer> mFrequencyKnob;
    std::unique_ptr<QXVKnobContainer> mSpreadKnob;
    std::unique_ptr<QXVKnobContainer> mFMAmountKnob;
    std::unique_ptr<QXVKnobContainer> mFMRatioKnob;
    std::unique_ptr<QXVKnobContainer> mFMFilterKnob;
    std::unique_ptr<QXVValueReadoutSlider> mStereoReadout;
    std::unique_ptr<QXVButton> mStereoModeButton;
    std::unique_ptr<QXVButton> mSoftSyncButton;
    std::unique_ptr<QXVButton> mInvertLeftButton;
    std::unique_ptr<QXVButton> mInvertRightButton;
    std::unique_ptr<QXVDropdown> mFMSourceDropdown;
    std::unique_ptr<QXVDropdown> mShiftModeDropdown;
    std::unique_ptr<QXVDropdown> mFrequencyMappingDropdown;
    std::unique_ptr<QXVOrbitoneFilterDisplay> mFilterDisplay;
    std::unique_ptr<QXVKnobContainer> mFeedbackKnob;
    std::unique_ptr<QXVKnobContainer> mDelayTimeKnob;
    std::unique_ptr<QXVValueReadoutSlider> mFilterFrequencyReadout;
    std::unique_ptr<QXVValueReadoutSlider> mFilterWidthReadout;
    std::unique_ptr<QXVButton> mDelaySyncButton;
    std::unique_ptr<QXVButton> mCrossFeedbackButton;

private:
    // Sets the text and repaints only when it differs.
    static void _setButtonText (QXVButton& button, const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE (QXVOrbitoneView)
};
