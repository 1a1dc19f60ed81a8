#pragma once

#include "QXVEmbeddedTypeface.h"

#include <memory>
#include <mutex>

// A font of the type scale: an embedded typeface at a point height with an extra kerning factor
// (0 leaves JUCE's default). Made on first read; copies share the font's state.
class QXVEmbeddedFont
{
public:
    QXVEmbeddedFont (const QXVEmbeddedTypeface& typeface, float pointHeight, float extraKerningFactor = 0.0f) noexcept
        : mTypeface (typeface), mPointHeight (pointHeight), mExtraKerningFactor (extraKerningFactor)
    {
    }

    const juce::Font& get() const;
    operator const juce::Font&() const { return get(); }
    const juce::Font* operator->() const { return &get(); }

private:
    const QXVEmbeddedTypeface& mTypeface;
    float mPointHeight;
    float mExtraKerningFactor;
    mutable std::once_flag mCreated;
    mutable std::unique_ptr<juce::Font> mFont;
};
