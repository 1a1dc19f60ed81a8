/*
 * Loads the favourites file once, at construction, through a reader capped at MAX_FILE_BYTES, and
 * splits its text at ";" into the preset paths held in mFavorites.
 */
#include "QXVDiskPresetFavorites.h"

#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"
#include "frame/QXVRegularFileReader.h"

QXVDiskPresetFavorites::QXVDiskPresetFavorites (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    const auto file = getFavoritesFile();
    juce::MemoryBlock bytes;
    const auto read = QXVRegularFileReader::read (file, MAX_FILE_BYTES, bytes);
    // Missing is the only failure left unlogged; every failing result leaves mFavorites empty.
    if (read == QXVRegularFileReader::Result::Ok)
        mFavorites = parseFavorites (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
    else if (read != QXVRegularFileReader::Result::Missing)
        QXVLogger::writeToLogStaticOnce ("Favorites file skipped (" + QXVRegularFileReader::describe (read) + "): " + file.getFullPathName(),
                                         QXVLogLevel::WARN_LEVEL);
}

juce::File QXVDiskPresetFavorites::getFavoritesFile() { return QXVFolderManager::getAppFolder().getChildFile ("Favorites"); }

juce::Array<juce::File> QXVDiskPresetFavorites::parseFavorites (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ";", "");

    juce::Array<juce::File> favorites;
    // Each token goes to juce::File as it stands, with no trimming or existence check, so paths to
    // deleted presets stay in the list.
    for (const auto& token : tokens)
        favorites.add (juce::File (token));
    return favorites;
}
