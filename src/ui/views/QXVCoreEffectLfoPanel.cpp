/*
 * Lays out an effect's modulation LFO controls: a morphing LFO display, a depth knob, four small
 * knobs with sync, snap and stereo-random buttons, and a bypass power button. The constructor
 * builds every child and subscribes to the preset and sub-preset load messages; resized places the
 * children at fixed offsets, mirroring a left and a right column about the panel's width.
 * verifyEnablementState runs after a bypass click and after each preset load, disabling every
 * child but the bypass button while isBypassed reports true, and paintOverChildren then darkens
 * the veil area.
 */
#include "QXVCoreEffectLfoPanel.h"

#include "QXVEffectPanelBase.h"
#include "frame/QXVMessage.h"
#include "ui/text/QXVMorphingLFOTooltips.h"
#include "ui/text/QXVSharedEffectTooltips.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <BinaryData.h>

using namespace QXVInterfaceDefines;

namespace
{
const juce::String presetLoadFinished { "PRESET_LOAD_FINISHED" };
const juce::String subPresetLoadFinished { "SUB_PRESET_LOAD_FINISHED" };

// A null icon leaves the style's icon as it is; iconSize is the length of the embedded SVG data.
std::unique_ptr<QXVButton> makeButton (QXVProcessorInterface* processorInterface, QXVButtonStyle style, const void* icon,
                                       int iconSize, const juce::String& text, const juce::String& tooltip)
{
    auto button = std::make_unique<QXVButton> (processorInterface);
    button->setButtonStyle (style);
    if (icon != nullptr)
        button->mStyle->icon.setData (icon, (size_t) iconSize);
    button->setButtonText (text);
    button->setTooltip (tooltip);
    return button;
}
} // namespace

QXVCoreEffectLfoPanel::QXVCoreEffectLfoPanel (QXVProcessorInterface* processorInterface) : QXVComponent (processorInterface)
{
    mLfoDisplay = std::make_unique<QXVEffectMorphingLFODisplay> (processorInterface);
    addAndMakeVisible (*mLfoDisplay);

    mDepthKnob = QXVEffectPanelBase::makeKnob (processorInterface, Gear, QXVSharedEffectTooltips::getModDepthTooltip ("the effect"));
    mRateKnob = QXVEffectPanelBase::makeKnob (processorInterface, DarkSteelMini, QXVMorphingLFOTooltips::Rate);
    mShapeKnob = QXVEffectPanelBase::makeKnob (processorInterface, DarkSteelMini, QXVMorphingLFOTooltips::Shape);
    mRandomizeKnob = QXVEffectPanelBase::makeKnob (processorInterface, DarkSteelMini, QXVMorphingLFOTooltips::Randomize);
    mStereoOffsetKnob = QXVEffectPanelBase::makeKnob (processorInterface, DarkSteelMini, QXVSharedEffectTooltips::ModStereoOffset);
    for (auto* knob : { mDepthKnob.get(), mRateKnob.get(), mShapeKnob.get(), mRandomizeKnob.get(), mStereoOffsetKnob.get() })
        addAndMakeVisible (*knob);

    mBypassButton = makeButton (processorInterface, QXVButtonStyle::FlatSVG, BinaryData::FX_Power_Button_svg,
                                BinaryData::FX_Power_Button_svgSize, {}, QXVSharedEffectTooltips::ModBypass);
    // Bypassed (on), the icon lies a quarter turn over and greys out.
    mBypassButton->setOnRotation (juce::MathConstants<float>::halfPi);
    // Off is the active state in violet and on is the bypassed state in grey, matching the
    // rotation above.
    auto& colours = mBypassButton->mStyle->colours;
    colours.offColour = Colors::PURPS_200;
    colours.offHoverColour = Colors::PURPS_100;
    colours.onColour = Colors::MONO_400;
    colours.onHoverColour = Colors::getLighterShade (Colors::MONO_400);
    // A click re-applies the children's enabled state and repaints the veil.
    mBypassButton->onClick = [this] { verifyEnablementState(); };
    addAndMakeVisible (*mBypassButton);

    mRateSyncButton = makeButton (processorInterface, QXVButtonStyle::NeumorphicText, nullptr, 0, "Sync", QXVMorphingLFOTooltips::RateSync);
    addAndMakeVisible (*mRateSyncButton);
    mShapeSnapButton = makeButton (processorInterface, QXVButtonStyle::NeumorphicText, nullptr, 0, "Snap", QXVMorphingLFOTooltips::Snap);
    addAndMakeVisible (*mShapeSnapButton);
    mStereoRandomButton = makeButton (processorInterface, QXVButtonStyle::NeumorphicSVG, BinaryData::Broken_Link_Icon_24x24_svg,
                                      BinaryData::Broken_Link_Icon_24x24_svgSize, {}, QXVSharedEffectTooltips::ModStereoRandom);
    addAndMakeVisible (*mStereoRandomButton);

    listenToMessage (presetLoadFinished);
    listenToMessage (subPresetLoadFinished);
}

