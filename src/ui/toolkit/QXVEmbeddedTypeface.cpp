#include "QXVEmbeddedTypeface.h"

#include <juce_events/juce_events.h>

struct QXVEmbeddedTypeface::Holder : private juce::DeletedAtShutdown
{
    Holder (const QXVEmbeddedTypeface& ownerToUse, juce::Typeface::Ptr typefaceToHold) : owner (ownerToUse), typeface (std::move (typefaceToHold)) {}

    ~Holder() override
    {
        const std::lock_guard<std::mutex> lock (owner.mLock);
        owner.mHolder = nullptr;
    }

    const QXVEmbeddedTypeface& owner;
    juce::Typeface::Ptr typeface;
};

QXVEmbeddedTypeface::~QXVEmbeddedTypeface() { delete mHolder; }

juce::Typeface::Ptr QXVEmbeddedTypeface::get() const
{
    {
        const std::lock_guard<std::mutex> lock (mLock);
        if (mHolder != nullptr)
            return mHolder->typeface;
    }

    auto typeface = juce::Typeface::createSystemTypefaceFor (mData, mDataSize);
    // The font files are part of the module; should one still fail to load, text falls back to
    // the system's sans-serif face instead of every font built on it failing.
    if (typeface == nullptr)
        typeface = juce::Font::getDefaultTypefaceForFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain));

    const std::lock_guard<std::mutex> lock (mLock);
    if (mHolder == nullptr)
        mHolder = new Holder (*this, typeface);
    return mHolder->typeface;
}
