/*
 * Builds the Orbitone effect panel and ties its controls to one effect node. The constructor
 * creates and styles every child and adds them in an order that sets their stacking. It also sets
 * tooltips and subscribes to preset-load messages. connectToNode must run before the controls do
 * anything: it finds the node for mNodeId, builds a table from each slot to its parameter index,
 * and binds every knob, readout, button and dropdown. Each binds either to a parameter or to a
 * node property. verifyEnablementStates keeps button texts and the FM knob swap in step with the
 * bound state. It runs at the end of binding, on the relevant clicks and dropdown changes, and
 * after each preset load. resized places children at fixed coordinates on the backplate image.
 */
#include "QXVOrbitoneView.h"

#include "BinaryData.h"
#include "QXVOrbitoneDisplay.h"
#include "QXVOrbitoneFilterDisplay.h"
#include "engine/QXVOrbitoneNode.h"
#include "graph/QXVOrbitoneNodeDefines.h"
#include "frame/QXVMessage.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVNodeHandler_Parameters.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManagerInterface.h"
#include "ui/controls/QXVKnobContainer.h"
#include "ui/controls/QXVValueReadoutSlider.h"
#include "ui/text/QXVOrbitoneTooltips.h"
#include "ui/text/QXVSharedEffectTooltips.h"
#include "ui/controls/QXVThreeStateButton.h"
#include "ui/toolkit/QXVButton.h"
#include "ui/toolkit/QXVDD_DarkPrimary.h"
#include "ui/toolkit/QXVDD_FlatText.h"
#include "ui/toolkit/QXVDD_FlatTextCentered.h"
#include "ui/toolkit/QXVDropdown.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <vector>

using namespace QXVInterfaceDefines;
namespace Slot = QXVOrbitoneNodeDefines;
namespace Info = QXVOrbitoneNodeInfo;

namespace
{
// Justification 36: centred horizontally and vertically.
const juce::Justification centredText (juce::Justification::centred);

// Setting the on and off colours to the same value means the toggle state never changes the
// button's colour; only hovering does.
void setIdleAndHoverColours (QXVButton& button, juce::Colour idle, juce::Colour hover)
{
    auto& colours = button.mStyle->colours;
    colours.offColour = idle;
    colours.onColour = idle;
    colours.offHoverColour = hover;
    colours.onHoverColour = hover;
}

// Appends the items; an empty name stands for a separator.
void addItems (QXVDropdown& dropdown, std::initializer_list<const char*> names)
{
    // IDs start at 1 and advance only for real items, so separators take none. For example, {
    // "Fast", "Tuned", "", "Slow", "Synced" } gives the IDs 1, 2, 3, 4.
    int id = 1;
    for (const auto* name : names)
    {
        if (juce::String (name).isEmpty())
            dropdown.mComboBox->addSeparator();
        else
            dropdown.mComboBox->addItem (name, id++);
    }
}

// The shift-style and FM-source dropdowns share this style. The centred small font has no
// separators, caret or shadow.
void makeFlatStyle (QXVDropdownStyleBase& style)
{
    style.mFont = Fonts::INTERTEXT_SM;
    style.mJustification = centredText;
    style.mShowSeparators = false;
    style.mShowCaret = false;
    style.mShowShadow = false;
}
} // namespace

//==============================================================================
QXVOrbitoneView::FMAmountLine::FMAmountLine (QXVProcessorInterface* processorInterface) : QXVBlendLines (processorInterface)
{
    // The line is drawn over other controls, so it ignores the mouse and clicks reach the
    // components beneath it.
    setInterceptsMouseClicks (false, false);
}

void QXVOrbitoneView::FMAmountLine::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The path is inset by one pixel so that the 1-pixel stroke stays inside the bounds. The jmax
    // keeps the coordinates valid when the component is smaller than 2 pixels. For example, at 64
    // × 13 the path runs from (1, 12) to (63, 12) and then up to (63, 1).
    const float bottom = juce::jmax (h - 2.0f, 0.0f) + 1.0f;
    const float right = juce::jmax (w - 2.0f, 0.0f) + 1.0f;

    juce::Path corner;
    corner.startNewSubPath (1.0f, bottom);
    corner.lineTo (right, bottom);
    corner.lineTo (right, 1.0f);
    // The two segments form an L shape, with its corner rounded to a 5-pixel radius.
    mLinePath = corner.createPathWithRoundedCorners (5.0f);
}

