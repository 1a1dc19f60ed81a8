#include "QXVDiskPresetFavorites.h"

#include "frame/QXVFolderManager.h"

QXVDiskPresetFavorites::QXVDiskPresetFavorites (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    mFavorites = parseFavorites (getFavoritesFile().loadFileAsString());
}

juce::File QXVDiskPresetFavorites::getFavoritesFile() { return QXVFolderManager::getAppFolder().getChildFile ("Favorites"); }

juce::Array<juce::File> QXVDiskPresetFavorites::parseFavorites (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ";", "");

    juce::Array<juce::File> favorites;
    for (const auto& token : tokens)
        favorites.add (juce::File (token));
    return favorites;
}
