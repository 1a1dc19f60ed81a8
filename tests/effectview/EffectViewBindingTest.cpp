// The effect view's controls by mouse in the plug-in's window: what each writes into the effect
// node, which writes fade the output, the texts and knobs that follow the node's properties, and
// an audio thread that allocates nothing while the user edits.

#include "EffectViewEditor.h"
#include "support/AudioThreadRunner.h"
#include "ui/controls/QXVKnobContainer.h"
#include "ui/controls/QXVThreeStateButton.h"
#include "ui/toolkit/QXVButton.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVOrbitoneFilterDisplay.h"
#include "engine/QXVFrequencyAnalyzer.h"

using namespace orbitone::test;

TEST (EffectViewBinding, DropdownsWriteTheChosenItemsIndex)
{
    EffectViewEditor plugin;
    auto& v = plugin.view();
    // With the default FM source, the ratio knob is shown and the filter knob is hidden.
    EXPECT_TRUE (v.mFMRatioKnob->isVisible());
    EXPECT_FALSE (v.mFMFilterKnob->isVisible());

    struct Case
    {
        QXVDropdown* dropdown;
        const char* item;
        const char* property;
        int value;
    };
    const Case cases[] {
        { v.mShiftModeDropdown.get(), "Ring Mod", "ShiftMode", 1 },
        { v.mFMSourceDropdown.get(), "Extern", "FMSource", 6 },
        { v.mFrequencyMappingDropdown.get(), "Synced", "FrequencyCurrentMapping", 3 },
        { v.mFrequencyMappingDropdown.get(), "Tuned", "FrequencyCurrentMapping", 1 },
    };
    for (const auto& c : cases)
    {
        // If the item cannot be chosen, the case stops, since the checks that follow would be
        // meaningless.
        ASSERT_TRUE (plugin.choose (*c.dropdown, c.item)) << c.item;
        // Each property holds the position of the chosen item: Ring Mod 1, Extern 6, Synced 3,
        // Tuned 1.
        EXPECT_EQ ((int) plugin.property (c.property), c.value) << c.item;
        EXPECT_EQ (c.dropdown->mComboBox->getText(), c.item);
    }

    // An external source swaps the ratio knob for the filter knob in the same place.
    EXPECT_FALSE (v.mFMRatioKnob->isVisible());
    EXPECT_TRUE (v.mFMFilterKnob->isVisible());
    // The last case chose Tuned (1), and parameter 8's mapping index follows it.
    EXPECT_EQ (plugin.parameter (8).getCurrentMappingIndex(), 1) << "the frequency follows the chosen mapping";

    // The arrows step through the sources, and the knobs follow each step.
    for (const auto& [clicks, source, ratioShown] : { std::tuple { 1, 0, true }, std::tuple { 3, 3, false }, std::tuple { 1, 4, false } })
    {
        for (int i = 0; i < clicks; ++i)
            plugin.click (*v.mFMSourceDropdown->mRightArrowButton);
        // Messages are pumped after the clicks, so the knobs' visibility has been updated before
        // it is checked.
        pumpMessages (20);
        EXPECT_EQ ((int) plugin.property ("FMSource"), source);
        EXPECT_EQ (v.mFMRatioKnob->isVisible(), ratioShown) << source;
        EXPECT_NE (v.mFMFilterKnob->isVisible(), ratioShown) << source;
    }
}

TEST (EffectViewBinding, TheSwitchesThatWouldClickFadeTheOutputAroundTheirWrite)
{
    EffectViewEditor plugin;
    auto& v = plugin.view();
    // events records fades and property writes in the order they happen.
    auto& events = plugin.processor().events;

    struct Case
    {
        const char* name;
        std::function<void()> act;
        juce::StringArray expected;
    };
    const auto faded = [] (const char* write) { return juce::StringArray { "fade out", write, "fade in" }; };
    const Case cases[] {
        { "shift style", [&] { plugin.choose (*v.mShiftModeDropdown, "Amp Mod"); }, faded ("ShiftMode=2") },
        { "FM source", [&] { plugin.choose (*v.mFMSourceDropdown, "Noise"); }, faded ("FMSource=3") },
        { "stereo mode", [&] { plugin.click (*v.mStereoModeButton); }, faded ("MidSideActive=1") },
        { "invert left", [&] { plugin.click (*v.mInvertLeftButton); }, faded ("LeftInvertActive=1") },
        { "invert right", [&] { plugin.click (*v.mInvertRightButton); }, faded ("RightInvertActive=1") },
        { "mapping", [&] { plugin.choose (*v.mFrequencyMappingDropdown, "Slow"); }, { "FrequencyCurrentMapping=2" } },
        { "soft sync", [&] { plugin.click (*v.mSoftSyncButton); }, { "SoftSyncActive=1" } },
        { "cross feedback", [&] { plugin.click (*v.mCrossFeedbackButton); }, { "CrossFeedbackActive=1" } },
    };
    for (const auto& c : cases)
    {
        // The log is cleared per case, so each expected list covers only that one action.
        events.clear();
        c.act();
        // The joined strings are compared, so order matters: the fade out comes before the write
        // and the fade in after it. The mapping, soft sync and cross feedback writes appear
        // without any fade.
        EXPECT_EQ (events.joinIntoString (", "), c.expected.joinIntoString (", ")) << c.name;
    }
}

