#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

// How big the editor window is: the stored scale read back, the defined scale nearest to a
// request that fits a display, and the sizes the window takes. Plain functions of their
// arguments, so the window and its tests share them.
struct QXVEditorScaleRules
{
    // The window's size limits, as multiples of the base size.
    static constexpr double minimumScale = 0.5;
    static constexpr double maximumScale = 4.0;
    // With no display at all no defined factor above this is chosen.
    static constexpr double noDisplayCap = 2.0;
    // The part of a display's usable area the window may fill.
    static constexpr double usableWidthShare = 0.99;
    static constexpr double usableHeightShare = 0.95;

    // A display as the window sees it: its whole area and the part windows may use.
    struct DisplayArea
    {
        juce::Rectangle<int> totalArea;
        juce::Rectangle<int> userArea;
    };

    // The usable area of the display a window centred at this point is on: the first whose whole
    // area contains the point, else the one whose centre is nearest (the later one of equals);
    // nothing without displays.
    static std::optional<juce::Rectangle<int>> findUsableArea (juce::Point<int> windowCentre,
                                                               const std::vector<DisplayArea>& displays);

    // A stored scale as a number, or nothing when it is absent or damaged: not a finite number
    // (text that is not wholly a number included) or outside the window's limits.
    static std::optional<double> readStoredScale (const juce::var& stored);

    // The defined factor nearest to the request whose window fits the usable area (no area: no
    // display); on a tie the smaller factor, and the smallest factor when none fits.
    static double snapToDefinedScaleFactor (double requested, juce::Point<int> baseSize,
                                            std::optional<juce::Rectangle<int>> usableArea);

    // Whether a window of this size is too large for the usable area.
    static bool exceedsDisplay (juce::Point<int> size, juce::Rectangle<int> usableArea);

    // The size a window opens at (truncated) and the size a scale message gives (rounded).
    static juce::Point<int> openingSize (juce::Point<int> baseSize, double scale);
    static juce::Point<int> resizedSize (juce::Point<int> baseSize, double scale);

    // The scale a window of this width stands for.
    static double scaleForWidth (juce::Point<int> baseSize, int width) { return (double) width / (double) baseSize.x; }

    // The size a plug-in wrapper hands back to an editor of this size drawn through the host's
    // transform: it measures the editor in its own pixels as the smallest whole-pixel area around
    // it, and the editor in the editor's the same way, so a size can come back a pixel or two larger.
    static juce::Point<int> sizeThroughHostTransform (juce::Point<int> size, const juce::AffineTransform& hostTransform);

    // What an opening window does: its size, and the scale it leaves stored (the stored one, or the
    // defined one it was fitted to).
    struct Opening
    {
        juce::Point<int> size;
        double storedScale;
    };
    static Opening open (const juce::var& stored, juce::Point<int> baseSize, std::optional<juce::Rectangle<int>> usableArea);
};