QXVCoreEffectLfoPanel::~QXVCoreEffectLfoPanel() = default;

void QXVCoreEffectLfoPanel::resized()
{
    const int w = getWidth();
    const int half = w / 2;

    mBypassButton->setBounds (1, 0, 24, 24);
    mLfoDisplay->setBounds (9, 32, 159, 57);

    // Example: in a panel 176 wide, half is 88, so the depth knob's centre sits at x 88.
    mDepthKnob->setTopLeftPosition (half - mDepthKnob->getWidth() / 2, 88);
    mRateKnob->setTopLeftPosition (4, 198);
    // The right-column knobs sit 4 pixels from the right edge, mirroring the 4-pixel left inset of
    // rate and randomize.
    mShapeKnob->setTopLeftPosition (w - mShapeKnob->getWidth() - 4, 198);
    mRandomizeKnob->setTopLeftPosition (4, 279);
    mStereoOffsetKnob->setTopLeftPosition (w - mStereoOffsetKnob->getWidth() - 4, 279);

    // Each 60-pixel button is centred on its knob's horizontal centre, 181 down, just above the
    // knob row at 198.
    mRateSyncButton->setBounds (mRateKnob->getX() + mRateKnob->getWidth() / 2 - 30, 181, 60, 18);
    mShapeSnapButton->setBounds (mShapeKnob->getX() + mShapeKnob->getWidth() / 2 - 30, 181, 60, 18);
    // 24 wide and starting 12 left of the middle, so it is centred between the lower knobs.
    mStereoRandomButton->setBounds (half - 12, 263, 24, 24);
}

void QXVCoreEffectLfoPanel::verifyEnablementState()
{
    const bool bypassed = isBypassed();
    // Every child is switched, the display included; the bypass button is then re-enabled so the
    // panel can still be brought back.
    for (auto* child : getChildren())
        child->setEnabled (! bypassed);
    mBypassButton->setEnabled (true);
    repaint();
}

juce::Path QXVCoreEffectLfoPanel::getVeilPath()
{
    juce::Path veil;
    // Only the two bottom corners are rounded.
    veil.addRoundedRectangle (veilArea.getX(), veilArea.getY(), veilArea.getWidth(), veilArea.getHeight(), veilCornerSize,
                              veilCornerSize, false, false, true, true);
    return veil;
}

void QXVCoreEffectLfoPanel::paintOverChildren (juce::Graphics& g)
{
    // Nothing is drawn when no part of the panel is being repainted.
    if (! isBypassed() || g.getClipBounds().isEmpty())
        return;
    g.setColour (Colors::MONO_900.withAlpha (veilAlpha));
    g.fillPath (getVeilPath());
}

void QXVCoreEffectLfoPanel::messageReceived (const QXVMessage* message)
{
    // A loaded preset can change the bypass state without a click, so the enabled state and veil
    // are re-read.
    if (message->identifier == presetLoadFinished || message->identifier == subPresetLoadFinished)
        verifyEnablementState();
}
