#pragma once

#include <juce_graphics/juce_graphics.h>

#include <mutex>

// A typeface made from a whole embedded font file the first time it is read. Creating typefaces
// needs the font engine, so nothing is made while the module loads; the object itself is a
// constant that any unit may name. The typeface is released when JUCE shuts down (the last
// plug-in instance closing) and made again if a later instance reads it.
class QXVEmbeddedTypeface
{
public:
    QXVEmbeddedTypeface (const void* fontData, size_t fontDataSize) noexcept : mData (fontData), mDataSize (fontDataSize) {}
    ~QXVEmbeddedTypeface();

    juce::Typeface::Ptr get() const;
    operator juce::Typeface::Ptr() const { return get(); }
    juce::Typeface::Ptr operator->() const { return get(); }

private:
    struct Holder;

    const void* mData;
    size_t mDataSize;
    mutable std::mutex mLock;
    mutable Holder* mHolder = nullptr;

    JUCE_DECLARE_NON_COPYABLE (QXVEmbeddedTypeface)
};
