/*
 * Builds layered, blurred shadows for a path from fixed presets and caches the result as an image.
 * setShadowMode copies the table rows of one mode into mShadows and marks the cache stale. On the
 * next renderForPath, every layer is drawn into an ARGB image the size of the bounds, and that
 * image is drawn on each call after that. _renderShadow draws one layer: it fills the moved and
 * spread shape into a single-channel mask, or strokes it for inner layers, blurs the mask with
 * stack blur, and paints it in the layer colour, clipped to the path when inner. In this file only
 * setShadowMode clears mCacheValid, so the image is rebuilt only after a switch to a different
 * mode.
 */
#include "QXVNewShadows.h"
#include "QXVStackBlur.h"

#include <cmath>

namespace
{
// One row is one shadow layer; all rows with the same mode together make up that preset.
struct PresetEntry
{
    int mode;
    juce::uint32 argb;
    int offsetX, offsetY, radius;
    bool inner;
};

// Raised surfaces pair a light highlight up-left with a dark shadow down-right (0-1, 9-15, 27-30);
// 3-8 and 18-23 are elevation levels; 2, 16, 17 and 26 are insets; 24 shades above and below,
// 25 to the right.
constexpr PresetEntry presetTable[] = {
    { 0, 0x40606170, 3, 3, 6, false },    { 0, 0xffffffff, -3, -3, 4, false }, //
    { 1, 0x40606170, 2, 2, 4, false },    { 1, 0xffffffff, -2, -2, 4, false }, //
    { 2, 0x52606170, 0, 1, 4, true },                                          //
    { 3, 0x29606170, 0, 1, 2, false },    { 3, 0x1428293d, 0, 0, 1, false },   //
    { 4, 0x29606170, 0, 2, 4, false },    { 4, 0x0a28293d, 0, 0, 1, false },   //
    { 5, 0x29606170, 0, 4, 8, false },    { 5, 0x0a28293d, 0, 0, 2, false },   //
    { 6, 0x29606170, 0, 8, 16, false },   { 6, 0x0a28293d, 0, 2, 4, false },   //
    { 7, 0x29606170, 0, 16, 24, false },  { 7, 0x0a28293d, 0, 2, 8, false },   //
    { 8, 0x29606170, 0, 20, 32, false },  { 8, 0x0a28293d, 0, 2, 8, false },   //
    { 9, 0xbf434b55, -2, -2, 10, false }, { 9, 0x45060809, 3, 3, 10, false },  //
    { 10, 0xcc434b55, -4, -4, 11, false }, { 10, 0x40060809, 4, 5, 11, false }, //
    { 11, 0x75060809, 5, 8, 20, false },  { 11, 0x0affffff, -8, -6, 24, false }, //
    { 12, 0xff535b69, -2, -2, 10, false }, { 12, 0x4c060809, 3, 3, 10, false }, //
    { 13, 0xcc535b69, -5, -5, 11, false }, { 13, 0x42060809, 5, 6, 11, false }, //
    { 14, 0xff535b69, -8, -6, 24, false }, { 14, 0x7a060809, 5, 8, 20, false }, //
    { 15, 0x876c788c, -2, -2, 4, false }, { 15, 0x59272c33, 2, 2, 4, false },  //
    { 16, 0x52000000, 0, 1, 4, true },                                         //
    { 17, 0x52000000, 0, 1, 1, true },                                         //
    { 18, 0x52000000, 0, 1, 2, false },   { 18, 0x1428293d, 0, 0, 1, false },  //
    { 19, 0x52000000, 0, 2, 4, false },   { 19, 0x0a000000, 0, 0, 1, false },  //
    { 20, 0x52000000, 0, 4, 8, false },   { 20, 0x0a000000, 0, 0, 2, false },  //
    { 21, 0x52000000, 0, 8, 16, false },  { 21, 0x0a000000, 0, 2, 4, false },  //
    { 22, 0x52000000, 0, 16, 24, false }, { 22, 0x0a000000, 0, 2, 8, false },  //
    { 23, 0x52000000, 0, 20, 32, false }, { 23, 0x0a000000, 0, 2, 8, false },  //
    { 24, 0x29000000, 0, 2, 4, false },   { 24, 0x29000000, 0, -2, 4, false }, //
    { 25, 0x33000000, 1, 0, 4, false },                                        //
    { 26, 0x52000000, 0, -2, 2, true },   { 26, 0x52000000, 0, 2, 2, true },   //
    { 27, 0xbf535b69, -1, -1, 4, false }, { 27, 0x540a0b0d, 2, 2, 4, false },  //
    { 28, 0xbf535b69, -1, -1, 4, false }, { 28, 0x540a0b0d, 1, 1, 5, false },  //
    { 29, 0x66535b69, -2, -2, 3, false }, { 29, 0x5c090a0c, 3, 3, 4, false },  //
    { 30, 0x66535b69, -1, -1, 4, false }, { 30, 0x5c090a0c, 2, 2, 5, false },  //
    { 31, 0xa1000000, 0, 1, 2, false },
};
} // namespace

juce::Array<QXVStackShadow> QXVNewShadows::getPresetShadows (QXVNewShadowsMode mode)
{
    // Rows are taken in table order, so earlier layers are painted first. A mode with no rows
    // gives an empty list, and nothing is drawn.
    juce::Array<QXVStackShadow> shadows;
    for (const auto& entry : presetTable)
        if (entry.mode == mode)
            shadows.add ({ juce::Colour (entry.argb), entry.offsetX, entry.offsetY, entry.radius, 0, entry.inner });
    return shadows;
}

