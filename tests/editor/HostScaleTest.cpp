// The editor's scale as a host changes it through the plug-in's VST2 entry (effVendorSpecific
// 'PreS'/'AeCs', the content scale of its display) and as the user changes it in the settings menu,
// with the editor open in a window of tools/vst2host's that takes the sizes the editor asks for:
// every scale lands exactly, and the window on the display and the picture in it always agree,
// checked on the display's own pixels. (In this folder so that it has a display of its own.)

#include "support/HostRunner.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

using orbitone::test::HostRun;

namespace
{
constexpr int baseWidth = 746, baseHeight = 431;
// A picture drawn at its window's scale comes out at least this alike to the one at 1.0 (0.7 at
// small scales, where text is laid out anew); one at another scale, or clipped, near 0.
constexpr double pictureMatch = 0.5;

std::string sizeText (juce::Point<int> size) { return std::to_string (size.x) + "x" + std::to_string (size.y); }

// What the editor and its window must come to after a host scale and a scale of the editor's own:
// its own size rounded from the scale, the window the smallest area around it at the host's.
std::string windowFor (double ownScale, double hostScale)
{
    const juce::Rectangle<int> own (juce::roundToInt (baseWidth * ownScale), juce::roundToInt (baseHeight * ownScale));
    const auto window = own.transformedBy (juce::AffineTransform::scale ((float) hostScale));
    return sizeText ({ window.getWidth(), window.getHeight() });
}

// Each look the host took: what it asked for since the last one and what it saw.
struct Look
{
    std::string requests, rect, window, hostWindow, stored;
    double picture = 0.0, gear = 0.0;
};

std::vector<Look> looksOf (const HostRun& run)
{
    std::vector<Look> looks;
    for (const auto& [key, value] : run.lines)
    {
        if (key == "editor.scale.request")
            looks.push_back ({ value });
        else if (looks.empty())
            continue;
        else if (key == "editor.scale.rect")
            looks.back().rect = value;
        else if (key == "editor.scale.window")
            looks.back().window = value;
        else if (key == "editor.scale.host_window")
            looks.back().hostWindow = value;
        else if (key == "editor.scale.stored")
            looks.back().stored = value;
        else if (key == "editor.scale.picture")
            looks.back().picture = std::atof (value.c_str());
        else if (key == "editor.scale.gear")
            looks.back().gear = std::atof (value.c_str());
    }
    return looks;
}

// Follows the requests ("host:1.25 menu:0.6 pause:3.5") as the editor should and checks each look,
// and that there were as many looks as expected when the count is known.
void expectEveryLookInStep (const HostRun& run, std::optional<size_t> expectedLooks = std::nullopt)
{
    ASSERT_EQ (run.get ("editor.scale.start_window"), "746x431") << "starts at scale 1";
    EXPECT_FALSE (run.has ("editor.scale.menu_failed")) << "every pick in the menu was made";
    const auto looks = looksOf (run);
    if (expectedLooks.has_value())
        ASSERT_EQ (looks.size(), *expectedLooks);

    double ownScale = 1.0, hostScale = 1.0;
    for (const auto& look : looks)
    {
        SCOPED_TRACE (look.requests);
        for (const auto& request : juce::StringArray::fromTokens (look.requests, " ", ""))
        {
            const auto value = request.fromFirstOccurrenceOf (":", false, false).getDoubleValue();
            if (request.startsWith ("menu:"))
                ownScale = value;
            else if (request.startsWith ("host:"))
                hostScale = value;
        }
        const auto expected = windowFor (ownScale, hostScale);
        EXPECT_EQ (look.rect, expected) << "effEditGetRect";
        EXPECT_EQ (look.window, expected) << "the editor's window on the display";
        EXPECT_EQ (look.hostWindow, expected) << "the host's window, sized as the editor asked";
        EXPECT_EQ (std::strtod (look.stored.c_str(), nullptr), ownScale) << "the stored scale: " << look.stored;
        EXPECT_GT (look.picture, pictureMatch) << "the picture drawn at the window's size";
        EXPECT_GT (look.gear, pictureMatch) << "the gear at its place";
    }
}

// The host's window as the display showed it (binary PPM from the host), as an image.
juce::Image readPpm (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    file >> magic >> width >> height >> maximum;
    file.get();
    if (magic != "P6" || width <= 0 || height <= 0 || maximum != 255)
        return {};
    std::vector<unsigned char> rgb ((size_t) (width * height * 3));
    file.read (reinterpret_cast<char*> (rgb.data()), (std::streamsize) rgb.size());
    if (! file)
        return {};
    juce::Image image (juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto* pixel = &rgb[(size_t) ((y * width + x) * 3)];
            image.setPixelAt (x, y, juce::Colour (pixel[0], pixel[1], pixel[2]));
        }
    return image;
}

class EditorScaleThroughTheVst2Entry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! orbitone::test::hasDisplay())
            GTEST_SKIP() << "needs an X server (DISPLAY)";
    }

    // The host on a machine of its own: the scale is a machine-wide setting.
    HostRun runScales (const std::vector<std::string>& options)
    {
        return orbitone::test::runHostOnPlugin ("info", options, 600000, orbitone::test::freshHome ("scale-machine"));
    }
};
} // namespace

TEST_F (EditorScaleThroughTheVst2Entry, HostScalesAndBackToOneLandExactly)
{
    // Pauses let the editor fall idle, as it does between a user's changes: JUCE then makes the
    // window's picture anew at the next change, where a window left at its old size showed.
    const auto snapshot = orbitone::test::getTemporaryHome().getChildFile ("round-trip.ppm").getFullPathName().toStdString();
    const HostRun run = runScales ({ "--edit-scale", "1.25,pause:4,1.0,1.5,pause:4,1.0,2.0,pause:4,1.0,menu:1.1,1.5,pause:4,1.0,menu:1.0",
                                     "--scale-snapshot", snapshot });
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    ASSERT_EQ (run.get ("editor.scale.display"), "1") << "no XTest on the display";
    ASSERT_EQ (run.get ("editor.scale.open_result"), "1");
    expectEveryLookInStep (run, 14);
    EXPECT_EQ (run.get ("editor.scale.rect"), "746x431");
    EXPECT_EQ (run.get ("editor.scale.stored"), "1.0");

    // What the display showed after the round trip.
    const auto image = readPpm (snapshot);
    ASSERT_TRUE (image.isValid());
    orbitone::test::writeSnapshot (image, "editor-host-scale-round-trip");
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (baseWidth, baseHeight));
}

TEST_F (EditorScaleThroughTheVst2Entry, AStormOfScaleChangesLeavesWindowAndPictureInStep)
{
    // 200 changes in bursts of up to 8 with no wait between them, a quarter of them picks in the
    // settings menu, now and then after the editor fell idle; looked at after each burst.
    const HostRun run = runScales ({ "--scale-storm", "200,8,7" });
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    ASSERT_EQ (run.get ("editor.scale.display"), "1") << "no XTest on the display";
    EXPECT_GT (run.getAll ("editor.scale.request").size(), 30u);
    expectEveryLookInStep (run);
}
