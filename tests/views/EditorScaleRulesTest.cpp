// The editor window's scale: stored values read back, snapping to the defined factors that fit a
// display, and the size an opening window takes.

#include "support/UiHarness.h"
#include "ui/toolkit/QXVEditorScaleRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The editor's size at scale 1.0; every expected size below is derived from it.
const juce::Point<int> base { 746, 431 };
using Area = std::optional<juce::Rectangle<int>>;
const Area fullHd = juce::Rectangle<int> (0, 0, 1920, 1080);
const Area vga = juce::Rectangle<int> (0, 0, 640, 480);
const Area small = juce::Rectangle<int> (0, 0, 800, 500);
// Without a display no area limits the window, so only the scale limits apply.
const Area noDisplay = std::nullopt;

TEST (EditorScale, OpeningSizesAndStoredScales)
{
    struct Case
    {
        const char* name;
        juce::var stored;
        Area display;
        juce::Point<int> size;
        double storedScale;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // Valid stored values lie from 0.5 to 4.0 inclusive. Anything else falls back to 1.0 snapped
    // for the display: void, zero, negatives, NaN, infinity, text that isn't a whole number, and a
    // bool. Opening sizes truncate: 1.1 gives 820.6 x 474.1, so 820 x 474, and 1.0992 gives 820.0
    // x 473.8, so 820 x 473. On 640x480 the default shrinks to 0.8, giving 596 x 344. A valid
    // value that fits is kept exactly. One that doesn't fit is replaced by the snapped factor: 1.1
    // on 800x500 becomes 1.0, and 4.0 becomes 2.0.
    const Case cases[] {
        { "none on a large display", {}, fullHd, { 746, 431 }, 1.0 },
        { "none on 640x480", {}, vga, { 596, 344 }, 0.8 },
        { "none without a display", {}, noDisplay, { 746, 431 }, 1.0 },
        { "1.1 truncated, kept exactly", 1.1, fullHd, { 820, 474 }, 1.1 },
        { "1.1 as text", "1.1", fullHd, { 820, 474 }, 1.1 },
        { "1.1 too large for 800x500", 1.1, small, { 746, 431 }, 1.0 },
        { "an unsnapped value kept", 1.0992, fullHd, { 820, 473 }, 1.0992 },
        { "the smallest limit kept", 0.5, fullHd, { 373, 215 }, 0.5 },
        { "the largest limit shrunk to fit", 4.0, fullHd, { 1492, 862 }, 2.0 },
        { "zero", 0.0, fullHd, { 746, 431 }, 1.0 },
        { "negative", -1.5, fullHd, { 746, 431 }, 1.0 },
        { "below the limits", 0.49, fullHd, { 746, 431 }, 1.0 },
        { "above the limits", 4.01, fullHd, { 746, 431 }, 1.0 },
        { "not a number", nan, fullHd, { 746, 431 }, 1.0 },
        { "infinite", inf, fullHd, { 746, 431 }, 1.0 },
        { "text", "large", fullHd, { 746, 431 }, 1.0 },
        { "a number followed by text", "1.1x", fullHd, { 746, 431 }, 1.0 },
        { "empty text", "", fullHd, { 746, 431 }, 1.0 },
        { "damaged on 640x480", "nan", vga, { 596, 344 }, 0.8 },
        { "a flag", true, fullHd, { 746, 431 }, 1.0 },
    };

    for (const auto& c : cases)
    {
        const auto opening = QXVEditorScaleRules::open (c.stored, base, c.display);
        EXPECT_EQ (opening.size, c.size) << c.name;
        EXPECT_DOUBLE_EQ (opening.storedScale, c.storedScale) << c.name;
    }
}

TEST (EditorScale, SnapsToTheNearestDefinedFactorThatFits)
{
    struct Case
    {
        double requested;
        Area display;
        double snapped;
    };
    // 1.17 gives 1.1 and 1.18 gives 1.25, so the switch between those two factors lies between
    // them. Without a display 3.0 still stops at 2.0. On a 200x100 display even 0.5 doesn't fit,
    // yet 0.5 is returned as the floor.
    const Case cases[] {
        { 1.0, fullHd, 1.0 },   { 1.625, fullHd, 1.5 }, { 1.1, small, 1.0 },  { 1.0, vga, 0.8 },
        { 3.0, fullHd, 2.0 },   { 3.0, noDisplay, 2.0 }, { 0.1, fullHd, 0.5 }, { 1.17, fullHd, 1.1 },
        { 1.18, fullHd, 1.25 }, { 2.0, juce::Rectangle<int> (0, 0, 200, 100), 0.5 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QXVEditorScaleRules::snapToDefinedScaleFactor (c.requested, base, c.display), c.snapped)
            << c.requested << " on " << (c.display ? c.display->toString() : juce::String ("no display"));
}

TEST (EditorScale, FindsTheDisplayOfTheWindowCentre)
{
    using Display = QXVEditorScaleRules::DisplayArea;
    // The left display's usable area loses 30 px at the top, so the result shows that the usable
    // area, not the full bounds, is handed back.
    const juce::Rectangle<int> leftUser (0, 30, 1920, 1050), rightUser (1920, 0, 1280, 800), farUser (0, 2000, 1000, 1000);
    const std::vector<Display> displays { { { 0, 0, 1920, 1080 }, leftUser },
                                          { { 1920, 0, 1280, 800 }, rightUser },
                                          { { 0, 2000, 1000, 1000 }, farUser } };
    struct Case
    {
        const char* name;
        juce::Point<int> centre;
        std::optional<juce::Rectangle<int>> usable;
    };
    // A JUCE rectangle excludes its right edge, so x = 1920 lies only in the second display. From
    // (500, 1600) the third display's centre (500, 2500) is 900 away, nearer than the first's
    // (960, 540) at about 1155.
    const Case cases[] {
        { "inside the first", { 400, 300 }, leftUser },
        { "inside the second", { 2000, 100 }, rightUser },
        { "on the shared edge, the first that contains it", { 1920, 100 }, rightUser },
        { "off every display, the nearest centre", { 3500, 400 }, rightUser },
        { "below the first, nearer the third", { 500, 1600 }, farUser },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QXVEditorScaleRules::findUsableArea (c.centre, displays), c.usable) << c.name;

    // Equally near two displays: the later one.
    const std::vector<Display> twins { { { 0, 0, 100, 100 }, { 0, 0, 100, 90 } }, { { 200, 0, 100, 100 }, { 200, 0, 100, 80 } } };
    EXPECT_EQ (QXVEditorScaleRules::findUsableArea ({ 150, 50 }, twins), juce::Rectangle<int> (200, 0, 100, 80));
    // With no displays there is no usable area.
    EXPECT_EQ (QXVEditorScaleRules::findUsableArea ({ 150, 50 }, {}), std::nullopt);
}

TEST (EditorScale, AHostTransformHandsBackTheSizeRoundedUpBothWays)
{
    struct Case
    {
        juce::Point<int> size;
        float hostScale;
        juce::Point<int> handedBack;
    };
    // Through 1.25: 746 x 431 is 932.5 x 538.75 host pixels, taken as 933 x 539, which are
    // 746.4 x 431.2 editor pixels, taken as 747 x 432.
    const Case cases[] {
        { { 746, 431 }, 1.25f, { 747, 432 } }, { { 746, 431 }, 1.5f, { 746, 432 } }, { { 746, 431 }, 2.0f, { 746, 431 } },
        { { 932, 539 }, 1.5f, { 932, 540 } },  { { 748, 432 }, 1.25f, { 748, 432 } }, { { 746, 431 }, 1.0f, { 746, 431 } },
        { { 821, 474 }, 1.75f, { 822, 475 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QXVEditorScaleRules::sizeThroughHostTransform (c.size, juce::AffineTransform::scale (c.hostScale)), c.handedBack)
            << c.size.x << "x" << c.size.y << " through " << c.hostScale;
}

TEST (EditorScale, ScaleMessagesRoundWhereOpeningTruncates)
{
    // Resizing rounds 820.6 up to 821, where opening truncates it to 820; both give 474 for 474.1.
    EXPECT_EQ (QXVEditorScaleRules::resizedSize (base, 1.1), juce::Point<int> (821, 474));
    EXPECT_EQ (QXVEditorScaleRules::openingSize (base, 1.1), juce::Point<int> (820, 474));
    EXPECT_EQ (QXVEditorScaleRules::resizedSize (base, 2.0), juce::Point<int> (1492, 862));
}
} // namespace