juce::Colour QXVOrbitoneView::FMAmountLine::colourForAmount (float amount)
{
    // At amount 0 the colour is MONO_600, and at amount 1 it is PURPS_200. At 0.5 it is a quarter
    // of the way to PURPS_100 and then half of the way to PURPS_200.
    return Colors::MONO_600.interpolatedWith (Colors::PURPS_100, 0.5f * amount).interpolatedWith (Colors::PURPS_200, amount);
}

void QXVOrbitoneView::FMAmountLine::paint (juce::Graphics& g)
{
    // This skips work when nothing is being redrawn, or before resized has built the path.
    if (g.getClipBounds().isEmpty() || mLinePath.isEmpty())
        return;
    // The live value is clamped, so a value outside 0..1 still maps to one of the end colours.
    g.setColour (colourForAmount (juce::jlimit (0.0f, 1.0f, mLastLiveValue)));
    g.strokePath (mLinePath, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
QXVOrbitoneView::QXVOrbitoneView (QXVProcessorInterface* processorInterface, QXVEffectPanelType panelType)
    : QXVEffectPanelBase (processorInterface, panelType, QXVFXGlobalOptionsConfig { true, true }, BinaryData::Orbitone_Backplate_png,
                          (std::size_t) BinaryData::Orbitone_Backplate_pngSize)
{
    setName ("QXVOrbitoneView");

    // Children stack in the order they are added. The shift display comes first, so controls added
    // later can sit over it.
    mShiftDisplay = std::make_unique<QXVOrbitoneDisplay> (processorInterface);
    addAndMakeVisible (*mShiftDisplay);

    mLfoPanel = std::make_unique<QXVCoreEffectLfoPanel> (processorInterface);
    addAndMakeVisible (*mLfoPanel);
    // Here the LFO moves the shift frequency.
    mLfoPanel->mDepthKnob->mKnob.setTooltip (QXVSharedEffectTooltips::getModDepthTooltip ("Frequency control"));

    mFilterDisplay = std::make_unique<QXVOrbitoneFilterDisplay> (processorInterface);
    addAndMakeVisible (*mFilterDisplay);

    // Shift style: flat centred text, no arrows; the switch fades the output so it does not click.
    mShiftModeDropdown = std::make_unique<QXVDropdown> (processorInterface);
    {
        auto style = std::make_unique<QXVDD_FlatText>();
        makeFlatStyle (*style);
        style->mShowArrows = false;
        mShiftModeDropdown->mDropdownStyle = std::move (style);
        mShiftModeDropdown->mComboBox->mUpperCaseText = true;
        mShiftModeDropdown->updateFromDropdownStyle();
        addItems (*mShiftModeDropdown, { "Freq Shift", "Ring Mod", "Amp Mod" });
        // The shift style, like the stereo mode, invert, and FM source controls, fades the output
        // on change.
        mShiftModeDropdown->mComboBox->mFadeOnPropertyChange = true;
    }
    addAndMakeVisible (*mShiftModeDropdown);

    mStereoModeButton = std::make_unique<QXVButton> (processorInterface);
    mStereoModeButton->setButtonStyle (QXVButtonStyle::TextOne);
    mStereoModeButton->mStyle->font = Fonts::INTERTEXT_SM;
    {
        // Only the text tells the state.
        auto& colours = mStereoModeButton->mStyle->colours;
        colours.onColour = colours.offColour;
        colours.onHoverColour = colours.offHoverColour;
    }
    mStereoModeButton->mFadeOnPropertyChange = true;
    // The click re-runs the enablement pass, which rewrites the label to "Mid-Side" or "Stereo".
    mStereoModeButton->onClick = [this] { verifyEnablementStates(); };
    addAndMakeVisible (*mStereoModeButton);

    // Both invert buttons are built the same way. The loop writes through pointers to the two
    // members.
    for (auto* invert : { &mInvertLeftButton, &mInvertRightButton })
    {
        *invert = std::make_unique<QXVButton> (processorInterface);
        auto& button = **invert;
        button.setButtonStyle (QXVButtonStyle::FlatDualSVG);
        setIdleAndHoverColours (button, Colors::MONO_100, Colors::MONO_300);
        // FlatDualSVG gets two icons, the default one and the toggled one.
        button.mStyle->icon.setData (BinaryData::orbitone_invert_default_svg, BinaryData::orbitone_invert_default_svgSize);
        button.mStyle->secondIcon.setData (BinaryData::orbitone_invert_toggled_svg, BinaryData::orbitone_invert_toggled_svgSize);
        button.mFadeOnPropertyChange = true;
        addAndMakeVisible (button);
    }

    mFrequencyMappingDropdown = std::make_unique<QXVDropdown> (processorInterface);
    {
        auto style = std::make_unique<QXVDD_DarkPrimary>();
        style->mTextInset = 15;
        style->mJustification = centredText;
        style->mShowCaret = false;
        mFrequencyMappingDropdown->mDropdownStyle = std::move (style);
        mFrequencyMappingDropdown->updateFromDropdownStyle();
        // The empty name adds a separator, so the four modes get IDs 1 to 4.
        addItems (*mFrequencyMappingDropdown, { "Fast", "Tuned", "", "Slow", "Synced" });
        // Called after the write: the combo box's listener (the binding) runs before onChange.
        mFrequencyMappingDropdown->mComboBox->onChange = [this] { verifyEnablementStates(); };
    }
    addAndMakeVisible (*mFrequencyMappingDropdown);

    // Each knob is created, styled and added in one step. Calling order therefore also sets the
    // knobs' stacking.
    const auto makeKnob = [this, processorInterface] (std::unique_ptr<QXVKnobContainer>& knob, QXVParameterKnobStyle style)
    {
        knob = std::make_unique<QXVKnobContainer> (processorInterface);
        knob->setKnobStyle (style);
        addAndMakeVisible (*knob);
    };

    makeKnob (mFrequencyKnob, MacroSmall);
    makeKnob (mSpreadKnob, DarkSteelMini);

    mStereoReadout = std::make_unique<QXVValueReadoutSlider> (processorInterface);
    addAndMakeVisible (*mStereoReadout);

    mSoftSyncButton = std::make_unique<QXVButton> (processorInterface);
    mSoftSyncButton->setButtonStyle (QXVButtonStyle::TextOne);
    mSoftSyncButton->mStyle->font = Fonts::INTERTEXT_SM;
    // "Off" is only the starting text. verifyEnablementStates replaces it from the toggle state
    // once the node is bound.
    mSoftSyncButton->setButtonText ("Off");
    setIdleAndHoverColours (*mSoftSyncButton, Colors::MONO_100, Colors::MONO_300);
    mSoftSyncButton->onClick = [this] { verifyEnablementStates(); };
    addAndMakeVisible (*mSoftSyncButton);

    makeKnob (mFMAmountKnob, LightSteelMini);
    makeKnob (mFMRatioKnob, LightSteelMini);
    makeKnob (mFMFilterKnob, LightSteelMini);

    mFMSourceDropdown = std::make_unique<QXVDropdown> (processorInterface);
    {
        auto style = std::make_unique<QXVDD_FlatTextCentered>();
        makeFlatStyle (*style);
        style->mInset = 8;
        style->mTextInset = 0;
        style->mArrowColours[0] = Colors::PURPS_200;
        style->mArrowColours[1] = Colors::PURPS_100;
        style->mArrowColours[2] = Colors::PURPS_200;
        style->mArrowColours[3] = Colors::PURPS_100;
        style->mLeftArrowSvgData = BinaryData::gs_small_left_arrow_svg;
        style->mLeftArrowSvgSize = BinaryData::gs_small_left_arrow_svgSize;
        style->mRightArrowSvgData = BinaryData::gs_small_right_arrow_svg;
        style->mRightArrowSvgSize = BinaryData::gs_small_right_arrow_svgSize;
        mFMSourceDropdown->mDropdownStyle = std::move (style);
        mFMSourceDropdown->mComboBox->mUpperCaseText = true;
        mFMSourceDropdown->updateFromDropdownStyle();
        // The two separators take no ID, so the seven sources get IDs 1 to 7.
        addItems (*mFMSourceDropdown, { "Sine", "Even", "Dirty", "", "Noise", "", "Input", "Output", "Extern" });
        mFMSourceDropdown->mComboBox->mFadeOnPropertyChange = true;
        // Changing the source can swap the ratio knob for the filter knob, so the enablement pass
        // runs after each change.
        mFMSourceDropdown->mComboBox->onChange = [this] { verifyEnablementStates(); };
    }
    addAndMakeVisible (*mFMSourceDropdown);

    makeKnob (mFeedbackKnob, Gear);

    mCrossFeedbackButton = std::make_unique<QXVButton> (processorInterface);
    mCrossFeedbackButton->setButtonStyle (QXVButtonStyle::NeumorphicSVG);
    mCrossFeedbackButton->mStyle->icon.setData (BinaryData::Phaser_Crossfeed_Icon_svg, BinaryData::Phaser_Crossfeed_Icon_svgSize);
    addAndMakeVisible (*mCrossFeedbackButton);

    mDelaySyncButton = std::make_unique<QXVButton> (processorInterface);
    mDelaySyncButton->setButtonText ("Sync");
    addAndMakeVisible (*mDelaySyncButton);

    makeKnob (mDelayTimeKnob, DarkSteelMini);

    const auto makeNamedReadout = [this, processorInterface] (std::unique_ptr<QXVValueReadoutSlider>& readout, const char* name)
    {
        readout = std::make_unique<QXVValueReadoutSlider> (processorInterface);
        // The two feedback-filter readouts carry their own name text, drawn in MONO_300.
        readout->mLookAndFeel.mName = name;
        readout->mLookAndFeel.mNameColour = Colors::MONO_300;
        readout->mLookAndFeel.mValueFirst = false;
        addAndMakeVisible (*readout);
    };
    makeNamedReadout (mFilterFrequencyReadout, "Freq");
    makeNamedReadout (mFilterWidthReadout, "Width");

    // The FM amount line is added after the knobs, so it draws above them.
    mFMAmountLine = std::make_unique<FMAmountLine> (processorInterface);
    addAndMakeVisible (*mFMAmountLine);

    // Tooltips: a knob's on its inner knob, a readout's on its slider, a dropdown's on its box.
    mShiftModeDropdown->mComboBox->setTooltip (QXVOrbitoneTooltips::ShiftStyle);
    mStereoModeButton->setTooltip (QXVOrbitoneTooltips::StereoMode);
    mInvertLeftButton->setTooltip (QXVOrbitoneTooltips::InvertLeft);
    mInvertRightButton->setTooltip (QXVOrbitoneTooltips::InvertRight);
    mFrequencyMappingDropdown->mComboBox->setTooltip (QXVOrbitoneTooltips::ShiftFrequencyMapping);
    mFrequencyKnob->mKnob.setTooltip (QXVOrbitoneTooltips::ShiftFrequency);
    mSpreadKnob->mKnob.setTooltip (QXVOrbitoneTooltips::FrequencySpread);
    mStereoReadout->mSlider.setTooltip (QXVOrbitoneTooltips::Stereo);
    mSoftSyncButton->setTooltip (QXVOrbitoneTooltips::SoftSync);
    mFMAmountKnob->mKnob.setTooltip (QXVOrbitoneTooltips::FMAmount);
    mFMRatioKnob->mKnob.setTooltip (QXVOrbitoneTooltips::FMRatio);
    mFMFilterKnob->mKnob.setTooltip (QXVOrbitoneTooltips::FMFilter);
    mFMSourceDropdown->mComboBox->setTooltip (QXVOrbitoneTooltips::FMSource);
    mFeedbackKnob->mKnob.setTooltip (QXVOrbitoneTooltips::FeedbackAmount);
    mCrossFeedbackButton->setTooltip (QXVOrbitoneTooltips::CrossFeedback);
    mDelaySyncButton->setTooltip (QXVOrbitoneTooltips::FeedbackTimeSync);
    mDelayTimeKnob->mKnob.setTooltip (QXVOrbitoneTooltips::FeedbackTime);
    mFilterFrequencyReadout->mSlider.setTooltip (QXVOrbitoneTooltips::FeedbackFilterFrequency);
    mFilterWidthReadout->mSlider.setTooltip (QXVOrbitoneTooltips::FeedbackFilterBandwidth);

    // A preset load changes properties without any click. Both messages are therefore handled by
    // re-running the enablement pass.
    listenToMessage ("PRESET_LOAD_FINISHED");
    listenToMessage ("SUB_PRESET_LOAD_FINISHED");
}

// Members go in reverse declaration order: the controls before the displays they sit on.
QXVOrbitoneView::~QXVOrbitoneView() = default;

void QXVOrbitoneView::connectToNode()
{
    auto* processor = mProcessorInterface;
    // The cast gives null when the processor at mNodeId is not an Orbitone node. In that case the
    // early return leaves every control unbound.
    auto* node = dynamic_cast<QXVOrbitoneNode*> (processor->getAudioGraphManagerInterface()->getNodeProcessor (mNodeId));
    jassert (node != nullptr); // only the effect node is ever bound
    if (node == nullptr)
        return;

    // The parameter of each of the node's slots.
    auto& slots = node->getParameterHandler();
    // Slots without a parameter keep -1 in the table.
    std::vector<int> parameterOfSlot ((size_t) slots.getNumSlots(), -1);
    for (int slot = 0; slot < slots.getNumSlots(); ++slot)
        if (auto* parameter = slots.getParameterPointer (slot))
            parameterOfSlot[(size_t) slot] = parameter->getParameterIndex();
    // at() throws for a slot number outside the table instead of reading past it. A slot with no
    // parameter passes -1 on.
    const auto parameterFor = [&parameterOfSlot] (int slot) { return parameterOfSlot.at ((size_t) slot); };
    // Turns on mapping conversion for a parameter found by index. An unknown index is skipped.
    const auto setConversion = [processor] (int parameterIndex)
    {
        if (auto* parameter = processor->getParameterManagerInterface()->getParameterForID (parameterIndex))
            parameter->setMappingConversionActive (true);
    };

    // The shift display only stores the node. Its polling and drawing depend on the node's
    // prepared flag.
    mShiftDisplay->setNode (mNodeId, node);
    // The filter display hands its band-pass display the node's feedback filter and binds the
    // pad to the filter's frequency (X), width (Y) and the feedback amount.
    mFilterDisplay->connectToNode (mNodeId, node);

    // The LFO panel.
    auto& lfo = *mLfoPanel;
    lfo.mLfoDisplay->setNodeId (mNodeId);
    lfo.mDepthKnob->connectToParameter (parameterFor (Slot::ModDepth));
    lfo.mRateKnob->connectToParameter (parameterFor (Slot::ModRate));
    // LFO rate and delay time are the only parameters whose mapping conversion is switched on
    // here.
    setConversion (parameterFor (Slot::ModRate));
    lfo.mShapeKnob->connectToParameter (parameterFor (Slot::ModShape));
    lfo.mRandomizeKnob->connectToParameter (parameterFor (Slot::ModRandomize));
    lfo.mStereoOffsetKnob->connectToParameter (parameterFor (Slot::ModPhaseOffset));
    // Double-click or Alt-click puts the channels back in phase.
    lfo.mStereoOffsetKnob->mKnob.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    lfo.mBypassButton->setNodePropertyID (mNodeId, Info::ModBypassActivePropertyIdentifier);
    lfo.mRateSyncButton->setNodePropertyID (mNodeId, Info::ModRateCurrentMappingPropertyIdentifier);
    lfo.mShapeSnapButton->setNodePropertyID (mNodeId, Info::ModShapeCurrentMappingPropertyIdentifier);
    lfo.mStereoRandomButton->setNodePropertyID (mNodeId, Info::StereoRandomizeActivePropertyIdentifier);
    // The LFO panel's enablement is checked after all of its buttons are bound, so it reads the
    // node's current properties.
    lfo.verifyEnablementState();

    // The view's own controls.
    mFrequencyMappingDropdown->mComboBox->setNodePropertyID (mNodeId, Info::FrequencyCurrentMappingPropertyIdentifier);
    mFrequencyKnob->connectToParameter (parameterFor (Slot::Frequency));
    // The line gets both the parameter and its current live value. Its first paint then shows the
    // right colour before any change arrives.
    mFMAmountLine->mParameter = processor->getParameterManagerInterface()->getParameterForID (parameterFor (Slot::FMAmount));
    mFMAmountLine->mLastLiveValue = processor->getParameterManagerInterface()->getLiveParameterValue (parameterFor (Slot::FMAmount));
    mSpreadKnob->connectToParameter (parameterFor (Slot::FrequencySpread));
    mStereoReadout->connectToParameter (parameterFor (Slot::StereoPhaseOffset));
    mSoftSyncButton->setNodePropertyID (mNodeId, Info::SoftSyncActivePropertyIdentifier);
    mFMAmountKnob->connectToParameter (parameterFor (Slot::FMAmount));
    mFMRatioKnob->connectToParameter (parameterFor (Slot::FMRatio));
    mFMFilterKnob->connectToParameter (parameterFor (Slot::FMFilter));
    mFMSourceDropdown->mComboBox->setNodePropertyID (mNodeId, Info::FMSourcePropertyIdentifier);
    mShiftModeDropdown->mComboBox->setNodePropertyID (mNodeId, Info::ShiftModePropertyIdentifier);
    mStereoModeButton->setNodePropertyID (mNodeId, Info::MidSideActivePropertyIdentifier);
    mInvertLeftButton->setNodePropertyID (mNodeId, Info::LeftInvertActivePropertyIdentifier);
    mInvertRightButton->setNodePropertyID (mNodeId, Info::RightInvertActivePropertyIdentifier);
    mFilterFrequencyReadout->connectToParameter (parameterFor (Slot::FeedbackFilterFrequency));
    mFilterWidthReadout->connectToParameter (parameterFor (Slot::FeedbackFilterBandWidth));
    mFeedbackKnob->connectToParameter (parameterFor (Slot::Feedback));
    mCrossFeedbackButton->setNodePropertyID (mNodeId, Info::CrossFeedbackActivePropertyIdentifier);
    mDelayTimeKnob->connectToParameter (parameterFor (Slot::DelayTime));
    setConversion (parameterFor (Slot::DelayTime));
    mDelaySyncButton->setNodePropertyID (mNodeId, Info::DelayTimeCurrentMappingPropertyIdentifier);

    // The frame's bottom strip; its knobs go above every other child.
    mInputSendButton->setNodePropertyID (mNodeId, Info::InputSendModePropertyIdentifier);
    mLimiterButton->setNodePropertyID (mNodeId, Info::OutputLimiterModePropertyIdentifier);
    // Each knob is bound to its slot and then added again. Re-adding an existing child moves it to
    // the top of the stacking order.
    for (const auto& [knob, slot] : { std::pair { mInputKnob.get(), (int) Slot::InputGain }, std::pair { mDryWetKnob.get(), (int) Slot::DryWet },
                                      std::pair { mOutputKnob.get(), (int) Slot::OutputGain } })
    {
        knob->connectToParameter (parameterFor (slot));
        addAndMakeVisible (*knob);
    }

    // Runs last, so the button texts and the FM knob swap match the properties that were just
    // bound.
    verifyEnablementStates();
}

void QXVOrbitoneView::_setButtonText (QXVButton& button, const juce::String& text)
{
    // Skips the set and the repaint when the text is already correct. The enablement pass runs
    // often and usually changes nothing.
    if (button.getButtonText() == text)
        return;
    button.setButtonText (text);
    button.repaint();
}

void QXVOrbitoneView::verifyEnablementStates()
{
    // The base class's own enablement runs first, and then this view's additions.
    QXVEffectPanelBase::verifyEnablementStates();

    _setButtonText (*mStereoModeButton, mStereoModeButton->getToggleState() ? "Mid-Side" : "Stereo");
    _setButtonText (*mSoftSyncButton, mSoftSyncButton->getToggleState() ? "On" : "Off");

    // Sine, Even and Dirty run at a ratio of the shift; the others are filtered instead.
    const bool oscillatorSource = (int) mFMSourceDropdown->mComboBox->getCurrentPropertyValue() < 3;
    // The ratio and filter knobs share one position, so exactly one of them shows at a time.
    mFMRatioKnob->setVisible (oscillatorSource);
    mFMFilterKnob->setVisible (! oscillatorSource);
}

void QXVOrbitoneView::messageReceived (const QXVMessage* message)
{
    // A null message is ignored; only the two preset-load messages trigger work.
    if (message == nullptr)
        return;
    if (message->identifier == "PRESET_LOAD_FINISHED" || message->identifier == "SUB_PRESET_LOAD_FINISHED")
        verifyEnablementStates();
}

void QXVOrbitoneView::resized()
{
    // Coordinates are fixed pixels that match the backplate image passed to the base class.
    mShiftDisplay->setBounds (196, 36, 457, 158);
    mShiftModeDropdown->setBounds (653, 78, 82, 13);
    mStereoModeButton->setBounds (653, 151, 82, 13);
    mFrequencyKnob->setTopLeftPosition (278, 249);
    mFMAmountLine->setBounds (287, 358, 64, 13);

    const auto frequency = mFrequencyKnob->getBounds();
    // The mapping dropdown sits 26 pixels tall directly above the frequency knob, inset 15 pixels
    // on each side. With the knob at x 278, it starts at x 293. The knob must therefore be placed
    // first.
    mFrequencyMappingDropdown->setBounds (frequency.getX() + 15, frequency.getY() - 26, frequency.getWidth() - 30, 26);

    mSpreadKnob->setTopLeftPosition (420, 312);
    mSoftSyncButton->setBounds (443, 232, 42, 17);
    const auto softSync = mSoftSyncButton->getBounds();
    // The stereo readout reuses the soft-sync button's x, width and height at y 289, which lines
    // the two up in a column.
    mStereoReadout->setBounds (softSync.getX(), 289, softSync.getWidth(), softSync.getHeight());

    mFMRatioKnob->setTopLeftPosition (194, 242);
    // The filter knob takes the ratio knob's spot; verifyEnablementStates decides which of the two
    // is visible.
    mFMFilterKnob->setTopLeftPosition (194, 242);
    mFMAmountKnob->setTopLeftPosition (194, 312);
    // The source dropdown spans the width of the ratio knob, which its knob style has already set.
    mFMSourceDropdown->setBounds (194, 228, mFMRatioKnob->getWidth(), 16);

    // The two invert buttons stack into 78-pixel halves (y 37 to 115 and y 115 to 193) over the
    // shift display's left edge, which spans y 36 to 194.
    mInvertLeftButton->setBounds (196, 37, 17, 78);
    mInvertRightButton->setBounds (196, 115, 17, 78);

    // The filter readouts sit in a row directly under the filter display, splitting its 214-pixel
    // width into 106 and 107 pixels.
    mFilterDisplay->setBounds (521, 204, 214, 68);
    mFilterFrequencyReadout->setBounds (521, 273, 106, 16);
    mFilterWidthReadout->setBounds (628, 273, 107, 16);
    mFeedbackKnob->setTopLeftPosition (524, 290);
    mCrossFeedbackButton->setBounds (616, 295, 22, 22);
    mDelayTimeKnob->setTopLeftPosition (646, 312);
    mDelaySyncButton->setBounds (652, 297, 74, 16);
    mLfoPanel->setBounds (10, 35, 177, 356);

    // The base class's layout runs after the view's own placements.
    QXVEffectPanelBase::resized();
}
