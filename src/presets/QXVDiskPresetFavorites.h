#pragma once

#include "frame/QXVProcessorAccess.h"

#include <juce_core/juce_core.h>

// The user's favourite presets, read once at start-up from the "Favorites" file in the product
// folder: absolute preset paths separated by ";".
class QXVDiskPresetFavorites : public QXVProcessorAccess
{
public:
    explicit QXVDiskPresetFavorites (QXVProcessorInterface* processorInterface);

    const juce::Array<juce::File>& getFavorites() const noexcept { return mFavorites; }

    static juce::File getFavoritesFile();
    // Every piece between separators is a path, empty pieces included; empty text gives none.
    static juce::Array<juce::File> parseFavorites (const juce::String& text);

    // Thousands of favourite paths; a larger file is skipped (and logged once) rather than read at
    // every load.
    static constexpr juce::int64 MAX_FILE_BYTES = 1024 * 1024;

private:
    juce::Array<juce::File> mFavorites;
};
