#pragma once

#include <functional>
#include <string>
#include <vector>
#include <juce_core/juce_core.h>

// Sorts listings by file name the way people read them: digits by value, letters without case.
class QXVFileNameComparator
{
public:
    static int compareElements (const juce::File& first, const juce::File& second);
};

// One entry of a folder as the folder holds it: the name's bytes, which need not be UTF-8 (a name
// another program wrote in Latin-1), and whether it is a folder.
struct QXVFolderEntry
{
    std::string name;
    bool isFolder = false;
};

// Names every folder the product keeps on disk, creates a folder the first time it is asked for,
// lists preset folders and files in one fixed order, and checks (and where it can, repairs) access
// before anything is written. Static functions only; every path hangs below one support root.
class QXVFolderManager
{
public:
    enum class ReadWriteErrorReason
    {
        DOES_NOT_EXIST_OR_IS_NOT_DIRECTORY = 0,
        MISSING_READ_ACCESS,
        MISSING_WRITE_ACCESS,
        FAILED_TO_ADD_WRITE_ACCESS
    };

    static juce::File getRootFolder();
    static juce::File getAppFolder();
    static juce::File getPresetsFolder();
    static juce::File getUpdatesFolder();
    static juce::File getUpdateChangelog (const juce::String& version);
    static juce::File getSubPresetsRootFolder();
    static juce::File getSubPresetsFolder (const juce::String& subPresetType);
    static juce::File getUserSubPresetsFolder (const juce::String& subPresetType);

    // Returns the file; with createIfMissing, first makes it a directory (with its parents) when it
    // does not exist. A failure to create is left to the later writes to find.
    static juce::File val (const juce::File& file, bool createIfMissing);

    // Listings never hang or run away on what users and others leave in the folders. Only plain
    // files (or links to them) are listed as files; a named pipe, a device or a link to one is
    // skipped and logged once. A recursive listing walks real folders only, each once and at most
    // MAX_FOLDER_DEPTH deep, and never follows a link to a folder, which could lead back into the
    // tree or out of it; such a link is logged once. A direct sub-folder that is a link is listed.
    static juce::Array<juce::File> getPresetFolders();
    static juce::Array<juce::File> getSubPresetFolders (const juce::String& subPresetType);
    static juce::Array<juce::File> getPresetsForFolder (const juce::File& folder);
    // The ".xml" files in the folder (and below it, when recursive) in name order, whatever the
    // letter case of their extension.
    static juce::Array<juce::File> getXmlFiles (const juce::File& folder, bool recursive);
    // Every real folder below the folder, at any depth, in name order.
    static juce::Array<juce::File> getFoldersBelow (const juce::File& folder);
    // The folder's own entries for a person to pick from, in no order: folders and plain files (or
    // links to either), hidden names left out, at most MAX_LISTED_ENTRIES. Nothing is opened but the
    // folder. readable is false when the folder cannot be listed.
    static std::vector<QXVFolderEntry> listEntries (const juce::File& folder, bool& readable);
    // Whether anything stands under this name in the folder (a link counts, wherever it points).
    static bool hasEntry (const juce::File& folder, const std::string& name);

    static constexpr int MAX_FOLDER_DEPTH = 16;
    static constexpr int MAX_LISTED_ENTRIES = 100000;

    // Whether the file may be written: its parent must exist and be readable, and both must be
    // writable. Missing write access is repaired once (owner write only); every problem is logged.
    static bool verifyReadWriteAccess (const juce::File& file);

    static juce::String getReasonText (ReadWriteErrorReason reason);

    // The characters no preset name may contain, in the order a refusal lists them.
    static inline const juce::String findForbiddenCharacters { "<>:\"/\\|?*" };

private:
    // The support root's path, without making it.
    static juce::String _getRootPath();
    static void _logReadWriteError (const juce::File& file, ReadWriteErrorReason reason, bool isParent);
    static bool _addOwnerWriteAccess (const juce::File& file);
    static juce::Array<juce::File> _sortedChildren (const juce::File& folder, int whatToLookFor, bool recursive,
                                                    const std::function<bool (const juce::String&)>& wantsFileName);
};