void QXVNewShadows::setShadowMode (QXVNewShadowsMode mode)
{
    // Setting the current mode again keeps the cached image, so calling this on every paint costs
    // nothing.
    if (mode == mMode)
        return;

    // clearQuick keeps the storage and minimiseStorageOverheads then frees it before the new
    // layers are added.
    mShadows.clearQuick();
    mShadows.minimiseStorageOverheads();
    mShadows.addArray (getPresetShadows (mode));
    mMode = mode;
    mCacheValid = false;
}

void QXVNewShadows::renderForPath (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path path)
{
    if (! mCacheValid)
    {
        const auto width = juce::jmax (0, bounds.getWidth());
        const auto height = juce::jmax (0, bounds.getHeight());
        // A cached image of the right size is cleared and reused. A zero or negative size leaves
        // no image, so nothing is drawn.
        if (mCachedImage.isValid() && mCachedImage.getWidth() == width && mCachedImage.getHeight() == height)
            mCachedImage.clear (mCachedImage.getBounds());
        else if (width > 0 && height > 0)
            mCachedImage = juce::Image (juce::Image::ARGB, width, height, true);
        else
            mCachedImage = {};

        // The path is a copy, so this offset does not move the caller's path.
        path.applyTransform (juce::AffineTransform::translation ((float) mPathOffsetX, (float) mPathOffsetY));

        if (mCachedImage.isValid())
        {
            juce::Graphics cacheGraphics (mCachedImage);
            for (const auto& shadow : mShadows)
                _renderShadow (cacheGraphics, path, shadow);
        }
        mCacheValid = true;
    }

    // The cache is stretched to the bounds when its size differs from them.
    if (mCachedImage.isValid())
        g.drawImage (mCachedImage, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), 0, 0,
                     mCachedImage.getWidth(), mCachedImage.getHeight(), false);

    mLastPath.swapWithPath (path);
}

void QXVNewShadows::_renderShadow (juce::Graphics& g, const juce::Path& path, const QXVStackShadow& shadow) const
{
    const auto pathBounds = path.getBounds();
    const auto x0 = (int) std::floor (pathBounds.getX());
    const auto y0 = (int) std::floor (pathBounds.getY());
    const auto x1 = (int) std::ceil (pathBounds.getRight());
    const auto y1 = (int) std::ceil (pathBounds.getBottom());

    // Leaves room for the blur. Example: path bounds (0,0,40,40), offset (0,2) and radius 4 give
    // (0,2,40,40) grown by 5 to (-5,-3,50,50), which is then limited to the clip area grown by the
    // same amount.
    const auto grow = shadow.radius + 1;
    const auto area = juce::Rectangle<int> (x0, y0, x1 - x0, y1 - y0)
                          .translated (shadow.offsetX, shadow.offsetY)
                          .expanded (grow)
                          .getIntersection (g.getClipBounds().expanded (grow));
    // An area under 3 px on either side is skipped.
    if (area.getWidth() < 3 || area.getHeight() < 3)
        return;

    juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics maskGraphics (mask);
        maskGraphics.setColour (juce::Colours::white);

        // Moves the path into the mask's own coordinates, with the layer offset included.
        auto transform = juce::AffineTransform::translation ((float) (shadow.offsetX - area.getX()), (float) (shadow.offsetY - area.getY()));
        // The spread grows or shrinks the shape about its centre. An axis without extent (an
        // empty path, a horizontal or vertical line) has nothing to scale.
        const auto extentX = x1 - x0;
        const auto extentY = y1 - y0;
        if (shadow.spread != 0)
        {
            // Outer layers grow and inner layers shrink: a spread of 2 on a 40 px extent scales by
            // 1.05.
            const auto signedSpread = (shadow.inner ? -1.0f : 1.0f) * (float) shadow.spread;
            const auto scaleX = extentX > 0 ? 1.0f + signedSpread / (float) extentX : 1.0f;
            const auto scaleY = extentY > 0 ? 1.0f + signedSpread / (float) extentY : 1.0f;
            const auto centre = pathBounds.getCentre().transformedBy (transform);
            transform = transform.scaled (scaleX, scaleY, centre.x, centre.y);
        }

        // An inner layer strokes the outline instead of filling it; once blurred and clipped to
        // the path, it shades the edges from inside.
        if (shadow.inner)
            maskGraphics.strokePath (path,
                                     juce::PathStrokeType ((float) (2 * shadow.spread + 1), juce::PathStrokeType::mitered,
                                                           juce::PathStrokeType::butt),
                                     transform);
        else
            maskGraphics.fillPath (path, transform);
    }

    // A negative radius is treated as no blur.
    QXVStackBlur::applyStackBlurBW (mask, (unsigned int) juce::jmax (0, shadow.radius));

    g.setColour (shadow.colour);
    if (shadow.inner)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (path);
        // With the last argument true, the mask acts as alpha for the current colour.
        g.drawImageAt (mask, area.getX(), area.getY(), true);
    }
    else
    {
        g.drawImageAt (mask, area.getX(), area.getY(), true);
    }
}