TEST (EffectViewBinding, ButtonTextsAndTheFMKnobFollowTheNodeAfterLoads)
{
    EffectViewEditor plugin;
    auto& v = plugin.view();
    const auto texts = [&v] { return v.mStereoModeButton->getButtonText() + "/" + v.mSoftSyncButton->getButtonText(); };
    EXPECT_EQ (texts(), "Stereo/Off");

    plugin.click (*v.mStereoModeButton);
    // The button text changes at once, with no messages pumped in between.
    EXPECT_EQ (texts(), "Mid-Side/Off") << "at once on the click";
    plugin.click (*v.mSoftSyncButton);
    EXPECT_EQ (texts(), "Mid-Side/On");
    plugin.click (*v.mStereoModeButton);
    plugin.click (*v.mSoftSyncButton);
    EXPECT_EQ (texts(), "Stereo/Off");

    // A load writes the node's properties, then says so; the view follows the message.
    struct Case
    {
        const char* message;
        int midSide, softSync, source;
        const char* shown;
        bool ratioShown;
    };
    // Properties are written directly, with no UI involved, and only the posted message tells the
    // view. Sources 5 and 3 hide the ratio knob, while 2 and -1 show it.
    for (const auto& c : { Case { "SUB_PRESET_LOAD_FINISHED", 1, 1, 5, "Mid-Side/On", false },
                           Case { "PRESET_LOAD_FINISHED", 0, 0, 2, "Stereo/Off", true },
                           Case { "SUB_PRESET_LOAD_FINISHED", 1, 0, -1, "Mid-Side/Off", true },
                           Case { "PRESET_LOAD_FINISHED", 0, 1, 3, "Stereo/On", false } })
    {
        plugin.setProperty ("MidSideActive", c.midSide);
        plugin.setProperty ("SoftSyncActive", c.softSync);
        plugin.setProperty ("FMSource", c.source);
        plugin.post (c.message, "Orbitone");
        // Both texts must match the properties just written, whichever of the two load messages
        // was posted.
        EXPECT_EQ (texts(), c.shown) << c.message;
        EXPECT_EQ (v.mFMRatioKnob->isVisible(), c.ratioShown) << c.source;
        EXPECT_NE (v.mFMFilterKnob->isVisible(), c.ratioShown) << c.source;
    }
}

TEST (EffectViewBinding, TheLimiterStepsThroughItsThreeModes)
{
    EffectViewEditor plugin;
    auto& limiter = plugin.view().getLimiterButton();
    EXPECT_EQ ((int) plugin.property ("OutputLimiterMode"), 0);
    // Each click steps the mode 0, 1, 2 and wraps back to 0; five modes are visited over four
    // clicks.
    for (const int expected : { 1, 2, 0, 1 })
    {
        plugin.click (limiter);
        EXPECT_EQ ((int) plugin.property ("OutputLimiterMode"), expected);
        // The button's state must match the property after every click.
        EXPECT_EQ (limiter.getCurrentState(), expected);
    }

    plugin.click (plugin.view().getInputSendButton());
    EXPECT_EQ ((int) plugin.property ("InputSendMode"), 1);
}

