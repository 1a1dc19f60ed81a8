#include "QXVFolderManager.h"

#include "QXVLogger.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

int QXVFileNameComparator::compareElements (const juce::File& first, const juce::File& second)
{
    return first.getFileName().compareNatural (second.getFileName(), false);
}

juce::File QXVFolderManager::val (const juce::File& file, bool createIfMissing)
{
    if (createIfMissing && ! file.exists())
        file.createDirectory();
    return file;
}

juce::File QXVFolderManager::getRootFolder()
{
    // JUCE's user application data folder on Linux is always ~/.config; the XDG base-directory rule
    // lets XDG_CONFIG_HOME (an absolute path) move it.
    juce::File configFolder;
    if (const char* xdgConfigHome = std::getenv ("XDG_CONFIG_HOME"); xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        configFolder = juce::File (juce::String::fromUTF8 (xdgConfigHome));
    else
        configFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    return val (configFolder.getChildFile ("Corvexa"), true);
}

juce::File QXVFolderManager::getAppFolder() { return val (getRootFolder().getChildFile ("Orbitone"), true); }

juce::File QXVFolderManager::getPresetsFolder() { return val (getAppFolder().getChildFile ("Presets"), true); }

juce::File QXVFolderManager::getUpdatesFolder() { return val (getAppFolder().getChildFile ("Updates"), true); }

juce::File QXVFolderManager::getUpdateChangelog (const juce::String& version)
{
    return val (getUpdatesFolder().getChildFile (version).getChildFile ("Changelog.txt"), false);
}

juce::File QXVFolderManager::getSubPresetsRootFolder() { return val (getAppFolder().getChildFile ("SubPresets"), true); }

juce::File QXVFolderManager::getSubPresetsFolder (const juce::String& subPresetType)
{
    return val (getSubPresetsRootFolder().getChildFile (subPresetType), true);
}

juce::File QXVFolderManager::getUserSubPresetsFolder (const juce::String& subPresetType)
{
    return val (getSubPresetsFolder (subPresetType).getChildFile ("User"), true);
}

juce::Array<juce::File> QXVFolderManager::_sortedChildren (const juce::File& folder, int whatToLookFor, bool recursive,
                                                          const juce::String& pattern)
{
    auto files = folder.findChildFiles (whatToLookFor, recursive, pattern);
    if (files.size() > 1)
    {
        QXVFileNameComparator comparator;
        files.sort (comparator, false);
    }
    return files;
}

juce::Array<juce::File> QXVFolderManager::getPresetFolders()
{
    return _sortedChildren (getPresetsFolder(), juce::File::findDirectories, false, "*");
}

juce::Array<juce::File> QXVFolderManager::getSubPresetFolders (const juce::String& subPresetType)
{
    return _sortedChildren (getSubPresetsFolder (subPresetType), juce::File::findDirectories, false, "*");
}

juce::Array<juce::File> QXVFolderManager::getPresetsForFolder (const juce::File& folder) { return getXmlFiles (folder, true); }

juce::Array<juce::File> QXVFolderManager::getXmlFiles (const juce::File& folder, bool recursive)
{
    // Wildcards follow the file system's letter case, and Linux names are case-sensitive.
    auto files = _sortedChildren (folder, juce::File::findFiles, recursive, "*");
    files.removeIf ([] (const juce::File& file) { return ! file.getFileExtension().equalsIgnoreCase (".xml"); });
    return files;
}

juce::String QXVFolderManager::getReasonText (ReadWriteErrorReason reason)
{
    switch (reason)
    {
        case ReadWriteErrorReason::DOES_NOT_EXIST_OR_IS_NOT_DIRECTORY: return "DOES NOT EXIST OR IS NOT DIRECTORY";
        case ReadWriteErrorReason::MISSING_READ_ACCESS:                return "MISSING READ ACCESS";
        case ReadWriteErrorReason::MISSING_WRITE_ACCESS:               return "MISSING WRITE ACCESS";
        case ReadWriteErrorReason::FAILED_TO_ADD_WRITE_ACCESS:         return "FAILED TO ADD WRITE ACCESS";
    }
    return {};
}

void QXVFolderManager::_logReadWriteError (const juce::File& file, ReadWriteErrorReason reason, bool isParent)
{
    const auto level = reason == ReadWriteErrorReason::MISSING_WRITE_ACCESS ? QXVLogLevel::WARN_LEVEL : QXVLogLevel::ERROR_LEVEL;
    juce::String line;
    if (isParent)
        line << "PARENT ";
    line << getReasonText (reason) << ": " << file.getFullPathName();
    QXVLogger::writeToLogStatic (line, level);
}

bool QXVFolderManager::_addOwnerWriteAccess (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;

    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) != 0)
        return false;

    // Owner write only: the support folder and its files must never become writable by others.
    const auto mode = (info.st_mode & 07777) | S_IWUSR;
    return ::chmod (path.toRawUTF8(), mode) == 0;
}

bool QXVFolderManager::verifyReadWriteAccess (const juce::File& file)
{
    const auto parent = file.getParentDirectory();

    if (! parent.isDirectory())
    {
        _logReadWriteError (parent, ReadWriteErrorReason::DOES_NOT_EXIST_OR_IS_NOT_DIRECTORY, true);
        return false;
    }

    if (::access (parent.getFullPathName().toRawUTF8(), R_OK) != 0)
    {
        _logReadWriteError (parent, ReadWriteErrorReason::MISSING_READ_ACCESS, true);
        return false;
    }

    if (! parent.hasWriteAccess())
    {
        _logReadWriteError (parent, ReadWriteErrorReason::MISSING_WRITE_ACCESS, true);
        if (! _addOwnerWriteAccess (parent))
        {
            _logReadWriteError (parent, ReadWriteErrorReason::FAILED_TO_ADD_WRITE_ACCESS, true);
            return false;
        }
    }

    if (! file.exists())
        return true;

    if (::access (file.getFullPathName().toRawUTF8(), R_OK) != 0)
    {
        _logReadWriteError (file, ReadWriteErrorReason::MISSING_READ_ACCESS, false);
        return false;
    }

    if (! file.hasWriteAccess())
    {
        _logReadWriteError (file, ReadWriteErrorReason::MISSING_WRITE_ACCESS, false);
        if (! _addOwnerWriteAccess (file))
        {
            _logReadWriteError (file, ReadWriteErrorReason::FAILED_TO_ADD_WRITE_ACCESS, false);
            return false;
        }
    }

    return true;
}
