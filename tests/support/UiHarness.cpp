/*
 * Backs the window harness and the pixel checks the interface tests share. A TestWindow puts the
 * test's component inside a private host on the desktop, drives the mouse through a MouseDriver on
 * that host and pumps messages after each event. settlePaints relies on the host's pass counter.
 * The free functions render, save and compare images by channel distance, relative-luminance
 * contrast and perceived brightness.
 */
#include "UiHarness.h"
#include "TestEnvironment.h"
#include "TestPaths.h"
#include "WindowPixels.h"
#include "platform/QXVWindowSystemEvents.h"

namespace orbitone::test
{
UiTestProcessor::UiTestProcessor()
    : mBus (std::make_unique<QXVMessageManager> (this)), mGlobalInfo (std::make_unique<QXVGlobalInfo> (this))
{
}

// Settings go before the message bus, the reverse of construction; the explicit resets keep that
// order even if the members are reordered.
UiTestProcessor::~UiTestProcessor()
{
    mGlobalInfo.reset();
    mBus.reset();
}

// graph belongs to the base listed first, so it is built before QXVEditorBase and is complete when
// handed over here.
UiTestEditor::UiTestEditor (QXVProcessorInterface* processorInterface, int width, int height)
    : QXVEditorBase (graph, processorInterface)
{
    setSize (width, height);
}

namespace
{
// The window's top-level component: it fills the background behind the content and counts
// whole-window paint passes for settlePaints.
class HostComponent : public juce::Component
{
public:
    explicit HostComponent (juce::Colour background) : mBackground (background) {}
    void paint (juce::Graphics& g) override { g.fillAll (mBackground); }
    // Called by every paint of the window, whatever its children cover.
    void paintOverChildren (juce::Graphics&) override { ++passes; }

    int passes = 0;

private:
    juce::Colour mBackground;
    // As the plug-in's editor does each frame: a painted frame is written out, and events JUCE left
    // in Xlib's queue are handed back to its loop. Without it the window's paints wait for the
    // server's word that the last one was shown, which comes only when something else talks to it.
    juce::VBlankAttachment mQueuedEventsTick { this, [this] { QXVWindowSystemEvents::wakeForQueuedEvents (getPeer()); } };
};
} // namespace

// Opens the window at (40, 40), brings it to the front, and waits up to five seconds for a peer
// that reports showing.
TestWindow::TestWindow (juce::Component& content, int width, int height, juce::Colour background)
    : mHost (std::make_unique<HostComponent> (background)), mMouse (std::make_unique<MouseDriver> (*mHost))
{
    mHost->setSize (width, height);
    mHost->addAndMakeVisible (content);
    mHost->setTopLeftPosition (40, 40);
    mHost->addToDesktop (0);
    mHost->setVisible (true);
    mHost->toFront (true);
    const auto shown = waitUntil ([this] { return mHost->getPeer() != nullptr && mHost->isShowing(); }, 5000);
    jassert (shown);
    juce::ignoreUnused (shown);
    // A short pump lets the messages from opening the window run before the test's first event.
    pumpMessages (20);
}

// Takes the window off the display, then detaches the content, which the test owns, before the
// host is destroyed.
TestWindow::~TestWindow()
{
    mHost->removeFromDesktop();
    mHost->removeAllChildren();
    mHost.reset();
}

juce::ComponentPeer& TestWindow::peer() const
{
    auto* peer = mHost->getPeer();
    jassert (peer != nullptr);
    return *peer;
}

bool TestWindow::settlePaints()
{
    if (! waitUntil ([this] { return isViewable (*mHost); }, eventWaitMilliseconds))
        return false;
    // Twice: the events the display sent for the window so far (its exposure among them, which a
    // reply JUCE waited for can have left in Xlib's queue) are handled, then a paint of the whole
    // window is asked for and made, which takes in whatever they asked to repaint.
    auto& host = dynamic_cast<HostComponent&> (*mHost);
    for (int round = 0; round < 2; ++round)
    {
        QXVWindowSystemEvents::wakeForQueuedEvents (mHost->getPeer());
        if (! waitUntil ([] { return QXVWindowSystemEvents::getNumQueuedEvents() == 0; }, eventWaitMilliseconds))
            return false;
        // The pass count before the repaint; the wait ends only once a later whole-window paint
        // has run, for example when 3 becomes 4.
        const int before = host.passes;
        host.repaint();
        if (! waitUntil ([&host, before] { return host.passes > before; }, eventWaitMilliseconds))
            return false;
    }
    return true;
}

void TestWindow::moveMouse (juce::Component& target, juce::Point<float> position)
{
    mMouse->move (target, position);
    pumpMessages (5);
}

void TestWindow::click (juce::Component& target, juce::Point<float> position)
{
    mMouse->click (target, position);
    pumpMessages (5);
}

void TestWindow::click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys buttonsAndKeys)
{
    // Only mouse-button flags reach the press, and with none set the left button is used: ctrl
    // alone presses left with ctrl held, while ctrl with the right button presses right.
    const auto buttons = buttonsAndKeys.isAnyMouseButtonDown() ? buttonsAndKeys.withOnlyMouseButtons()
                                                               : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    mMouse->click (target, position, buttonsAndKeys.withoutMouseButtons(), buttons);
    pumpMessages (5);
}

