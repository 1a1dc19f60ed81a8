/*
 * Keeps a resampled copy of embedded image data sized to its bounds at the current physical pixel
 * scale, and draws that copy mapped onto the bounds.
 */
#include "QXVScaledImage.h"

void QXVScaledImage::_updateImage()
{
    // Empty bounds leave the current image untouched, while data that fails to decode clears it.
    if (data == nullptr || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    const auto decoded = juce::ImageCache::getFromMemory (data, dataSize);
    if (! decoded.isValid())
    {
        image = {};
        return;
    }
    // For bounds of 100 by 50 at scale 2, the copy is 200 by 100 pixels.
    const auto width = juce::roundToInt (bounds.getWidth() * scale);
    const auto height = juce::roundToInt (bounds.getHeight() * scale);
    image = width > 0 && height > 0 ? decoded.rescaled (width, height, juce::Graphics::highResamplingQuality) : juce::Image();
}

void QXVScaledImage::setBounds (juce::Rectangle<float> area)
{
    if (area == bounds)
        return;
    bounds = area;
    // An image not yet made is left for draw, which builds it on the first paint.
    if (image.isValid())
        _updateImage();
}

void QXVScaledImage::draw (juce::Graphics& g)
{
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // scale starts at 0, so the first draw always builds the image. A move to a display with
    // another pixel scale rebuilds it.
    if (physicalScale != scale || ! image.isValid())
    {
        scale = physicalScale;
        _updateImage();
    }
    if (! image.isValid())
        return;
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f || g.getClipBounds().isEmpty())
        return;

    auto transform = juce::AffineTransform();
    // Maps image pixels back onto the bounds: a 200 by 100 copy in 100 by 50 bounds gets factors
    // of 0.5.
    if (image.getWidth() >= 1 && image.getHeight() >= 1)
        transform = juce::AffineTransform::scale (bounds.getWidth() / (float) image.getWidth(), bounds.getHeight() / (float) image.getHeight());
    g.drawImageTransformed (image, transform.translated (bounds.getX(), bounds.getY()));
}
