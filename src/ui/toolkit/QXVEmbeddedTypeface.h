#pragma once

#include <juce_graphics/juce_graphics.h>

#include <mutex>

// A typeface made from a whole embedded font file the first time it is read. Creating typefaces
// needs the font engine, so nothing is made while the module loads; the object itself is a
// constant that any unit may name.
class QXVEmbeddedTypeface
{
public:
    QXVEmbeddedTypeface (const void* fontData, size_t fontDataSize) noexcept : mData (fontData), mDataSize (fontDataSize) {}

    const juce::Typeface::Ptr& get() const;
    operator const juce::Typeface::Ptr&() const { return get(); }
    juce::Typeface* operator->() const { return get().get(); }

private:
    const void* mData;
    size_t mDataSize;
    mutable std::once_flag mCreated;
    mutable juce::Typeface::Ptr mTypeface;
};