void TestWindow::doubleClick (juce::Component& target, juce::Point<float> position)
{
    mMouse->doubleClick (target, position);
    pumpMessages (5);
}

juce::File getSnapshotFolder()
{
#ifdef ORBITONE_SNAPSHOT_DIR
    return juce::File (ORBITONE_SNAPSHOT_DIR);
#else
    return getTemporaryHome().getChildFile ("snapshots");
#endif
}

juce::Image renderComponent (juce::Component& component, float scale)
{
    // Renders the component and its children off screen: a 100x50 component at scale 2 gives
    // 200x100. The image is converted to ARGB so that alpha takes part in comparisons.
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale).convertedToFormat (juce::Image::ARGB);
}

juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = getSnapshotFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so the old snapshot goes first; a failed write
    // fails the test, but the path is still returned.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    const bool written = stream.openedOk() && png.writeImageToStream (image, stream);
    EXPECT_TRUE (written) << "could not write " << file.getFullPathName();
    return file;
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    // Example: 0xFF102030 against 0xFF122A30 differ by 2 in red and 10 in green, giving 10.
    return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()), std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()), std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

namespace
{
juce::String describe (juce::Colour colour) { return "0x" + colour.toString().toUpperCase(); }
} // namespace

::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "probe (" << x << ", " << y << ") outside the image";
    const auto actual = image.getPixelAt (x, y);
    if (colourDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe (actual) << ", expected "
                                         << describe (expected) << " within " << tolerance;
}

::testing::AssertionResult pixelDiffers (const juce::Image& image, int x, int y, juce::Colour unexpected, int minimumDistance)
{
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "probe (" << x << ", " << y << ") outside the image";
    const auto actual = image.getPixelAt (x, y);
    // Passes once the largest channel difference reaches the minimum: a minimum of 10 fails for a
    // pixel that is 9 off in every channel.
    if (colourDistance (actual, unexpected) >= minimumDistance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe (actual) << ", within "
                                         << minimumDistance << " of " << describe (unexpected);
}

int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // Different sizes count as wholly different: 10x10 against 20x10 gives 200, the larger pixel
    // count.
    if (a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > tolerance)
                ++count;
    return count;
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour colour) {
        const auto channel = [] (juce::uint8 value) {
            const auto v = value / 255.0;
            // Converts an sRGB channel to linear light: small values scale linearly, and the rest
            // follow the 2.4 power curve.
            return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (colour.getRed()) + 0.7152 * channel (colour.getGreen()) + 0.0722 * channel (colour.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    // Brighter over darker, each plus 0.05, so the ratio is at least 1: white on black gives 1.05
    // / 0.05 = 21.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

double strongestContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Point<int> background)
{
    const auto behind = image.getPixelAt (background.x, background.y);
    // Starts at 1, the ratio of equal colours, so an empty area gives 1.
    double strongest = 1.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            strongest = std::max (strongest, contrastRatio (image.getPixelAt (x, y), behind));
    return strongest;
}

float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    // Clipped to the image first, and nothing left gives 0; a 2x1 area of one black and one white
    // pixel averages 0.5.
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return 0.0f;
    double total = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            total += image.getPixelAt (x, y).getPerceivedBrightness();
    return (float) (total / (double) (area.getWidth() * area.getHeight()));
}
} // namespace orbitone::test
