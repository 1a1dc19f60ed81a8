#pragma once

// One harness for every interface test: components live in a real X window (the tests run
// under Xvfb), mouse events go through the window's peer, frame ticks take an injected clock,
// snapshots are written as named PNG files, and pixel probes check what was drawn.

#include "frame/QXVGlobalInfo.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVMessageManager.h"
#include "frame/QXVProcessorInterface.h"
#include "ui/views/QXVEditorBase.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orbitone::test
{
// A processor interface with the real message bus and the real machine-wide settings, and
// nothing else; enough for the toolkit's components.
class UiTestProcessor : public QXVProcessorInterface
{
public:
    UiTestProcessor();
    ~UiTestProcessor() override;

    QXVGlobalInfo& globalInfo() { return *mGlobalInfo; }

    juce::AudioProcessor* getProcessor() override { return nullptr; }
    QXVProcessorSettings* getProcessorSettings() override { return nullptr; }
    QXVActionableIssueManagerInterface* getActionableIssueManager() override { return nullptr; }
    QXVAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return nullptr; }
    QXVGlobalInfoInterface* getGlobalInfo() override { return mGlobalInfo.get(); }
    QXVMessageManagerInterface* getMessageManagerInterface() override { return mBus.get(); }
    QXVModulationManager* getModulationManager() override { return nullptr; }
    QXVParameterManagerInterface* getParameterManagerInterface() override { return nullptr; }
    QXVPresetManagerInterface* getPresetManagerInterface() override { return nullptr; }
    QXVRequestManagerInterface* getRequestManagerInterface() override { return nullptr; }
    QXVAnalyticsManagerInterface* getAnalyticsManagerInterface() override { return nullptr; }
    QXVSessionInfo* getSessionInfo() override { return nullptr; }
    QXVThreadPoolManagerInterface* getThreadPoolManagerInterface() override { return nullptr; }
    QXVGlobalFormatManager* getGlobalFormatManager() override { return nullptr; }
    QXVLogger* getLogger() override { return nullptr; }
    QXVLoggerStream getLogStream() override { return QXVLoggerStream (nullptr); }

    void fadeIn() override {}
    void waitForFadeout() override {}
    float getCurrentCPUUsage() override { return 0.0f; }
    void setCPUProfilingActive (bool) override {}
    float getLastBPM() override { return 120.0f; }
    bool didTimelineJustSkip() override { return false; }
    void performGlobalSessionStartActions() override {}
    void setIsLimiterOn (bool) override {}
    void setShouldOutputMidiFromGraph (bool) override {}

private:
    std::unique_ptr<QXVMessageManager> mBus;
    std::unique_ptr<QXVGlobalInfo> mGlobalInfo;
};

// The smallest audio processor an editor can be built on.
class UiTestAudioProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "UiTest"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// An editor double: the editor base over the test processor, at a given size.
class UiTestEditor : public QXVEditorBase
{
public:
    UiTestEditor (UiTestAudioProcessor& audioProcessor, QXVProcessorInterface* processorInterface, int width, int height);
};

// A top-level window on the X display showing one component at its top-left corner.
class TestWindow
{
public:
    TestWindow (juce::Component& content, int width, int height, juce::Colour background = juce::Colours::black);
    ~TestWindow();

    juce::Component& host() { return *mHost; }
    juce::ComponentPeer& peer() const;

    // Mouse events through the peer, at a position in the given component's coordinates.
    void moveMouse (juce::Component& target, juce::Point<float> position);
    void pressMouse (juce::Component& target, juce::Point<float> position);
    void releaseMouse (juce::Component& target, juce::Point<float> position);
    void click (juce::Component& target, juce::Point<float> position);

private:
    void _send (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers);

    std::unique_ptr<juce::Component> mHost;
    juce::int64 mEventTime = 0;
};

// A clock the test moves by hand, in milliseconds.
struct ManualClock
{
    double now = 0.0;
    std::function<double()> function()
    {
        return [this] { return now; };
    }
};

// Snapshots: the folder comes from the build (build/snapshots beside the build folders).
juce::File getSnapshotFolder();
juce::Image renderComponent (juce::Component& component, float scale = 1.0f);
juce::File writeSnapshot (const juce::Image& image, const juce::String& name);

// Pixel probes, with a tolerance per colour channel (0..255).
::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance);
::testing::AssertionResult pixelDiffers (const juce::Image& image, int x, int y, juce::Colour unexpected, int minimumDistance);
// Largest channel difference between two pixels.
int colourDistance (juce::Colour a, juce::Colour b);
// Number of pixels whose colours differ by more than the tolerance; images of different sizes
// count every pixel.
int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance);
// Mean perceived brightness (0..1) of the pixels of an area.
float meanBrightness (const juce::Image& image, juce::Rectangle<int> area);
} // namespace orbitone::test
