#pragma once

#include "QXVEmbeddedTypeface.h"

#include <mutex>

// A font of the type scale: an embedded typeface at a point height with an extra kerning factor
// (0 leaves JUCE's default). Made on first read and, like its typeface, released when JUCE shuts
// down; copies share the font's state.
class QXVEmbeddedFont
{
public:
    QXVEmbeddedFont (const QXVEmbeddedTypeface& typeface, float pointHeight, float extraKerningFactor = 0.0f) noexcept
        : mTypeface (typeface), mPointHeight (pointHeight), mExtraKerningFactor (extraKerningFactor)
    {
    }
    ~QXVEmbeddedFont();

    juce::Font get() const;
    operator juce::Font() const { return get(); }

private:
    struct Holder;

    const QXVEmbeddedTypeface& mTypeface;
    float mPointHeight;
    float mExtraKerningFactor;
    mutable std::mutex mLock;
    mutable Holder* mHolder = nullptr;

    JUCE_DECLARE_NON_COPYABLE (QXVEmbeddedFont)
};
