#include "QXVEffectPanelBase.h"

#include "ui/text/QXVSharedEffectTooltips.h"
#include "ui/toolkit/QXVNewShadows.h"

#include <BinaryData.h>

namespace
{
// The shadow preset of the strip's two round buttons.
constexpr QXVNewShadows::QXVNewShadowsMode roundButtonShadow = 18;
} // namespace

std::unique_ptr<QXVKnobContainer> QXVEffectPanelBase::makeKnob (QXVProcessorInterface* processorInterface, QXVParameterKnobStyle style,
                                                                const juce::String& tooltip)
{
    auto knob = std::make_unique<QXVKnobContainer> (processorInterface);
    knob->setKnobStyle (style);
    knob->mKnob.setTooltip (tooltip);
    return knob;
}

QXVEffectPanelBase::QXVEffectPanelBase (QXVProcessorInterface* processorInterface,
                                        QXVEffectPanelType panelType,
                                        QXVFXGlobalOptionsConfig optionsConfig,
                                        const void* backplateImageData,
                                        std::size_t backplateImageSize) :
    QXVComponent (processorInterface),
    mPanelType (panelType),
    mOptionsConfig (optionsConfig)
{
    // The backplate first, so it is the lowest child.
    mBackplate = std::make_unique<QXVEffectPanelBackplate> (processorInterface);
    mBackplate->setImageResource (backplateImageData, backplateImageSize);
    addAndMakeVisible (*mBackplate);

    mInputMeter = std::make_unique<QXVEffectPanelMiniMeter> (processorInterface);
    addAndMakeVisible (*mInputMeter);
    mOutputMeter = std::make_unique<QXVEffectPanelMiniMeter> (processorInterface);
    addAndMakeVisible (*mOutputMeter);

    mInputKnob = makeKnob (processorInterface, SliderHorizontalTiny, QXVSharedEffectTooltips::EffectInputGain);
    mOutputKnob = makeKnob (processorInterface, SliderHorizontalTiny, QXVSharedEffectTooltips::EffectOutputGain);
    mDryWetKnob = makeKnob (processorInterface, SliderHorizontalDryWet, QXVSharedEffectTooltips::EffectDryWet);

    mInputSendButton = std::make_unique<QXVButton> (processorInterface);
    mInputSendButton->setButtonStyle (QXVButtonStyle::NeumorphicSVG);
    mInputSendButton->mStyle->icon.setData (BinaryData::Send_Icon_svg, (size_t) BinaryData::Send_Icon_svgSize);
    mInputSendButton->setTooltip (QXVSharedEffectTooltips::EffectInputSend);
    if (mInputSendButton->mStyle->shadow != nullptr)
        mInputSendButton->mStyle->shadow->setShadowMode (roundButtonShadow);
    addAndMakeVisible (*mInputSendButton);

    mLimiterButton = std::make_unique<QXVThreeStateButton> (processorInterface);
    mLimiterButton->mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);
    mLimiterButton->setTooltip (QXVSharedEffectTooltips::SoftClipLimiterButton);
    mLimiterButton->getShadow()->setShadowMode (roundButtonShadow);
    addAndMakeVisible (*mLimiterButton);
}

QXVEffectPanelBase::~QXVEffectPanelBase() = default;

void QXVEffectPanelBase::verifyEnablementStates()
{
    for (auto* child : getChildren())
        child->setEnabled (! mIsDisabled);
    mBackplate->setEnabled (true);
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
    const int w = getWidth();
    const int h = getHeight();

    juce::Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, cornerSize);
    mShadow->setCustomPath (outline);

    mBackplate->setBounds (0, 0, w, h);
    if (mPresetBar != nullptr)
        mPresetBar->setBounds (0, 1, w, 26);

    // The strip follows the backplate's artwork: the two icon buttons have their captions at their
    // right, so the meters sit in the dry/wet well's upper corners and the output slider lies in a
    // shortened well with its (normally empty) left end over the output meter. The limiter thereby
    // stays clear of the resize corner, which covers the strip's right end at small scales.
    mInputKnob->setBounds (9, 405, 130, 22);
    mDryWetKnob->setCentrePosition (w / 2, 406 + mDryWetKnob->getHeight() / 2);
    mOutputKnob->setBounds (534, 405, 130, 22);
    mInputMeter->setBounds (190, 406, 25, 20);
    mOutputMeter->setBounds (532, 406, 25, 20);
    mInputSendButton->setBounds (148, 405, 20, 20);
    mLimiterButton->setBounds (673, 405, 20, 20);
}
