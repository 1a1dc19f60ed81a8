#include "QXVCheckForUpdateJob.h"

#include "frame/QXVFolderManager.h"

const juce::StringArray QXVCheckForUpdateJob::NO_AUTO_UPDATE { "Quarnell", "Plenora", "Velmora", "Tessaline" };

juce::File QXVCheckForUpdateJob::getInstallerFile (const juce::String& version)
{
    return QXVFolderManager::getUpdatesFolder().getChildFile (version).getChildFile ("Orbitone v" + version + ".tar.gz");
}
