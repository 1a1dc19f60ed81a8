// Pictures of the whole plug-in window at scale 1 and 2 while audio runs: echoes on the shift
// display, the spectrum under the filter display, the LFO traces and lit meters. Each panel is
// probed by hiding it: the picture must lose what the panel drew.

#include "EffectViewEditor.h"
#include "support/AudioThreadRunner.h"
#include "support/UiHarness.h"
#include "ui/controls/QXVKnobContainer.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVEffectPanelBackplate.h"
#include "ui/views/QXVEffectPanelMiniMeter.h"
#include "ui/views/QXVOrbitoneDisplay.h"
#include "ui/views/QXVOrbitoneFilterDisplay.h"

using namespace orbitone::test;

namespace
{
// Pixels of the component's area in the window that change when the component is hidden.
int pixelsDrawnBy (EffectViewEditor& plugin, juce::Component& component, const juce::Image& shown)
{
    const auto area = plugin.inEditor (component);
    component.setVisible (false);
    const auto hidden = renderComponent (plugin.editor());
    component.setVisible (true);
    return countDifferingPixels (shown.getClippedImage (area), hidden.getClippedImage (area), 24);
}

struct Panel
{
    const char* name;
    juce::Component* component;
    int minimumPixelsAtScale1;
};
} // namespace

TEST (EditorSnapshot, TheWholeWindowWhileAudioRuns)
{
    EffectViewEditor plugin;
    auto& v = plugin.view();

    // Loud echoes, a fast deep LFO and some FM, so every display has something to show.
    const auto setMapped = [&plugin] (int index, float mapped)
    {
        auto& p = plugin.parameter (index);
        p.setValueNotifyingHost (QXVParameter::normalise (p.getCurrentMapping(), (double) mapped));
    };
    plugin.parameter (3).setValueNotifyingHost (0.4f);  // LFO depth
    plugin.parameter (4).setValueNotifyingHost (0.8f);  // LFO rate
    plugin.parameter (15).setValueNotifyingHost (0.8f); // feedback
    plugin.parameter (11).setValueNotifyingHost (0.5f); // FM amount
    setMapped (8, 300.0f);                              // shift in Hz
    pumpMessages (50);

    AudioThreadRunner audio (plugin.processor());
    ASSERT_TRUE (audio.waitForBlocks (AudioThreadRunner::warmUpBlocks + 10));
    // Frames tick while the window is on screen: the LFO trace fills and the meters light, on a busy
    // machine later, within a bound only a broken build reaches.
    const auto traceSwing = [&v]
    {
        const auto history = v.mLfoPanel->mLfoDisplay->getFirstHistory();
        const auto [low, high] = std::minmax_element (history.begin(), history.end());
        return history.empty() ? 0.0f : *high - *low;
    };
    const auto metersLit = [&v]
    {
        return v.getInputMeter().mBallistics.mFastLevelDb[0] > -30.0f && v.getOutputMeter().mBallistics.mFastLevelDb[0] > -30.0f;
    };
    waitUntil ([&] { return traceSwing() > 5.0f && metersLit(); }, eventWaitMilliseconds);

    // The echoes the shift display drew at its last paint.
    const auto echoCount = [&v]
    {
        const auto echoes = v.mShiftDisplay->getLastEchoCounts();
        return echoes[0] + echoes[1];
    };

    const Panel panels[] {
        { "shift display", v.mShiftDisplay.get(), 2000 },
        { "filter display", v.mFilterDisplay.get(), 300 },
        { "preset bar", v.getPresetBar(), 300 },
        { "LFO display", v.mLfoPanel->mLfoDisplay.get(), 1000 },
        { "LFO depth knob", v.mLfoPanel->mDepthKnob.get(), 1000 },
        { "input meter", &v.getInputMeter(), 60 },
        { "output meter", &v.getOutputMeter(), 60 },
        { "dry/wet", &v.getDryWetKnob(), 300 },
        { "backplate", &v.getBackplate(), 3000 },
        { "frequency knob", v.mFrequencyKnob.get(), 1000 },
        { "feedback knob", v.mFeedbackKnob.get(), 1000 },
    };

    // The LFO traces move and the meters are lit.
    EXPECT_GT (traceSwing(), 5.0f) << "the first LFO trace swings";
    for (auto* meter : { &v.getInputMeter(), &v.getOutputMeter() })
        EXPECT_GT (meter->mBallistics.mFastLevelDb[0], -30.0f);

    const auto plain = renderComponent (plugin.editor());
    writeSnapshot (plain, "editor-100");
    ASSERT_EQ (plain.getBounds(), juce::Rectangle<int> (0, 0, 746, 431));
    EXPECT_GT (echoCount(), 0) << "echoes in the picture";
    for (const auto& panel : panels)
        EXPECT_GE (pixelsDrawnBy (plugin, *panel.component, plain), panel.minimumPixelsAtScale1) << panel.name;

    plugin.settings().setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 2.0);
    plugin.post ("EDITOR_SCALE_FACTOR_CHANGED");
    ASSERT_EQ (plugin.editor().getWidth(), 1492);
    // The resize flattened the LFO traces: they fill again.
    waitUntil ([&] { return traceSwing() > 5.0f && metersLit(); }, eventWaitMilliseconds);
    const auto doubled = renderComponent (plugin.editor());
    writeSnapshot (doubled, "editor-200");
    ASSERT_EQ (doubled.getBounds(), juce::Rectangle<int> (0, 0, 1492, 862));
    EXPECT_GT (echoCount(), 0) << "echoes in the picture";
    for (const auto& panel : panels)
        EXPECT_GE (pixelsDrawnBy (plugin, *panel.component, doubled), 4 * panel.minimumPixelsAtScale1 / 2) << panel.name;

    EXPECT_EQ (audio.getAllocations(), 0);
}
