#pragma once

#include "QXVEffectPanelBackplate.h"
#include "QXVEffectPanelMiniMeter.h"
#include "QXVEffectPanelType.h"
#include "ui/controls/QXVKnobContainer.h"
#include "ui/controls/QXVThreeStateButton.h"
#include "ui/toolkit/QXVButton.h"
#include "ui/toolkit/QXVComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

// The frame every effect panel is built on: a full-size backplate with rounded corners, the bottom
// strip (input, dry/wet and output knobs, the input-send button, the output-limiter button and a
// mini meter beside each gain knob) and the slot for the top bar. It holds the node id the panel
// works on, the top bar's layout and the options the top bar's settings menu needs, and declares
// the operations every concrete panel implements.
//
// The three strip knobs are built here but not added: the concrete panel makes them visible
// children when it binds them, so they lie above everything else.
class QXVEffectPanelBase : public QXVComponent
{
public:
    QXVEffectPanelBase (QXVProcessorInterface* processorInterface,
                        QXVEffectPanelType panelType,
                        QXVFXGlobalOptionsConfig optionsConfig,
                        const void* backplateImageData,
                        std::size_t backplateImageSize);
    ~QXVEffectPanelBase() override;

    virtual void resetNode() = 0;
    // Binds the panel's controls to the node whose id was set with setNodeId.
    virtual void connectToNode() = 0;
    // The folder name of this effect's sub-presets.
    virtual juce::String getSubPresetGroupName() = 0;
    // Enables every direct child exactly when the panel is not disabled; the backplate stays
    // enabled whatever the flag. Overrides run this first.
    virtual void verifyEnablementStates();

    QXVEffectPanelType getPanelType() const noexcept { return mPanelType; }
    QXVFXGlobalOptionsConfig getOptionsConfig() const noexcept { return mOptionsConfig; }

    int getNodeId() const noexcept { return mNodeId; }
    void setNodeId (int nodeId) noexcept { mNodeId = nodeId; }

    bool isPanelDisabled() const noexcept { return mIsDisabled; }
    void setPanelDisabled (bool shouldBeDisabled) noexcept { mIsDisabled = shouldBeDisabled; }

    // The top bar: installed by the editor before the panel is first laid out, owned from then
    // on and made a visible child.
    void setPresetBar (std::unique_ptr<juce::Component> presetBar);
    juce::Component* getPresetBar() const noexcept { return mPresetBar.get(); }

    // The strip's parts, for the owner that binds the meters and for inspection.
    QXVEffectPanelMiniMeter& getInputMeter() const noexcept { return *mInputMeter; }
    QXVEffectPanelMiniMeter& getOutputMeter() const noexcept { return *mOutputMeter; }
    QXVKnobContainer& getInputKnob() const noexcept { return *mInputKnob; }
    QXVKnobContainer& getOutputKnob() const noexcept { return *mOutputKnob; }
    QXVKnobContainer& getDryWetKnob() const noexcept { return *mDryWetKnob; }
    QXVButton& getInputSendButton() const noexcept { return *mInputSendButton; }
    QXVThreeStateButton& getLimiterButton() const noexcept { return *mLimiterButton; }
    QXVEffectPanelBackplate& getBackplate() const noexcept { return *mBackplate; }

    void resized() override;

    // A knob container of a style, its tooltip on the knob itself; the panels' knobs are built so.
    static std::unique_ptr<QXVKnobContainer> makeKnob (QXVProcessorInterface* processorInterface, QXVParameterKnobStyle style,
                                                       const juce::String& tooltip);

    static constexpr float cornerSize = 8.0f;

protected:
    // Declared in the order they are destroyed backwards: the dry/wet knob goes first, the
    // input-send button last.
    bool mIsDisabled = false;
    std::unique_ptr<QXVButton> mInputSendButton;
    std::unique_ptr<QXVThreeStateButton> mLimiterButton;
    std::unique_ptr<juce::Component> mPresetBar;
    std::unique_ptr<QXVEffectPanelBackplate> mBackplate;
    std::unique_ptr<QXVEffectPanelMiniMeter> mInputMeter;
    std::unique_ptr<QXVEffectPanelMiniMeter> mOutputMeter;
    std::unique_ptr<QXVKnobContainer> mInputKnob;
    std::unique_ptr<QXVKnobContainer> mOutputKnob;
    std::unique_ptr<QXVKnobContainer> mDryWetKnob;
    QXVEffectPanelType mPanelType;
    int mNodeId = -1;
    QXVFXGlobalOptionsConfig mOptionsConfig;

private:
    JUCE_DECLARE_NON_COPYABLE (QXVEffectPanelBase)
};
