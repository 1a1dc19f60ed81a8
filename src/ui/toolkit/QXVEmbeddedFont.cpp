#include "QXVEmbeddedFont.h"

const juce::Font& QXVEmbeddedFont::get() const
{
    std::call_once (mCreated, [this] {
        auto font = juce::Font (mTypeface.get()).withPointHeight (mPointHeight);
        if (mExtraKerningFactor != 0.0f)
            font.setExtraKerningFactor (mExtraKerningFactor);
        mFont = std::make_unique<juce::Font> (font);
    });
    return *mFont;
}
