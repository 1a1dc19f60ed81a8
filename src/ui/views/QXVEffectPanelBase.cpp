#include "QXVEffectPanelBase.h"

QXVEffectPanelBase::QXVEffectPanelBase (QXVProcessorInterface* processorInterface,
                                        QXVEffectPanelType panelType,
                                        QXVFXGlobalOptionsConfig optionsConfig,
                                        const void* backplateImageData,
                                        std::size_t backplateImageSize) :
    QXVComponent (processorInterface),
    mPanelType (panelType),
    mOptionsConfig (optionsConfig),
    mBackplateImageData (backplateImageData),
    mBackplateImageSize (backplateImageSize)
{
}

QXVEffectPanelBase::~QXVEffectPanelBase() = default;

void QXVEffectPanelBase::verifyEnablementStates()
{
    for (auto* child : getChildren())
        child->setEnabled (! mIsDisabled);
}

void QXVEffectPanelBase::setPresetBar (std::unique_ptr<juce::Component> presetBar)
{
    if (mPresetBar != nullptr)
        removeChildComponent (mPresetBar.get());

    mPresetBar = std::move (presetBar);

    if (mPresetBar != nullptr)
        addAndMakeVisible (*mPresetBar);
}

void QXVEffectPanelBase::resized()
{
    if (mPresetBar != nullptr)
        mPresetBar->setBounds (0, 1, getWidth(), 26);
}
