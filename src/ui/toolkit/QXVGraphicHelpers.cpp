/*
 * Stateless drawing helpers that paint straight into the caller's Graphics or return a path or
 * attributed string. Colours and the accidental typeface come from QXVInterfaceDefines.
 * fillAngleGradient is the only one that works pixel by pixel: it sizes a colour table with
 * getAngleGradientTableSize, renders into an off-screen image, then draws that image.
 */
#include "QXVGraphicHelpers.h"
#include "QXVInterfaceDefines.h"
#include "frame/QXVSharedDefines.h"
#include "parameters/QXVNoteHelpers.h"

#include <cmath>

using namespace QXVInterfaceDefines;

void QXVGraphicHelpers::drawInnerShadow (juce::Graphics& g, juce::Path path, juce::Colour colour, int radius, juce::Point<int> offset)
{
    juce::Graphics::ScopedSaveState state (g);

    // The frame is the path plus a rectangle 10 px larger on every side. Filled even-odd, its
    // inside is only the ring between them, so the ring's shadow falls into the path, and the clip
    // set below keeps it there until the saved state restores it.
    auto frame = path;
    frame.setUsingNonZeroWinding (false);
    const auto bounds = path.getBounds();
    frame.addRectangle (bounds.getX() - 10.0f, bounds.getY() - 10.0f, juce::jmax (0.0f, bounds.getWidth() + 20.0f),
                        juce::jmax (0.0f, bounds.getHeight() + 20.0f));

    g.reduceClipRegion (path);
    juce::DropShadow (colour, radius, offset).drawForPath (g, frame);
}

void QXVGraphicHelpers::paintPopupPanelBackplate (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize, bool)
{
    // The border is inset by half a pixel so the 1 px stroke lands on whole pixels inside the
    // area; jmax keeps a zero-sized area from giving a negative rectangle.
    const auto x = (float) area.getX();
    const auto y = (float) area.getY();
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();

    g.setGradientFill (juce::ColourGradient (Colors::MONO_500.withAlpha ((juce::uint8) 255), x, y,
                                             Colors::MONO_700.withAlpha ((juce::uint8) 255), x, y + h, false));
    g.fillRoundedRectangle (x, y, w, h, cornerSize);

    g.setGradientFill (juce::ColourGradient (Colors::MONO_400.withAlpha ((juce::uint8) 255), x, y,
                                             Colors::MONO_600.withAlpha ((juce::uint8) 255), x, y + h, false));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), cornerSize, 1.0f);
}

void QXVGraphicHelpers::paintPopupDarkFill (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize)
{
    const auto bounds = area.toFloat();
    g.setColour (Colors::MONO_900);
    g.fillRoundedRectangle (bounds, cornerSize);

    // Only the y coordinates matter for this vertical shade: alpha 0x40 at the top edge, fading to
    // 0 eight pixels down, and adding nothing to the MONO_900 below that.
    g.setGradientFill (juce::ColourGradient (Colors::BLACK.withAlpha ((juce::uint8) 0x40), 0.0f, bounds.getY(),
                                             Colors::BLACK.withAlpha ((juce::uint8) 0), 0.0f, bounds.getY() + 8.0f, false));
    g.fillRoundedRectangle (bounds, cornerSize);
}

int QXVGraphicHelpers::getAngleGradientTableSize (const juce::ColourGradient& gradient)
{
    // About three entries per pixel of gradient length, at least 1 and at most 256 per interval
    // between colours: two colours 50 px apart give 150, 100 px apart give 300, capped to 256.
    const auto distance = gradient.point1.getDistanceFrom (gradient.point2);
    if (distance < 1.0f)
        return 1;
    const auto maxSize = juce::jmax (1, (gradient.getNumColours() - 1) * 256);
    return juce::jlimit (1, maxSize, (int) (3.0f * distance));
}

