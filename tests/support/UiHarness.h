#pragma once

// One harness for every interface test: components live in a real X window (the tests run
// under Xvfb), mouse events go through the window's peer, frame ticks take an injected clock,
// snapshots are written as named PNG files, and pixel probes check what was drawn.

#include "MouseDriver.h"
#include "NullProcessorInterface.h"
#include "frame/QXVGlobalInfo.h"
#include "frame/QXVMessageManager.h"
#include "graph/AudioProcessorGraph.h"
#include "ui/toolkit/QXVEditorBase.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
// Sizes and positions in failure messages as XxY, wherever a test program compares them.
inline void PrintTo (const Point<int>& point, std::ostream* stream) { *stream << point.x << "x" << point.y; }
} // namespace juce

namespace orbitone::test
{
// The outer bound of a wait for what the display, a timer or another thread brings about: only a
// broken build waits this long, also on a machine whose every core is busy.
constexpr int eventWaitMilliseconds = 20000;

// A processor interface with the real message bus and the real machine-wide settings, and
// nothing else; enough for the toolkit's components.
class UiTestProcessor : public NullProcessorInterface
{
public:
    UiTestProcessor();
    ~UiTestProcessor() override;

    QXVGlobalInfo& globalInfo() { return *mGlobalInfo; }

    QXVGlobalInfoInterface* getGlobalInfo() override { return mGlobalInfo.get(); }
    QXVMessageManagerInterface* getMessageManagerInterface() override { return mBus.get(); }

private:
    std::unique_ptr<QXVMessageManager> mBus;
    std::unique_ptr<QXVGlobalInfo> mGlobalInfo;
};

// The processor an editor double is built on: an empty processing graph. A base of the editor
// double, so that it is made before the editor and outlives it.
struct UiTestEditorProcessor
{
    Corvexa::AudioProcessorGraph graph;
};

// An editor double: the editor base over an empty processing graph, at a given size.
class UiTestEditor : private UiTestEditorProcessor, public QXVEditorBase
{
public:
    UiTestEditor (QXVProcessorInterface* processorInterface, int width, int height);
};

// A top-level window on the X display showing one component at its top-left corner.
class TestWindow
{
public:
    TestWindow (juce::Component& content, int width, int height, juce::Colour background = juce::Colours::black);
    ~TestWindow();

    juce::Component& host() { return *mHost; }
    juce::ComponentPeer& peer() const;

    // Mouse events through the window's peer.
    MouseDriver& mouse() { return *mMouse; }
    // Shortcuts that also run the messages the events posted.
    void moveMouse (juce::Component& target, juce::Point<float> position);
    // A left click.
    void click (juce::Component& target, juce::Point<float> position);
    // A press and release with these buttons and modifier keys (for example ctrl with the right
    // button); a press without any button flag presses the left one.
    void click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys buttonsAndKeys);
    // Two left clicks close enough in time for JUCE to count a double click.
    void doubleClick (juce::Component& target, juce::Point<float> position);

    // Waits until the window is on the display and every paint asked for so far has been made: the
    // display's own exposure of the new window, and a paint of the whole window this asks for.
    // Tests that count paints start here, so that no paint of the window's opening, late on a busy
    // machine, counts against what they do. False when the display never showed the window.
    bool settlePaints();

private:
    std::unique_ptr<juce::Component> mHost;
    std::unique_ptr<MouseDriver> mMouse;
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

// The first component of type T below the given one, depth first; null when there is none.
template <typename T>
T* findDescendant (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child))
            return found;
        if (auto* found = findDescendant<T> (*child))
            return found;
    }
    return nullptr;
}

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
// The contrast ratio of two colours as readability guidelines define it (1 to 21; text wants 4.5).
double contrastRatio (juce::Colour a, juce::Colour b);
// The strongest contrast of any pixel of the area against the pixel where its background shows:
// what a text drawn there reaches at best.
double strongestContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Point<int> background);
// Mean perceived brightness (0..1) of the pixels of an area.
float meanBrightness (const juce::Image& image, juce::Rectangle<int> area);
} // namespace orbitone::test
