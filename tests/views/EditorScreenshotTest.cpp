// Screenshots of the editor window: their name, size and place, and what is revealed.

#include "support/DesktopActionsRecorder.h"
#include "support/TemporaryDesktop.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/toolkit/QXVEditorScreenshot.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

namespace
{
// A dark window with a 100 px light strip on its right edge, so a pixel probe can find where the
// strip begins.
class FilledWindow : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (QXVInterfaceDefines::Colors::MONO_900);
        g.setColour (QXVInterfaceDefines::Colors::PURPS_200);
        g.fillRect (getLocalBounds().removeFromRight (100));
    }
};

// The last argument makes this a local time. JUCE counts months from zero, and the expected names
// below follow that.
const juce::Time afternoon (2026, 11, 12, 15, 5, 7, 0, true);

TEST (EditorScreenshot, NamedByTheLocalTime)
{
    EXPECT_EQ (QXVEditorScreenshot::getFileName (afternoon), "Orbitone 12 Dec 2026 3:05:07pm.png");
    // Hour 0 shows as 12am, and minutes and seconds keep two digits.
    EXPECT_EQ (QXVEditorScreenshot::getFileName (juce::Time (2026, 0, 2, 0, 30, 59, 0, true)), "Orbitone 2 Jan 2026 12:30:59am.png");
}

TEST (EditorScreenshot, WritesTwiceTheWindowIntoTheDesktopCreatedWhenMissing)
{
    // Right after setup no Desktop folder exists, so the first save must create it.
    const TemporaryDesktop desktop (false);
    const auto folder = getTemporaryHome().getChildFile ("Desktop");
    ASSERT_FALSE (folder.exists());
    const DesktopActionsRecorder recorder;

    FilledWindow window;
    window.setSize (746, 431);
    // The capture is twice the window's size: 746 x 431 becomes 1492 x 862. The 100 px strip
    // becomes 200 px, so x = 1291 is dark and x = 1293 is light.
    const auto file = QXVEditorScreenshot::save (QXVEditorScreenshot::capture (window), afternoon);

    EXPECT_EQ (file, folder.getChildFile ("Orbitone 12 Dec 2026 3:05:07pm.png"));
    ASSERT_TRUE (file.existsAsFile());
    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1492, 862));
    EXPECT_TRUE (pixelNear (image, 10, 10, QXVInterfaceDefines::Colors::MONO_900, 2));
    EXPECT_TRUE (pixelNear (image, 1492 - 201, 10, QXVInterfaceDefines::Colors::MONO_900, 2));
    EXPECT_TRUE (pixelNear (image, 1492 - 199, 10, QXVInterfaceDefines::Colors::PURPS_200, 2));

    // A second shot in the same second replaces the first.
    window.setSize (373, 216);
    // The same time gives the same name, so the 373-wide shot, 746 wide at twice the size,
    // overwrites the file and the folder still holds one file.
    const auto again = QXVEditorScreenshot::save (QXVEditorScreenshot::capture (window), afternoon);
    EXPECT_EQ (again, file);
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getWidth(), 746);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // Each successful save requests exactly one reveal of the file it wrote.
    const std::vector<DesktopActionsRecorder::Request> reveals { { DesktopActionsRecorder::Action::Reveal, file.getFullPathName() },
                                                                 { DesktopActionsRecorder::Action::Reveal, file.getFullPathName() } };
    EXPECT_EQ (recorder.getRequests(), reveals);
}

TEST (EditorScreenshot, NothingRevealedWhenTheDesktopCannotBeWritten)
{
    const TemporaryDesktop desktop (false);
    const auto blocker = getTemporaryHome().getChildFile ("Desktop");
    // A plain file named Desktop stops the folder from being created. The save then returns a
    // default File and requests no reveal.
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    const DesktopActionsRecorder recorder;

    FilledWindow window;
    window.setSize (100, 50);
    EXPECT_EQ (QXVEditorScreenshot::save (QXVEditorScreenshot::capture (window), afternoon), juce::File());
    EXPECT_TRUE (recorder.getRequests().empty());
    // The blocking file is removed so it doesn't outlast the test.
    blocker.deleteFile();
}
} // namespace
