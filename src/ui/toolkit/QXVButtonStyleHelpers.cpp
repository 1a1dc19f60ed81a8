/*
 * Stateless helpers for styles: text and icon width measurement, a darkened colour, pill and
 * rounded-rectangle paths, and a painter for a pill with an inner disc that has off and on looks.
 */
#include "QXVButtonStyleHelpers.h"

#include "QXVInterfaceDefines.h"

#include <limits>

juce::Rectangle<float> QXVButtonStyleHelpers::getStringBounds (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // −1 takes all glyphs, and true counts whitespace, so trailing spaces widen the result, unlike
    // getInkWidth.
    return glyphs.getBoundingBox (0, -1, true);
}

float QXVButtonStyleHelpers::getInkWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    // The maximum float width means the line is never shortened, and false turns off the ellipsis.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, std::numeric_limits<float>::max(), false);
    juce::Rectangle<float> ink;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto bounds = glyphs.getGlyph (i).getBounds();
        // Glyphs with empty bounds, such as spaces, are skipped. Empty text returns 0.
        if (! bounds.isEmpty())
            ink = ink.isEmpty() ? bounds : ink.getUnion (bounds);
    }
    return ink.getWidth();
}

float QXVButtonStyleHelpers::getOutlineWidth (const QXVSvg& svg)
{
    // Width of the drawable's outline path, or 0 when there is no drawable.
    return svg.drawable != nullptr ? svg.drawable->getOutlineAsPath().getBounds().getWidth() : 0.0f;
}

float QXVButtonStyleHelpers::getNaturalWidth (const QXVSvg& svg)
{
    // The content area is used when it has a width. Otherwise the drawable's bounds are used, and
    // with neither the result is 0.
    const auto area = svg.getContentArea();
    if (area.getWidth() > 0.0f)
        return area.getWidth();
    return svg.drawable != nullptr ? svg.drawable->getDrawableBounds().getWidth() : 0.0f;
}

juce::Colour QXVButtonStyleHelpers::darken (juce::Colour colour)
{
    // Each colour channel is divided by 1.4 and truncated, and alpha is kept. For example, 200
    // becomes 142.
    const auto scale = [] (juce::uint8 channel) { return (juce::uint8) ((float) channel / 1.4f); };
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
}

juce::Path QXVButtonStyleHelpers::makeHalfInsetPill (int width, int height)
{
    // For example, 40×20 gives the rectangle (0.5, 0.5, 39, 19) with radius 9.5.
    const auto w = (float) juce::jmax (0, width - 1), h = (float) juce::jmax (0, height - 1);
    juce::Path pill;
    pill.addRoundedRectangle (0.5f, 0.5f, w, h, h / 2.0f, h / 2.0f, true, true, true, true);
    return pill;
}

juce::Path QXVButtonStyleHelpers::makeOneInsetPill (int width, int height)
{
    // The radius is half the full height while the rectangle is 2 pixels shorter. For h = 20, the
    // rectangle is 18 tall with radius 10, which JUCE limits to half the side, 9.
    const auto radius = (float) height / 2.0f;
    juce::Path pill;
    pill.addRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, width - 2), (float) juce::jmax (0, height - 2), radius, radius, true, true,
                              true, true);
    return pill;
}

juce::Rectangle<float> QXVButtonStyleHelpers::getInnerEllipse (int width, int height)
{
    // A 2-pixel inset on every side. Zero or tiny sizes clamp to an empty rectangle.
    return { 2.0f, 2.0f, (float) juce::jmax (0, width - 4), (float) juce::jmax (0, height - 4) };
}

juce::Path QXVButtonStyleHelpers::makeRectangle (juce::Rectangle<float> area, float radius, bool topLeft, bool topRight, bool bottomLeft,
                                                 bool bottomRight)
{
    juce::Path shape;
    shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, radius, topLeft, topRight, bottomLeft,
                               bottomRight);
    return shape;
}

void QXVButtonStyleHelpers::paintDiscPill (juce::Graphics& g, const juce::Path& outline, int width, int height, bool on, bool isMouseOver,
                                           std::pair<juce::Colour, juce::Colour> onFill, std::pair<juce::Colour, juce::Colour> onDisc)
{
    using namespace QXVInterfaceDefines;
    // Off: a flat fill, plus a 1-pixel outline when hovered. Both colour pairs are ignored in this
    // case.
    if (! on)
    {
        g.setColour (Colors::MONO_600);
        g.fillPath (outline);
        if (isMouseOver)
        {
            g.setColour (Colors::PURPS_200);
            g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
        return;
    }
    const auto w = (float) width, h = (float) height;
    // Each gradient runs from the top-left corner to (w, h).
    const auto diagonal = [w, h] (std::pair<juce::Colour, juce::Colour> colours)
    { return juce::ColourGradient (colours.first, 0.0f, 0.0f, colours.second, w, h, false); };
    // On and hovered: a flat fill, and a fixed disc gradient that replaces the one passed in.
    if (isMouseOver)
    {
        g.setColour (Colors::MONO_000);
        onDisc = { Colors::PURPS_200, Colors::PURPS_400 };
    }
    else
        g.setGradientFill (diagonal (onFill));
    g.fillPath (outline);
    // The disc is drawn last, on top of the fill, inset by 2 pixels.
    g.setGradientFill (diagonal (onDisc));
    g.fillEllipse (getInnerEllipse (width, height));
}
