// The effect view in the plug-in's window: where every control lies, what each is bound to, and
// the tooltip each shows in the focused window.

#include "EffectViewEditor.h"
#include "support/PointerWarp.h"
#include "ui/controls/QXVKnobContainer.h"
#include "ui/controls/QXVValueReadoutSlider.h"
#include "ui/controls/QXVThreeStateButton.h"
#include "ui/text/QXVMorphingLFOTooltips.h"
#include "ui/text/QXVOrbitoneTooltips.h"
#include "ui/views/QXVEffectPanelMiniMeter.h"
#include "ui/text/QXVSharedEffectTooltips.h"
#include "ui/toolkit/QXVButton.h"
#include "ui/views/QXVOrbitoneDisplay.h"
#include "ui/views/QXVOrbitoneFilterDisplay.h"

#include <map>
#include <set>

using namespace orbitone::test;

namespace
{
using Rect = juce::Rectangle<int>;

// Pre-order walk: each child is added before its own children, and root itself is never added.
void collect (juce::Component& root, std::vector<juce::Component*>& into)
{
    for (auto* child : root.getChildren())
    {
        into.push_back (child);
        collect (*child, into);
    }
}
} // namespace

TEST (EffectViewLayout, EveryControlLiesWhereTheWindowPutsIt)
{
    EffectViewEditor plugin;
    auto& v = plugin.view();
    struct Case
    {
        const char* name;
        juce::Component* control;
        Rect bounds;
    };
    // Bounds are in the editor's coordinates at scale 1. The FM ratio and FM filter knobs expect
    // the same rectangle, so the two overlap in the window.
    const Case cases[] {
        { "shift display", v.mShiftDisplay.get(), { 196, 36, 457, 158 } },
        { "filter display", v.mFilterDisplay.get(), { 521, 204, 214, 68 } },
        { "frequency", v.mFrequencyKnob.get(), { 278, 249, 144, 108 } },
        { "mapping dropdown", v.mFrequencyMappingDropdown.get(), { 293, 223, 114, 26 } },
        { "FM ratio", v.mFMRatioKnob.get(), { 194, 242, 88, 66 } },
        { "FM filter", v.mFMFilterKnob.get(), { 194, 242, 88, 66 } },
        { "FM amount", v.mFMAmountKnob.get(), { 194, 312, 88, 66 } },
        { "FM source", v.mFMSourceDropdown.get(), { 194, 228, 88, 16 } },
        { "FM amount line", v.mFMAmountLine.get(), { 287, 358, 64, 13 } },
        { "spread", v.mSpreadKnob.get(), { 420, 312, 88, 66 } },
        { "soft sync", v.mSoftSyncButton.get(), { 443, 232, 42, 17 } },
        { "stereo readout", v.mStereoReadout.get(), { 443, 289, 42, 17 } },
        { "shift style", v.mShiftModeDropdown.get(), { 653, 78, 82, 13 } },
        { "stereo mode", v.mStereoModeButton.get(), { 653, 151, 82, 13 } },
        { "invert left", v.mInvertLeftButton.get(), { 196, 37, 17, 78 } },
        { "invert right", v.mInvertRightButton.get(), { 196, 115, 17, 78 } },
        { "feedback", v.mFeedbackKnob.get(), { 524, 290, 110, 89 } },
        { "cross feedback", v.mCrossFeedbackButton.get(), { 616, 295, 22, 22 } },
        { "delay time", v.mDelayTimeKnob.get(), { 646, 312, 88, 66 } },
        { "delay sync", v.mDelaySyncButton.get(), { 652, 297, 74, 16 } },
        { "filter frequency readout", v.mFilterFrequencyReadout.get(), { 521, 273, 106, 16 } },
        { "filter width readout", v.mFilterWidthReadout.get(), { 628, 273, 107, 16 } },
        { "preset bar", v.getPresetBar(), { 0, 1, 746, 26 } },
        { "LFO panel", v.mLfoPanel.get(), { 10, 35, 177, 356 } },
        { "input", &v.getInputKnob(), { 9, 405, 130, 22 } },
        { "dry/wet", &v.getDryWetKnob(), { 215, 406, 317, 20 } },
        { "output", &v.getOutputKnob(), { 534, 405, 130, 22 } },
        { "input meter", &v.getInputMeter(), { 190, 406, 25, 20 } },
        { "output meter", &v.getOutputMeter(), { 532, 406, 25, 20 } },
        { "input send", &v.getInputSendButton(), { 148, 405, 20, 20 } },
        { "limiter", &v.getLimiterButton(), { 673, 405, 20, 20 } },
    };
    for (const auto& c : cases)
    {
        // ASSERT stops the test on a null control, since inEditor dereferences it.
        ASSERT_NE (c.control, nullptr) << c.name;
        EXPECT_EQ (plugin.inEditor (*c.control), c.bounds) << c.name;
    }
    // Only the depth knob's top-left corner is checked, not its size.
    EXPECT_EQ (plugin.inEditor (*v.mLfoPanel->mDepthKnob).getTopLeft(), juce::Point<int> (43, 123)) << "LFO depth";

    // The strip's knobs lie above every other control of the view (shadows aside).
    const std::set<juce::Component*> strip { &v.getInputKnob(), &v.getDryWetKnob(), &v.getOutputKnob() };
    // The child count exceeds every child index, so the min over the strip gives the lowest strip
    // index, e.g. 20 for strip knobs at 20, 21 and 22.
    int lowestKnob = v.getNumChildComponents();
    for (auto* knob : strip)
        lowestKnob = std::min (lowestKnob, v.getIndexOfChildComponent (knob));
    for (auto* child : v.getChildren())
    {
        // Shadow components are left out of the ordering check.
        if (strip.count (child) == 0 && dynamic_cast<QXVComponentShadow*> (child) == nullptr)
        {
            // A lower child index paints earlier, so every non-strip control must sit below the
            // strip's lowest index for the strip to paint over it.
            EXPECT_LT (v.getIndexOfChildComponent (child), lowestKnob) << child->getName();
        }
    }
}

