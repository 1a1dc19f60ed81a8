// The editor's scale setting as the window reads it: damaged values count as missing and are
// replaced by the default snapped for the display the window is on.

#include "frame/QXVGlobalInfoDefines.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace orbitone::test;

namespace
{
// The default scale snapped for the display: 1.0 wherever a 1.0 window fits (the tests' usual
// 1920x1080 screen), 0.8 on a 640x480 one.
std::optional<double> snappedDefaultForThisDisplay()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return std::nullopt;
    const auto usable = display->userArea;
    if (usable.getWidth() >= 754 && usable.getHeight() >= 454)
        return 1.0;
    if (usable.getWidth() == 640 && usable.getHeight() == 480)
        return 0.8;
    return std::nullopt;
}

TEST (EditorScaleSetting, DamagedValuesAreReplacedAndValidOnesKept)
{
    const auto snappedDefault = snappedDefaultForThisDisplay();
    if (! snappedDefault)
        GTEST_SKIP() << "a screen of 1920x1080 or 640x480 is needed";
    const double fallback = *snappedDefault;

    struct Case
    {
        const char* name;
        juce::var stored;
        double read;
    };
    const Case cases[] {
        { "missing", {}, fallback },
        { "zero", 0.0, fallback },
        { "negative", -2.0, fallback },
        { "not a number", std::numeric_limits<double>::quiet_NaN(), fallback },
        { "text", "huge", fallback },
        { "beyond the limits", 9.0, fallback },
        { "a defined factor", 1.1, 1.1 },
        { "a width ratio", 820.0 / 746.0, 820.0 / 746.0 },
        { "the largest limit", 4.0, 4.0 },
    };

    UiTestProcessor processor;
    auto& tree = processor.globalInfo().getGlobalValueTree();
    const auto& key = QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR;
    UiTestEditor editor (&processor, 746, 431);
    editor.setBaseSize (746, 431);

    for (const auto& c : cases)
    {
        if (c.stored.isVoid())
            tree.removeProperty (key, nullptr);
        else
            tree.setProperty (key, c.stored, nullptr);
        EXPECT_DOUBLE_EQ (editor.getScaleFactor(), c.read) << c.name;
        EXPECT_DOUBLE_EQ ((double) tree.getProperty (key), c.read) << c.name << ": the setting afterwards";
    }
}

TEST (EditorScaleSetting, TheDefaultFitsTheDisplayTheWindowIsOn)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        GTEST_SKIP() << "no display";

    UiTestProcessor processor;
    UiTestEditor editor (&processor, 746, 431); // reads the settings file as it opens
    processor.globalInfo().getGlobalValueTree().removeProperty (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, nullptr);
    // A base size 1.2 times the usable area: 0.8 of it would fill 96 % of the height, more than
    // a window may; 0.7 fits.
    editor.setBaseSize (juce::roundToInt (display->userArea.getWidth() * 1.2), juce::roundToInt (display->userArea.getHeight() * 1.2));
    TestWindow window (editor, 746, 431);
    EXPECT_DOUBLE_EQ (editor.getScaleFactor(), 0.7);
}
} // namespace
