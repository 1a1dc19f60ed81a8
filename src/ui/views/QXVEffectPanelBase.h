#pragma once

#include "QXVEffectPanelType.h"
#include "ui/toolkit/QXVComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

// The frame every effect panel is built on: it holds the node id the panel works on, the top
// bar's layout and the options the top bar's settings menu needs, owns the top bar once the
// editor installs it, and declares the operations every concrete panel implements.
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
    // Enables every direct child exactly when the panel is not disabled. Overrides run this first.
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

    void resized() override;

protected:
    bool mIsDisabled = false;
    std::unique_ptr<juce::Component> mPresetBar;
    QXVEffectPanelType mPanelType;
    int mNodeId = -1;
    QXVFXGlobalOptionsConfig mOptionsConfig;

    const void* mBackplateImageData;
    std::size_t mBackplateImageSize;

private:
    JUCE_DECLARE_NON_COPYABLE (QXVEffectPanelBase)
};
