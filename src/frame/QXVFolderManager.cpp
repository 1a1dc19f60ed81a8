#include "QXVFolderManager.h"

juce::File QXVFolderManager::getRootFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Corvexa");
}

juce::File QXVFolderManager::getAppFolder() { return getRootFolder().getChildFile ("Orbitone"); }

bool QXVFolderManager::verifyReadWriteAccess (const juce::File&) { return true; }
