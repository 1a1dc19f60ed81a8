/*
 * Finds the product's support folders under the user configuration folder, or under
 * XDG_CONFIG_HOME when that is absolute, and creates them on request. It lists and sorts folder
 * contents through POSIX calls, and checks owner write access before a file is written, adding it
 * where it can. Every folder getter builds its path from getRootFolder down through val, so each
 * level exists before the one below it is made. Listings run through FolderWalk, which reads from
 * open folder descriptors, does not descend through folder links, lists a folder reached twice
 * only once and stops at the entry and depth limits. _sortedChildren then orders the results by
 * name.
 */
#include "QXVFolderManager.h"

#include "QXVLogger.h"
#include "QXVSafeFileWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// The comparison is natural and case-insensitive on the file name alone, so preset2.xml comes
// before preset10.xml and the folder part of the path plays no role.
int QXVFileNameComparator::compareElements (const juce::File& first, const juce::File& second)
{
    return first.getFileName().compareNatural (second.getFileName(), false);
}

// The same file is returned whatever happens, so a failed creation reaches the caller only as a
// folder that is still missing.
juce::File QXVFolderManager::val (const juce::File& file, bool createIfMissing)
{
    if (! createIfMissing || file.isDirectory())
        return file;

    // Below the root each level is made as a real folder: a link planted at a level's name would
    // make every folder and file below it appear wherever it points.
    if (file.getFullPathName().startsWith (_getRootPath() + "/"))
    {
        if (QXVSafeFileWriter::createFolder (file) == QXVSafeFileWriter::Result::LinkRefused)
            QXVLogger::writeToLogStaticOnce ("Folder not made, a link is in its way: " + file.getFullPathName(), QXVLogLevel::WARN_LEVEL);
        return file;
    }

    file.createDirectory();
    return file;
}