void QXVGraphicHelpers::fillAngleGradient (juce::Graphics& g, const juce::ColourGradient& gradient, juce::Rectangle<int> area, float angle)
{
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    if (w <= 0 || h <= 0)
        return;

    juce::Image image (juce::Image::ARGB, w, h, false);
    const auto tableSize = getAngleGradientTableSize (gradient);
    juce::HeapBlock<juce::PixelARGB> table ((size_t) tableSize);
    gradient.createLookupTable (table, tableSize);

    const auto x = area.getX();
    const auto y = area.getY();
    const auto cx = x + w / 2;
    const auto cy = y + h / 2;
    const auto offset = 0.8 * (double) angle;

    {
        // The bitmap data sits in its own block, so its writes reach the image before the image is
        // drawn below.
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int i = 0; i < h; ++i)
        {
            for (int j = 0; j < w; ++j)
            {
                const auto dx = (double) (x + j - cx);
                const auto dy = (double) (y + i - cy);
                // atan2 gives (-pi, pi], mapped to (0, 1] plus the offset, then wrapped to its
                // fraction. A pixel straight left of the centre gives 1, which wraps to 0, index 0
                // at angle 0. Straight right gives 0.5, index round(127.5) = 128 in a 256-entry
                // table. Angle 1.25 adds one whole turn and draws the same as 0.
                auto p = (std::atan2 (dy, dx) + juce::MathConstants<double>::pi) / juce::MathConstants<double>::twoPi + offset;
                // The clamp below 1 keeps k at most tableSize - 1 even after floating rounding.
                p = juce::jlimit (0.0, 0.9999999, p - std::floor (p));
                const auto k = juce::roundToInt (p * (tableSize - 1));

                // JUCE's table holds premultiplied pixels; premultiply the straight colour once.
                auto colour = table[k];
                colour.unpremultiply();
                const auto alpha = (juce::uint32) colour.getAlpha();
                // Alpha 0 clears every channel and full alpha keeps them. Otherwise each channel
                // is scaled with rounding: red 200 at alpha 128 becomes (200 * 128 + 127) / 256 =
                // 100.
                if (alpha == 0)
                    colour.setARGB (0, 0, 0, 0);
                else if (alpha < 255)
                    colour.setARGB ((juce::uint8) alpha, (juce::uint8) ((colour.getRed() * alpha + 127) / 256),
                                    (juce::uint8) ((colour.getGreen() * alpha + 127) / 256),
                                    (juce::uint8) ((colour.getBlue() * alpha + 127) / 256));
                *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (j, i)) = colour;
            }
        }
    }

    g.drawImageAt (image, x, y);
}

void QXVGraphicHelpers::drawHorizontalDividerLine (juce::Graphics& g, float y, float startX, float endX, const juce::Colour& edgeColour,
                                                   const juce::Colour& centreColour, float thickness)
{
    // Edge colour at both ends and the centre colour held flat from 40% to 60%, with ramps
    // between.
    juce::ColourGradient gradient (edgeColour, startX, y, edgeColour, endX, y, false);
    gradient.addColour (0.4, centreColour);
    gradient.addColour (0.6, centreColour);
    g.setGradientFill (gradient);
    g.drawLine (startX, y, endX, y, thickness);
}

juce::AttributedString QXVGraphicHelpers::escapeMusicalNotes (const juce::String& text, const juce::Font& font, const juce::Colour& colour)
{
    juce::AttributedString result;
    const auto accidentalFont = juce::Font (Fonts::MPLUS_ROUNDED.get()).withPointHeight (font.getHeightInPoints() / 3.0f * 2.0f);

    // The walk goes by code point, so each run is one whole character even when its UTF-8 takes
    // several bytes.
    for (auto character = text.getCharPointer(); ! character.isEmpty(); ++character)
    {
        const auto single = juce::String::charToString (*character);
        const bool isAccidental = single == QXVSpecialCharacters::SharpSymbol || single == QXVSpecialCharacters::FlatSymbol;
        result.append (single, isAccidental ? accidentalFont : font, colour);
    }
    return result;
}

juce::String QXVGraphicHelpers::getEscapedMusicNoteString (const juce::String& text) { return QXVNoteHelpers::get_plain_accidentals (text); }

juce::Path QXVGraphicHelpers::createCrescent (float centreX, float centreY, float radiusX, float radius, float angle)
{
    const auto pi = juce::MathConstants<float>::pi;
    juce::Path path;
    // Built around the origin with y downwards, 50 segments per arc. The ellipse half runs from
    // the bottom through the right side to the top, and the circle half returns down the right
    // side, so the crescent is radius - radiusX wide at its middle.
    path.startNewSubPath (0.0f, radius);
    for (int i = 1; i <= 49; ++i)
        path.lineTo (radiusX * std::sin ((float) i * pi / 50.0f), radius * std::cos ((float) i * pi / 50.0f));
    for (int i = 0; i <= 49; ++i)
        path.lineTo (radius * std::sin (pi - (float) i * pi / 50.0f), radius * std::cos (pi - (float) i * pi / 50.0f));
    path.closeSubPath();
    // Rotating before translating turns the shape about its own centre.
    path.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));
    return path;
}

void QXVGraphicHelpers::setPresetScrollBarStyle (juce::Viewport& viewport)
{
    // Only the vertical bar's colours are set; the thickness applies to both bars.
    auto& scrollBar = viewport.getVerticalScrollBar();
    scrollBar.setColour (juce::ScrollBar::backgroundColourId, Colors::MONO_100);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, Colors::MONO_400);
    viewport.setScrollBarThickness (4);
}
