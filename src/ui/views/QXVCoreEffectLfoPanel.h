#pragma once

#include "QXVEffectMorphingLFODisplay.h"
#include "ui/controls/QXVKnobContainer.h"
#include "ui/toolkit/QXVButton.h"
#include "ui/toolkit/QXVComponent.h"

#include <memory>

// The group of LFO controls at the left of the effect view: the LFO display, the depth, rate,
// shape, randomize and stereo-offset knobs, the power (bypass) button, the rate-sync and
// shape-snap buttons and the stereo-randomize link. While the LFO is bypassed everything but the
// power button is disabled, the power icon turns a quarter turn and a dark veil lies over the
// panel. The effect view binds the controls; the panel keeps its enablement in step with the
// bypass button after clicks and preset loads.
class QXVCoreEffectLfoPanel : public QXVComponent
{
public:
    explicit QXVCoreEffectLfoPanel (QXVProcessorInterface* processorInterface);
    ~QXVCoreEffectLfoPanel() override;

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void messageReceived (const QXVMessage* message) override;

    // Enables every child exactly when the LFO is not bypassed, the power button always.
    void verifyEnablementState();

    bool isBypassed() const { return mBypassButton->getToggleState(); }

    // The veil's outline, in local coordinates: square at the top, rounded at the bottom.
    static juce::Path getVeilPath();
    static inline const juce::Rectangle<float> veilArea { 1.0f, 24.0f, 176.0f, 332.0f };
    static constexpr float veilCornerSize = 7.0f;
    static constexpr juce::uint8 veilAlpha = 0x40;

    // Bound by the effect view.
    std::unique_ptr<QXVEffectMorphingLFODisplay> mLfoDisplay;
    std::unique_ptr<QXVKnobContainer> mDepthKnob;
    std::unique_ptr<QXVKnobContainer> mRateKnob;
    std::unique_ptr<QXVKnobContainer> mShapeKnob;
    std::unique_ptr<QXVKnobContainer> mRandomizeKnob;
    std::unique_ptr<QXVKnobContainer> mStereoOffsetKnob;
    std::unique_ptr<QXVButton> mBypassButton;
    std::unique_ptr<QXVButton> mRateSyncButton;
    std::unique_ptr<QXVButton> mShapeSnapButton;
    std::unique_ptr<QXVButton> mStereoRandomButton;

private:
    JUCE_DECLARE_NON_COPYABLE (QXVCoreEffectLfoPanel)
};