juce::String QXVFolderManager::_getRootPath()
{
    // JUCE's user application data folder on Linux is always ~/.config; the XDG base-directory rule
    // lets XDG_CONFIG_HOME (an absolute path) move it.
    juce::File configFolder;
    // An empty or relative value fails the first-character test and falls back to JUCE's location.
    if (const char* xdgConfigHome = std::getenv ("XDG_CONFIG_HOME"); xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        configFolder = juce::File (juce::String::fromUTF8 (xdgConfigHome));
    else
        configFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return configFolder.getChildFile ("Corvexa").getFullPathName();
}

juce::File QXVFolderManager::getRootFolder() { return val (juce::File (_getRootPath()), true); }

juce::File QXVFolderManager::getAppFolder() { return val (getRootFolder().getChildFile ("Orbitone"), true); }

juce::File QXVFolderManager::getPresetsFolder() { return val (getAppFolder().getChildFile ("Presets"), true); }

juce::File QXVFolderManager::getUpdatesFolder() { return val (getAppFolder().getChildFile ("Updates"), true); }

juce::File QXVFolderManager::getUpdateChangelog (const juce::String& version)
{
    // Nothing is created here: the getters make the chain down to Updates, but the version folder
    // and the changelog may be missing.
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

namespace
{
// One listing: a folder's entries, and with recursion those of the real folders below it.
class FolderWalk
{
public:
    // The name filter is held by reference, so the walk must not outlive it. This holds in
    // _sortedChildren, because the walk ends inside that call.
    FolderWalk (int whatToLookFor, bool recursive, const std::function<bool (const juce::String&)>& wantsFileName)
        : mWantsFiles ((whatToLookFor & juce::File::findFiles) != 0),
          mWantsFolders ((whatToLookFor & juce::File::findDirectories) != 0),
          mRecursive (recursive),
          mWantsFileName (wantsFileName)
    {
    }

    // The folder is opened with O_DIRECTORY, so a path that is not a folder, or cannot be opened,
    // simply adds nothing. Depth is 0 for the folder a listing starts from.
    void walk (const juce::String& folderPath, int depth)
    {
        const int descriptor = ::open (folderPath.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return;

        // A folder reached a second way (a mount of a folder inside itself) is listed once.
        struct stat info {};
        // Folders are keyed by the device and inode of the opened folder, the starting folder
        // included. The set lasts for the whole walk, across every level of recursion.
        if (::fstat (descriptor, &info) != 0 || ! mVisited.emplace (info.st_dev, info.st_ino).second)
        {
            ::close (descriptor);
            return;
        }

        // Once fdopendir succeeds, the stream owns the descriptor and closedir below closes it, so
        // only on failure is it closed by hand.
        DIR* folder = ::fdopendir (descriptor);
        if (folder == nullptr)
        {
            ::close (descriptor);
            return;
        }

        const auto prefix = folderPath.endsWithChar ('/') ? folderPath : folderPath + "/";
        // mStopped is shared by every level: once the entry limit is hit, the folder being read
        // and every folder above it in the recursion stop reading.
        while (! mStopped)
        {
            const auto* entry = ::readdir (folder);
            if (entry == nullptr)
                break;
            if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
                continue;
            // The count covers every entry seen across the whole walk, files and folders alike,
            // wanted or not, apart from the dot entries.
            if (++mEntries > QXVFolderManager::MAX_LISTED_ENTRIES)
            {
                QXVLogger::writeToLogStaticOnce ("Listing stopped after " + juce::String (QXVFolderManager::MAX_LISTED_ENTRIES)
                                                     + " entries: " + folderPath,
                                                 QXVLogLevel::WARN_LEVEL);
                mStopped = true;
                break;
            }
            // The child is looked up relative to this folder's descriptor, not by resolving its
            // full path again. A child folder is walked while this stream stays open, so the
            // number of open descriptors grows with depth.
            _visit (::dirfd (folder), juce::String::fromUTF8 (entry->d_name), prefix, depth);
        }
        ::closedir (folder);
    }

    juce::Array<juce::File> results;

private:
    // The entry is first looked up without following a link. Only a link gets a second lookup that
    // follows it, and a link whose target cannot be reached leaves resolved false.
    void _visit (int folderDescriptor, const juce::String& name, const juce::String& prefix, int depth)
    {
        const auto path = prefix + name;
        struct stat entry {};
        if (::fstatat (folderDescriptor, name.toRawUTF8(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        const bool isLink = S_ISLNK (entry.st_mode);
        struct stat target = entry;
        const bool resolved = ! isLink || ::fstatat (folderDescriptor, name.toRawUTF8(), &target, 0) == 0;

        if (resolved && S_ISDIR (target.st_mode))
        {
            // A folder link is never descended into. A recursive listing logs and skips it, while
            // a flat listing that wants folders returns the link's own path.
            if (isLink)
            {
                if (mRecursive)
                    QXVLogger::writeToLogStaticOnce ("Folder link not followed: " + path, QXVLogLevel::WARN_LEVEL);
                else if (mWantsFolders)
                    results.add (juce::File (path));
                return;
            }
            if (mWantsFolders)
                results.add (juce::File (path));
            if (! mRecursive)
                return;
            // The starting folder is walked at depth 0 and its subfolders at depth 1. A folder
            // found at depth MAX_FOLDER_DEPTH is still added to the results, but its contents are
            // not read.
            if (depth + 1 > QXVFolderManager::MAX_FOLDER_DEPTH)
                QXVLogger::writeToLogStaticOnce ("Folder nested too deeply, not listed: " + path, QXVLogLevel::WARN_LEVEL);
            else
                walk (path, depth + 1);
            return;
        }

        // The name filter sees only entries that are not folders, and it runs before the type
        // check. So a pipe with an unwanted name is dropped silently, while one with a wanted name
        // is logged.
        if (! mWantsFiles || ! mWantsFileName (name))
            return;
        // The test is made on the target, so a link to a regular file is listed under the link's
        // own path, while a dangling link is logged.
        if (resolved && S_ISREG (target.st_mode))
            results.add (juce::File (path));
        else
            QXVLogger::writeToLogStaticOnce ("Skipped, not a regular file: " + path, QXVLogLevel::WARN_LEVEL);
    }

    const bool mWantsFiles, mWantsFolders, mRecursive;
    const std::function<bool (const juce::String&)>& mWantsFileName;
    std::set<std::pair<dev_t, ino_t>> mVisited;
    int mEntries = 0;
    bool mStopped = false;
};
} // namespace

// An empty path lists nothing and returns an empty array.
juce::Array<juce::File> QXVFolderManager::_sortedChildren (const juce::File& folder, int whatToLookFor, bool recursive,
                                                          const std::function<bool (const juce::String&)>& wantsFileName)
{
    FolderWalk walk (whatToLookFor, recursive, wantsFileName);
    if (folder.getFullPathName().isNotEmpty())
        walk.walk (folder.getFullPathName(), 0);

    auto files = std::move (walk.results);
    if (files.size() > 1)
    {
        // Each name is taken once, not once per comparison: a pack of thousands of presets is
        // listed at every load.
        std::vector<std::pair<juce::String, int>> names;
        names.reserve ((size_t) files.size());
        for (int i = 0; i < files.size(); ++i)
            names.emplace_back (files.getReference (i).getFileName(), i);
        std::sort (names.begin(), names.end(), [] (const auto& first, const auto& second) {
            return first.first.compareNatural (second.first, false) < 0;
        });
        juce::Array<juce::File> sorted;
        sorted.ensureStorageAllocated (files.size());
        for (const auto& name : names)
            sorted.add (files.getReference (name.second));
        return sorted;
    }
    return files;
}

namespace
{
bool anyName (const juce::String&) { return true; }
// The suffix matches in any letter case, so .XML and .Xml files are listed too.
bool isXmlName (const juce::String& name) { return name.endsWithIgnoreCase (".xml"); }
} // namespace

juce::Array<juce::File> QXVFolderManager::getPresetFolders()
{
    // This is a flat listing, so links to folders appear here as folders.
    return _sortedChildren (getPresetsFolder(), juce::File::findDirectories, false, anyName);
}

juce::Array<juce::File> QXVFolderManager::getSubPresetFolders (const juce::String& subPresetType)
{
    return _sortedChildren (getSubPresetsFolder (subPresetType), juce::File::findDirectories, false, anyName);
}

juce::Array<juce::File> QXVFolderManager::getFoldersBelow (const juce::File& folder)
{
    return _sortedChildren (folder, juce::File::findDirectories, true, anyName);
}

juce::Array<juce::File> QXVFolderManager::getPresetsForFolder (const juce::File& folder) { return getXmlFiles (folder, true); }

juce::Array<juce::File> QXVFolderManager::getXmlFiles (const juce::File& folder, bool recursive)
{
    // Wildcards follow the file system's letter case, and Linux names are case-sensitive.
    return _sortedChildren (folder, juce::File::findFiles, recursive, isXmlName);
}

// Entries come in readdir order, unsorted. readable turns true as soon as the folder opens, so an
// empty result with readable true means an empty folder, not an unreadable one.
std::vector<QXVFolderEntry> QXVFolderManager::listEntries (const juce::File& folder, bool& readable)
{
    std::vector<QXVFolderEntry> entries;
    readable = false;
    const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return entries;
    DIR* listing = ::fdopendir (descriptor);
    if (listing == nullptr)
    {
        ::close (descriptor);
        return entries;
    }
    readable = true;
    // seen counts every entry read, including hidden and skipped ones.
    for (int seen = 0; seen < MAX_LISTED_ENTRIES; ++seen)
    {
        const auto* entry = ::readdir (listing);
        if (entry == nullptr)
            break;
        if (entry->d_name[0] == '.')
            continue;
        // A pipe, a device or a link to one is no preset and no folder: it is not offered.
        struct stat target {};
        // Flag 0 follows links, so a link to a folder is offered as a folder and a dangling link
        // is dropped.
        if (::fstatat (::dirfd (listing), entry->d_name, &target, 0) != 0)
            continue;
        if (S_ISDIR (target.st_mode) || S_ISREG (target.st_mode))
            entries.push_back ({ entry->d_name, S_ISDIR (target.st_mode) });
    }
    ::closedir (listing);
    return entries;
}

bool QXVFolderManager::hasEntry (const juce::File& folder, const std::string& name)
{
    // Only a plain child name is looked up; an empty name or one with a slash returns false before
    // the disk is touched.
    if (name.empty() || name.find ('/') != std::string::npos)
        return false;
    const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info {};
    // Links are not followed, so anything present counts as found, even a dangling link or a pipe.
    // A folder that cannot be opened reads as not found.
    const bool found = ::fstatat (descriptor, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    ::close (descriptor);
    return found;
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
    // A missing write access is logged as a warning, because verifyReadWriteAccess then tries to
    // add it; every other reason is logged as an error.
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

    // The item is opened without following a link, reached through real folders, and changed
    // through that descriptor: a link swapped in after the check is never followed. A link's target
    // lies anywhere: its mode is not the support folder's to change.
    const QXVSafeFileWriter::Folder folder (file.getParentDirectory(), false);
    if (! folder.isOpen())
        return false;
    // Only folders and plain files are the product's; a pipe or a device keeps its mode, and is not
    // even opened (opening some devices does something).
    const auto fileName = file.getFileName();
    const auto* name = fileName.toRawUTF8();
    const auto isOurs = [] (const struct stat& item) { return S_ISDIR (item.st_mode) || S_ISREG (item.st_mode); };
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW reports a link as the link itself, so a link fails isOurs and its mode
    // is left unchanged.
    if (::fstatat (folder.getDescriptor(), name, &info, AT_SYMLINK_NOFOLLOW) != 0 || ! isOurs (info))
        return false;
    const int descriptor = ::openat (folder.getDescriptor(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return false;

    bool changed = false;
    // The type is checked again on the open descriptor, since the item may have been replaced
    // between fstatat and openat. The 07777 mask keeps the permission and special bits and adds
    // owner write, so 0555 becomes 0755.
    if (::fstat (descriptor, &info) == 0 && isOurs (info))
    {
        // Owner write only: the support folder and its files must never become writable by others.
        changed = ::fchmod (descriptor, (info.st_mode & 07777) | S_IWUSR) == 0;
    }
    ::close (descriptor);
    return changed;
}

// The checks run in order: link, parent present, parent readable, parent writable with repair, and
// then, if the file exists, the same read and write checks for it. The first failure logs and
// returns false.
bool QXVFolderManager::verifyReadWriteAccess (const juce::File& file)
{
    const auto parent = file.getParentDirectory();

    // Nothing is written through a link, so a file behind one cannot be written here.
    if (QXVSafeFileWriter::isBehindLink (file))
    {
        QXVLogger::writeToLogStaticOnce ("Not written, a link is in the way: " + file.getFullPathName(), QXVLogLevel::WARN_LEVEL);
        return false;
    }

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

    // A file not yet created passes once its parent is readable and writable, since writing will
    // create it there.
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