TEST (EffectViewBinding, TheLfoPowerButtonBypassesTheLfoThroughTheViewsOwnPasses)
{
    EffectViewEditor plugin;
    auto& lfo = *plugin.view().mLfoPanel;
    const auto lfoControlsEnabled = [&lfo]
    {
        int enabled = 0;
        // The casts give the initializer list a single element type for the nine controls that the
        // bypass disables.
        for (juce::Component* c : { (juce::Component*) lfo.mDepthKnob.get(), (juce::Component*) lfo.mRateKnob.get(),
                                    (juce::Component*) lfo.mShapeKnob.get(), (juce::Component*) lfo.mRandomizeKnob.get(),
                                    (juce::Component*) lfo.mStereoOffsetKnob.get(), (juce::Component*) lfo.mRateSyncButton.get(),
                                    (juce::Component*) lfo.mShapeSnapButton.get(), (juce::Component*) lfo.mStereoRandomButton.get(),
                                    (juce::Component*) lfo.mLfoDisplay.get() })
            enabled += c->isEnabled() ? 1 : 0;
        return enabled;
    };
    EXPECT_EQ (lfoControlsEnabled(), 9);

    plugin.click (*lfo.mBypassButton);
    EXPECT_EQ ((int) plugin.property ("ModBypassActive"), 1);
    EXPECT_EQ (lfoControlsEnabled(), 0);
    // The bypass button stays enabled, so the LFO can be switched back on.
    EXPECT_TRUE (lfo.mBypassButton->isEnabled());

    // The view's own pass after a load leaves the LFO panel's state alone.
    plugin.post ("SUB_PRESET_LOAD_FINISHED", "Orbitone");
    // After the load message, all nine controls must still be disabled.
    EXPECT_EQ (lfoControlsEnabled(), 0);

    plugin.click (*lfo.mBypassButton);
    EXPECT_EQ ((int) plugin.property ("ModBypassActive"), 0);
    EXPECT_EQ (lfoControlsEnabled(), 9);
}

TEST (EffectViewBinding, DoubleOrAltClickPutsTheStereoOffsetBackToZero)
{
    EffectViewEditor plugin;
    auto& knob = plugin.view().mLfoPanel->mStereoOffsetKnob->mKnob;
    auto& offset = plugin.parameter (7);
    const auto centre = knob.getLocalBounds().toFloat().getCentre();

    for (const bool alt : { false, true })
    {
        // The offset is set back to 0.8 on each pass, because the first pass leaves it at zero.
        offset.setValueNotifyingHost (0.8f);
        pumpMessages (20);
        ASSERT_NE (offset.getMappedValue(), 0.0f);
        if (alt)
            plugin.host.mouse().click (knob, centre, juce::ModifierKeys::altModifier);
        else
            plugin.host.mouse().doubleClick (knob, centre);
        pumpMessages (20);
        // An exact zero is expected from both gestures.
        EXPECT_EQ (offset.getMappedValue(), 0.0f) << (alt ? "alt-click" : "double-click");
    }
}

TEST (EffectViewBinding, TheFMAmountLineGlowsWithTheAmount)
{
    using namespace QXVInterfaceDefines::Colors;
    EXPECT_EQ (QXVOrbitoneView::FMAmountLine::colourForAmount (0.0f), MONO_600);
    EXPECT_EQ (QXVOrbitoneView::FMAmountLine::colourForAmount (1.0f), PURPS_200);

    EffectViewEditor plugin;
    auto& line = *plugin.view().mFMAmountLine;
    // The line is 64 by 13 px, so the path's outline, from x 1 to 63 and y 1 to 12, lies inside
    // it.
    ASSERT_EQ (line.getBounds(), juce::Rectangle<int> (287, 358, 64, 13));
    // Along the bottom from x 1 to 63 at y 12, then up the right edge to y 1.
    const auto outline = line.mLinePath.getBounds();
    EXPECT_FLOAT_EQ (outline.getX(), 1.0f);
    EXPECT_FLOAT_EQ (outline.getRight(), 63.0f);
    EXPECT_FLOAT_EQ (outline.getY(), 1.0f);
    EXPECT_FLOAT_EQ (outline.getBottom(), 12.0f);

    for (const float amount : { 0.0f, 1.0f })
    {
        plugin.parameter (11).setValueNotifyingHost (amount);
        // The pump lets the parameter change reach the view before the vertical-blank handler
        // reads it into mLastLiveValue.
        pumpMessages (100);
        line.handleVBlank();
        EXPECT_FLOAT_EQ (line.mLastLiveValue, amount);
        juce::Image image (juce::Image::ARGB, 64, 13, true);
        juce::Graphics g (image);
        line.paintEntireComponent (g, false);
        // (30, 12) lies on the bottom run of the path; its brightness must be within 0.05 of the
        // colour for the amount.
        EXPECT_GT (image.getPixelAt (30, 12).getAlpha(), 0) << amount;
        EXPECT_LE (std::abs (image.getPixelAt (30, 12).getBrightness() - QXVOrbitoneView::FMAmountLine::colourForAmount (amount).getBrightness()),
                   0.05f)
            << amount;
        // (30, 5) lies inside the box but off the path, so it stays transparent in the cleared
        // image.
        EXPECT_EQ (image.getPixelAt (30, 5).getAlpha(), 0);
    }
}

