/*
 * Builds the font lazily on the first get(), from the typeface at the point height with the
 * kerning factor when it is not zero. A holder that JUCE deletes at shutdown keeps it, and clears
 * the owner's pointer under the lock so a later read builds it again.
 */
#include "QXVEmbeddedFont.h"

#include <juce_events/juce_events.h>

struct QXVEmbeddedFont::Holder : private juce::DeletedAtShutdown
{
    Holder (const QXVEmbeddedFont& ownerToUse, const juce::Font& fontToHold) : owner (ownerToUse), font (fontToHold) {}

    ~Holder() override
    {
        const std::lock_guard<std::mutex> lock (owner.mLock);
        owner.mHolder = nullptr;
    }

    const QXVEmbeddedFont& owner;
    juce::Font font;
};

QXVEmbeddedFont::~QXVEmbeddedFont() { delete mHolder; }

juce::Font QXVEmbeddedFont::get() const
{
    {
        const std::lock_guard<std::mutex> lock (mLock);
        if (mHolder != nullptr)
            return mHolder->font;
    }

    auto font = juce::Font (mTypeface.get()).withPointHeight (mPointHeight);
    if (mExtraKerningFactor != 0.0f)
        font.setExtraKerningFactor (mExtraKerningFactor);

    // The font is built outside the lock; when another thread stored a holder meanwhile, that
    // holder's font is returned and this one dropped.
    const std::lock_guard<std::mutex> lock (mLock);
    if (mHolder == nullptr)
        mHolder = new Holder (*this, font);
    return mHolder->font;
}
