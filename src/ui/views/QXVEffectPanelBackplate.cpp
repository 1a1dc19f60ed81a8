/*
 * Keeps the embedded image in a QXVScaledImage and resamples it only when the resource, the size
 * or the physical pixel scale changes. Paint clips to a rounded rectangle and stretches the
 * rendered image over the stored bounds. Buffering to an image caches that drawing, so unchanged
 * repaints reuse it.
 */
#include "QXVEffectPanelBackplate.h"

QXVEffectPanelBackplate::QXVEffectPanelBackplate (QXVProcessorInterface* processorInterface) : QXVComponent (processorInterface)
{
    // Starting at 1 means the first paint on a display of scale 1 finds no change, leaving
    // rendering to resized and setImageResource.
    mScaledImage.scale = 1.0f;
    setBufferedToImage (true);
}

QXVEffectPanelBackplate::~QXVEffectPanelBackplate() = default;

void QXVEffectPanelBackplate::setImageResource (const void* data, std::size_t size)
{
    mScaledImage.data = data;
    mScaledImage.dataSize = (int) size;
    // Dropping the old picture at once means a null or not-yet-sized resource draws nothing rather
    // than the previous image.
    mScaledImage.image = {};
    _render();
    repaint();
}

void QXVEffectPanelBackplate::resized()
{
    const auto area = getLocalBounds().toFloat();
    // Equal bounds return early, so no needless resample happens.
    if (area == mScaledImage.bounds)
        return;
    mScaledImage.bounds = area;
    // Rendered whenever a resource is set, not only once an image exists: at a pixel scale of 1
    // nothing else would ever load it.
    _render();
}

void QXVEffectPanelBackplate::paint (juce::Graphics& g)
{
    if (! isVisible())
        return;

    juce::Path rounded;
    rounded.addRoundedRectangle (getLocalBounds().toFloat(), cornerSize);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (rounded);

    const float physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A change, such as a move to a display of scale 2, renders once. Later paints at that scale
    // only draw.
    if (physicalScale != mScaledImage.scale)
    {
        mScaledImage.scale = physicalScale;
        _render();
    }

    const auto& image = mScaledImage.image;
    const auto& bounds = mScaledImage.bounds;
    if (! image.isValid() || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f || g.getClipBounds().isEmpty())
        return;

    auto transform = juce::AffineTransform();
    // Maps image pixels onto the bounds. A 400x300 rendering for 200x150 bounds at scale 2 is
    // drawn at 0.5.
    if (image.getWidth() > 0 && image.getHeight() > 0)
        transform = juce::AffineTransform::scale (bounds.getWidth() / (float) image.getWidth(), bounds.getHeight() / (float) image.getHeight());
    g.drawImageTransformed (image, transform.translated (bounds.getX(), bounds.getY()));
}

void QXVEffectPanelBackplate::_render()
{
    // Without data or with empty bounds nothing renders and the count stays, so the count reflects
    // only actual renders.
    if (mScaledImage.data == nullptr || mScaledImage.bounds.isEmpty())
        return;
    mScaledImage._updateImage();
    ++mRenderCount;
}