TEST (EffectViewBinding, TheAudioThreadAllocatesNothingWhileTheUserEdits)
{
    EffectViewEditor plugin;
    auto& v = plugin.view();
    AudioThreadRunner audio (plugin.processor());
    ASSERT_TRUE (audio.waitForBlocks (AudioThreadRunner::warmUpBlocks + 10));

    auto& mouse = plugin.host.mouse();
    for (const auto& [dropdown, item] : { std::pair { v.mShiftModeDropdown.get(), "Amp Mod" }, std::pair { v.mFMSourceDropdown.get(), "Output" },
                                          std::pair { v.mFrequencyMappingDropdown.get(), "Synced" },
                                          std::pair { v.mShiftModeDropdown.get(), "Freq Shift" } })
    {
        ASSERT_TRUE (plugin.choose (*dropdown, item)) << item;
        // Four blocks are run after each choice, so the audio thread processes every change while
        // allocations are counted.
        ASSERT_TRUE (audio.waitForBlocks (4));
    }
    plugin.click (*v.mFMSourceDropdown->mLeftArrowButton);
    plugin.click (*v.mStereoModeButton);
    plugin.click (*v.mInvertLeftButton);

    plugin.click (*v.mLfoPanel->mRateSyncButton);
    plugin.click (v.getLimiterButton());
    // Each knob is dragged 40 px up in 16 steps, with blocks run mid-drag, then back to 20 px and
    // released; the net move up must change the value.
    for (auto* knob : { v.mFrequencyKnob.get(), v.mFeedbackKnob.get(), v.mFMAmountKnob.get(), v.mDelayTimeKnob.get(),
                        v.mLfoPanel->mDepthKnob.get(), v.mLfoPanel->mRateKnob.get() })
    {
        const float before = knob->mParameter->getValue();
        const auto centre = knob->mKnob.getLocalBounds().toFloat().getCentre();
        mouse.press (knob->mKnob, centre);
        mouse.dragTo (knob->mKnob, centre.translated (0.0f, -40.0f), 16);
        ASSERT_TRUE (audio.waitForBlocks (4));
        mouse.dragTo (knob->mKnob, centre.translated (0.0f, -20.0f), 8);
        mouse.release (knob->mKnob, centre.translated (0.0f, -20.0f));
        pumpMessages (20);
        // getName (32) limits the name in the failure message to 32 characters.
        EXPECT_NE (knob->mParameter->getValue(), before) << knob->mParameter->getName (32) << " moved";
    }
    ASSERT_TRUE (audio.waitForBlocks (10));
    EXPECT_EQ (audio.getAllocations(), 0);
    EXPECT_TRUE (audio.isOutputFinite());
}

TEST (EffectViewBinding, TheAnalyserRunsWhileTheEditorShowsAndStopsWhenItCloses)
{
    EffectViewEditor plugin;
    AudioThreadRunner audio (plugin.processor());
    auto& analyser = *plugin.node().mAnalyser;
    // The filter display of the open editor must start the analyser within the event wait.
    ASSERT_TRUE (waitUntil ([&] { return analyser.isProcessActive(); }, eventWaitMilliseconds)) << "the open editor's filter display runs it";

    plugin.view().mFilterDisplay->setVisible (false);
    EXPECT_TRUE (waitUntil ([&] { return ! analyser.isProcessActive(); }, eventWaitMilliseconds)) << "a hidden display stops it";
    plugin.view().mFilterDisplay->setVisible (true);
    ASSERT_TRUE (waitUntil ([&] { return analyser.isProcessActive(); }, eventWaitMilliseconds));

    plugin.host.close();
    // The analyser must be stopped as soon as close returns, without any wait.
    EXPECT_FALSE (analyser.isProcessActive()) << "closing the editor stops it";
    // The audio thread goes on with no display left to feed.
    ASSERT_TRUE (audio.waitForBlocks (20));
    // Twenty blocks later, the audio thread has not restarted it.
    EXPECT_FALSE (analyser.isProcessActive());
    EXPECT_TRUE (audio.isOutputFinite());
}
