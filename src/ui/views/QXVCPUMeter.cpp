/*
 * Draws the processing load as a coloured bar with its percentage, only while the profiling
 * developer setting is on. _refreshState reads that setting, clears the stored loads when it
 * flips, and switches the processor's measurement, the per-frame callback and hover repaints to
 * match. Each frame onVBlankCallback polls the load and repaints only when it moved by more than
 * repaintThreshold; paint shows the larger of the latest and the previous load. A click opens a
 * menu of the host's audio settings, for reading only.
 */
#include "QXVCPUMeter.h"

#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVStoredNumber.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

using namespace QXVInterfaceDefines;

QXVCPUMeter::QXVCPUMeter (QXVProcessorInterface* processorInterface) : QXVComponent (processorInterface)
{
    // Run at construction so the meter matches the setting before any message arrives.
    _refreshState();
    listenToMessage ("PROCESSOR_PROFILING_CHANGED");
}

QXVCPUMeter::~QXVCPUMeter()
{
    // The measurement costs time on the audio thread; nobody reads it once the meter is gone.
    getProcessorInterface()->setCPUProfilingActive (false);
}

void QXVCPUMeter::messageReceived (const QXVMessage*)
{
    // Subscribed to the profiling switch only.
    _refreshState();
}

void QXVCPUMeter::_refreshState()
{
    auto* processor = getProcessorInterface();
    auto* settings = processor->getGlobalInfo();
    // No global settings object counts as off.
    const bool active = settings != nullptr && settings->getDevFeatureValue (QXVGlobalInfoDefines::PROCESSOR_PROFILING_ID);
    if (active != mIsActive)
    {
        mIsActive = active;
        mLatestLoad = 0.0f;
        mPreviousLoad = 0.0f;
    }
    // Pushed on every refresh, even when unchanged, so the processor's measurement follows the
    // setting after each message.
    processor->setCPUProfilingActive (active);
    setCallVBlankCallback (active);
    setRepaintsOnMouseActivity (active);
    repaint();
}

void QXVCPUMeter::onVBlankCallback()
{
    if (! mIsActive)
        return;
    const float load = getProcessorInterface()->getCurrentCPUUsage();
    // Example: latest 0.40 and a new 0.405 differ by 0.005, under 0.01, so there is no repaint and
    // mLatestLoad stays 0.40.
    if (std::abs (load - mLatestLoad) > repaintThreshold)
    {
        mLatestLoad = load;
        repaint();
    }
}

juce::Colour QXVCPUMeter::getBarColour (float load)
{
    if (load >= 1.0f)
        return Colors::RED_100;
    if (load < 0.75f)
        return Colors::PURPS_200;
    // Example: load 0.875 gives sin (0.5 * halfPi), about 0.71, so the bar is mostly red; at 0.75
    // the sine is 0 and it is pure violet.
    const float t = juce::dsp::FastMathApproximations::sin ((load - 0.75f) * 4.0f * juce::MathConstants<float>::halfPi);
    return Colors::PURPS_200.interpolatedWith (Colors::RED_100, t);
}

void QXVCPUMeter::paint (juce::Graphics& g)
{
    if (! mIsActive)
        return;

    const auto width = (float) getWidth(), height = (float) getHeight();
    const juce::Graphics::ScopedSaveState saved (g);

    juce::Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, width, height, 4.0f);
    // Clipping to the rounded outline also rounds the corners of the bar drawn below.
    g.reduceClipRegion (outline);
    g.fillAll (Colors::MONO_800);

    // A sharp drop stays on screen for one more paint, so a single quiet block does not flicker.
    const float shown = juce::jmax (mLatestLoad, mPreviousLoad);
    mPreviousLoad = mLatestLoad;

    g.setColour (getBarColour (shown));
    // A load above 1 draws past the width and is clipped, while the text still reads the full
    // value, e.g. 1.3 shows 130%.
    g.fillRect (0.0f, 0.0f, width * shown, height);

    if (isMouseOver())
        g.fillAll (Colors::MONO_100.withAlpha ((juce::uint8) 0x1a));

    g.setFont (Fonts::INTERTEXT_SM);
    g.setColour (Colors::MONO_100);
    g.drawText (juce::String (juce::roundToIntAccurate (shown * 100.0)) + "%", getLocalBounds(), juce::Justification::centred, true);
}

juce::PopupMenu QXVCPUMeter::_buildInfoMenu()
{
    juce::PopupMenu menu;
    auto* processor = getProcessorInterface()->getProcessor();
    if (processor == nullptr)
        return menu;

    const double sampleRate = processor->getSampleRate();
    const int latency = processor->getLatencySamples();
    // Example: 480 samples at 48000 Hz give 10.0 ms; a zero sample rate shows 0 ms rather than
    // dividing by zero.
    const double latencyMs = sampleRate > 0.0 ? latency / sampleRate * 1000.0 : 0.0;
    // Every item is disabled, so the ids 1 to 3 only keep the entries distinct.
    menu.addItem (1, "Sample rate: " + juce::String (juce::roundToInt (sampleRate)) + " Hz", false, false);
    menu.addItem (2, "Block size: " + juce::String (processor->getBlockSize()) + " samples", false, false);
    menu.addItem (3, "Latency: " + juce::String (latency) + " samples (" + QXVStoredNumber::toFixedText (latencyMs, 1) + " ms)", false, false);
    return menu;
}

void QXVCPUMeter::mouseDown (const juce::MouseEvent&)
{
    if (! mIsActive)
        return;
    // Information only: whatever the menu returns is ignored.
    _buildInfoMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}
