#pragma once

#include "QXVStackShadow.h"

#include <juce_graphics/juce_graphics.h>

// A numbered preset of one or two blurred shadows of a path, rendered once into a cached image
// and drawn from the cache until the owner invalidates it.
class QXVNewShadows
{
public:
    // 0..31 are the presets; 32 (or any other value) is no shadow.
    using QXVNewShadowsMode = int;
    static constexpr QXVNewShadowsMode NoShadow = 32;

    QXVNewShadows() = default;

    // A new mode replaces the shadow list and invalidates the cache; the current mode keeps both.
    void setShadowMode (QXVNewShadowsMode mode);
    QXVNewShadowsMode getShadowMode() const noexcept { return mMode; }

    // Draws the stack for the path into the bounds, re-rendering the cache first when it is
    // invalid. A cache of another size is stretched: owners that resize clear mCacheValid.
    void renderForPath (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path path);

    const juce::Image& getCachedImage() const noexcept { return mCachedImage; }

    // The shadows of one preset, in drawing order.
    static juce::Array<QXVStackShadow> getPresetShadows (QXVNewShadowsMode mode);

private:
    void _renderShadow (juce::Graphics& g, const juce::Path& path, const QXVStackShadow& shadow) const;

    juce::Image mCachedImage;

public:
    bool mCacheValid = false;
    juce::Path mLastPath;

private:
    QXVNewShadowsMode mMode = NoShadow;

public:
    juce::Array<QXVStackShadow> mShadows;
    int mPathOffsetX = 0;
    int mPathOffsetY = 0;
};