TEST (EffectViewLayout, ControlsAreBoundToTheirParametersAndPropertiesOnly)
{
    EffectViewEditor plugin;
    auto& v = plugin.view();

    auto& lfo = *v.mLfoPanel;
    // Each control with the parameter index it must be wired to; index 14 is left out on purpose.
    const std::pair<QXVParameterControlBase*, int> parameters[] {
        { &v.getInputKnob(), 0 },               { &v.getOutputKnob(), 1 },        { &v.getDryWetKnob(), 2 },
        { lfo.mDepthKnob.get(), 3 },            { lfo.mRateKnob.get(), 4 },       { lfo.mShapeKnob.get(), 5 },
        { lfo.mRandomizeKnob.get(), 6 },        { lfo.mStereoOffsetKnob.get(), 7 },
        { v.mFrequencyKnob.get(), 8 },          { v.mSpreadKnob.get(), 9 },       { v.mStereoReadout.get(), 10 },
        { v.mFMAmountKnob.get(), 11 },          { v.mFMRatioKnob.get(), 12 },     { v.mFMFilterKnob.get(), 13 },
        { v.mFeedbackKnob.get(), 15 },          { v.mDelayTimeKnob.get(), 16 },   { v.mFilterFrequencyReadout.get(), 17 },
        { v.mFilterWidthReadout.get(), 18 },
    };
    for (const auto& [control, index] : parameters)
    {
        EXPECT_TRUE (control->mIsConnected) << index;
        EXPECT_EQ (control->mParameterIndex, index);
        // The control must hold the very parameter object the processor owns, not just the same
        // index.
        EXPECT_EQ (control->mParameter, &plugin.parameter (index));
    }
    // The filter pad takes three parameters: X the filter frequency (17), Y the width (18), Z the
    // feedback (15).
    auto& pad = *v.mFilterDisplay->getBandpassDisplay().mPad;
    EXPECT_EQ (pad.mXParameter, &plugin.parameter (17));
    EXPECT_EQ (pad.mYParameter, &plugin.parameter (18));
    EXPECT_EQ (pad.mZParameter, &plugin.parameter (15));
    // ASSERT because the next line dereferences the line's parameter.
    ASSERT_NE (v.mFMAmountLine->mParameter, nullptr);
    EXPECT_EQ (v.mFMAmountLine->mParameter->getParameterIndex(), 11);

    // Controls that write node properties instead of parameters, each with the property name it
    // writes.
    const std::pair<QXVValueTreeControlBase*, const char*> properties[] {
        { v.mFrequencyMappingDropdown->mComboBox.get(), "FrequencyCurrentMapping" },
        { v.mSoftSyncButton.get(), "SoftSyncActive" },
        { v.mFMSourceDropdown->mComboBox.get(), "FMSource" },
        { v.mShiftModeDropdown->mComboBox.get(), "ShiftMode" },
        { v.mStereoModeButton.get(), "MidSideActive" },
        { v.mInvertLeftButton.get(), "LeftInvertActive" },
        { v.mInvertRightButton.get(), "RightInvertActive" },
        { v.mCrossFeedbackButton.get(), "CrossFeedbackActive" },
        { v.mDelaySyncButton.get(), "DelayTimeCurrentMapping" },
        { &v.getInputSendButton(), "InputSendMode" },
        { &v.getLimiterButton(), "OutputLimiterMode" },
        { lfo.mBypassButton.get(), "ModBypassActive" },
        { lfo.mRateSyncButton.get(), "ModRateCurrentMapping" },
        { lfo.mShapeSnapButton.get(), "ModShapeCurrentMapping" },
        { lfo.mStereoRandomButton.get(), "StereoRandomizeActive" },
    };
    for (const auto& [control, name] : properties)
    {
        EXPECT_EQ (control->mPropertyID.toString(), name);
        // Each such control targets exactly one node, with id 3.
        EXPECT_EQ (control->mNodeIDs, juce::Array<int> { 3 }) << name;
    }

    // Over the whole view: every parameter but 14 has a control, and 14 none.
    std::vector<juce::Component*> all;
    // Covers nested panels too, such as the LFO panel and the filter display.
    collect (v, all);
    std::set<int> bound;
    // Only connected controls count, and the set keeps each index once, so a count of 1 means at
    // least one connected control.
    for (auto* component : all)
        if (auto* control = dynamic_cast<QXVParameterControlBase*> (component); control != nullptr && control->mIsConnected)
            bound.insert (control->mParameterIndex);
    EXPECT_EQ (bound.count (14), 0u) << "the depth parameter has no control";
    // Indices 0 to 18 are checked; 14 is the one that must stay unbound.
    for (int index = 0; index < 19; ++index)
    {
        if (index != 14)
        {
            EXPECT_EQ (bound.count (index), 1u) << index;
        }
    }

    // The LFO rate and the delay time convert their values when their mappings switch; the
    // frequency keeps its place.
    EXPECT_TRUE (plugin.parameter (4).isMappingConversionActive());
    EXPECT_TRUE (plugin.parameter (16).isMappingConversionActive());
    EXPECT_FALSE (plugin.parameter (8).isMappingConversionActive());
}

