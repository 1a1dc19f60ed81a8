#include "QXVEmbeddedTypeface.h"

const juce::Typeface::Ptr& QXVEmbeddedTypeface::get() const
{
    std::call_once (mCreated, [this] {
        mTypeface = juce::Typeface::createSystemTypefaceFor (mData, mDataSize);
        // The font files are part of the module; should one still fail to load, text falls back
        // to the system's sans-serif face instead of every font built on it failing.
        if (mTypeface == nullptr)
            mTypeface = juce::Font::getDefaultTypefaceForFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain));
    });
    return mTypeface;
}
