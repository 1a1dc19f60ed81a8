#pragma once

#include "QXVSvg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

// Shapes and measurements that several button styles share.
class QXVButtonStyleHelpers
{
public:
    // The bounds of the text laid out on one line at the origin, white space
    // included.
    static juce::Rectangle<float> getStringBounds (const juce::Font& font, const juce::String& text);
    // The width of the union of the glyph bounds of a one-line layout; glyphs
    // with no area and an empty text count nothing.
    static float getInkWidth (const juce::Font& font, const juce::String& text);

    static bool hasSvgData (const QXVSvg& svg) { return svg.data != nullptr && svg.dataSize > 0; }
    // The width the icon's drawable covers with all its shapes (0 without a
    // drawable).
    static float getOutlineWidth (const QXVSvg& svg);
    // The width of the icon's view box, its natural width.
    static float getNaturalWidth (const QXVSvg& svg);

    // Red, green and blue divided by 1.4 and truncated; alpha kept.
    static juce::Colour darken (juce::Colour colour);

    // A pill inside a half-pixel inset: corner radius half its own height.
    static juce::Path makeHalfInsetPill (int width, int height);
    // A pill one pixel inside the button with the corner radius of the full
    // button height.
    static juce::Path makeOneInsetPill (int width, int height);
    // The disc inside the one-pixel pill, 2 pixels in from every edge.
    static juce::Rectangle<float> getInnerEllipse (int width, int height);

    // The disc pills. Off: a flat MONO_600 fill, outlined in PURPS_200 under the mouse. On: the
    // outline filled with onFill and the inner disc with onDisc; on and under the mouse a MONO_000
    // rim around a PURPS_200 to PURPS_400 disc. Both gradients run from (0, 0) to (w, h).
    static void paintDiscPill (juce::Graphics& g, const juce::Path& outline, int width, int height, bool on, bool isMouseOver,
                               std::pair<juce::Colour, juce::Colour> onFill, std::pair<juce::Colour, juce::Colour> onDisc);

    // A rectangle with only the chosen corners rounded.
    static juce::Path makeRectangle (juce::Rectangle<float> area, float radius, bool topLeft, bool topRight, bool bottomLeft,
                                     bool bottomRight);
};