TEST (EffectViewLayout, TooltipsInTheFocusedWindow)
{
    EffectViewEditor plugin;
    auto& v = plugin.view();
    auto& editor = plugin.editor();
    auto& tips = editor.getTooltipWindow();
    // The setting alone is not enough; the posted message makes the editor pick the new tooltip
    // state up.
    plugin.settings().setSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, true);
    plugin.post ("TOOLTIP_STATE_CHANGED");
    editor.setWantsKeyboardFocus (true);
    // JUCE's TooltipWindow shows tips only while the process is in the foreground, so the window
    // is brought forward and focused before any hover.
    editor.toFront (true);
    editor.grabKeyboardFocus();
    ASSERT_TRUE (waitUntil ([] { return juce::Process::isForegroundProcess(); }, eventWaitMilliseconds));

    namespace T = QXVOrbitoneTooltips;
    namespace S = QXVSharedEffectTooltips;
    namespace L = QXVMorphingLFOTooltips;
    auto& lfo = *v.mLfoPanel;
    // The targets are the inner knob, slider or combo box, the components the pointer actually
    // lies over, not their containers.
    const std::pair<juce::Component*, juce::String> cases[] {
        { &v.getInputKnob().mKnob, S::EffectInputGain },
        { &v.getOutputKnob().mKnob, S::EffectOutputGain },
        { &v.getDryWetKnob().mKnob, S::EffectDryWet },
        { &v.getInputSendButton(), S::EffectInputSend },
        { &v.getLimiterButton(), S::SoftClipLimiterButton },
        { &lfo.mDepthKnob->mKnob, S::getModDepthTooltip ("Frequency control") },
        { &lfo.mRateKnob->mKnob, L::Rate },
        { &lfo.mShapeKnob->mKnob, L::Shape },
        { &lfo.mRandomizeKnob->mKnob, L::Randomize },
        { &lfo.mStereoOffsetKnob->mKnob, S::ModStereoOffset },
        { lfo.mBypassButton.get(), S::ModBypass },
        { lfo.mRateSyncButton.get(), L::RateSync },
        { lfo.mShapeSnapButton.get(), L::Snap },
        { lfo.mStereoRandomButton.get(), S::ModStereoRandom },
        { &v.mFrequencyKnob->mKnob, T::ShiftFrequency },
        { v.mFrequencyMappingDropdown->mComboBox.get(), T::ShiftFrequencyMapping },
        { &v.mSpreadKnob->mKnob, T::FrequencySpread },
        { &v.mStereoReadout->mSlider, T::Stereo },
        { v.mStereoModeButton.get(), T::StereoMode },
        { v.mShiftModeDropdown->mComboBox.get(), T::ShiftStyle },
        { v.mInvertLeftButton.get(), T::InvertLeft },
        { v.mInvertRightButton.get(), T::InvertRight },
        { v.mSoftSyncButton.get(), T::SoftSync },
        { v.mFMSourceDropdown->mComboBox.get(), T::FMSource },
        { &v.mFMAmountKnob->mKnob, T::FMAmount },
        { &v.mFMRatioKnob->mKnob, T::FMRatio },
        { &v.mFMFilterKnob->mKnob, T::FMFilter },
        { &v.mFeedbackKnob->mKnob, T::FeedbackAmount },
        { v.mCrossFeedbackButton.get(), T::CrossFeedback },
        { &v.mDelayTimeKnob->mKnob, T::FeedbackTime },
        { v.mDelaySyncButton.get(), T::FeedbackTimeSync },
        { &v.mFilterFrequencyReadout->mSlider, T::FeedbackFilterFrequency },
        { &v.mFilterWidthReadout->mSlider, T::FeedbackFilterBandwidth },
    };
    std::set<juce::String> distinct;
    for (const auto& [control, text] : cases)
    {
        // An empty text here would make the equality below pass for a control with no tooltip.
        EXPECT_FALSE (text.isEmpty());
        EXPECT_EQ (tips.getTipFor (*control), text) << text;
        distinct.insert (text);
    }
    // The set drops repeated texts, so its size equals the case count only when all texts differ.
    EXPECT_EQ (distinct.size(), std::size (cases)) << "no control shows another's text";
    // The depth tooltip is built from the name of what the LFO moves, so the view must pass
    // "Frequency control".
    EXPECT_TRUE (tips.getTipFor (lfo.mDepthKnob->mKnob).contains (" applied to Frequency control. ")) << "the view names what its LFO moves";

    // A real hover over the depth knob shows its text after the delay.
    const auto centre = lfo.mDepthKnob->mKnob.getScreenBounds().getCentre();
    // TooltipWindow polls the real pointer position, so a simulated mouse event would not make the
    // tip show.
    ASSERT_TRUE (warpPointerTo (centre.x, centre.y));
    // Waits past the tooltip delay until the window appears.
    ASSERT_TRUE (waitUntil ([&tips] { return tips.isVisible(); }, eventWaitMilliseconds));
    EXPECT_EQ (tips.getTipFor (lfo.mDepthKnob->mKnob), S::getModDepthTooltip ("Frequency control"));
    // Moves the pointer off the editor so no later hover starts from the depth knob.
    warpPointerTo (5, 5);
}
