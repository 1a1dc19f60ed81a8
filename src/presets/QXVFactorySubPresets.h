#pragma once

#include <juce_core/juce_core.h>

// The factory sub-presets the plug-in carries in its binary data, so a plug-in file copied alone
// still brings its sounds. At load they are written into the sub-preset type's folders where they
// are missing; a file that is there, edited or not, is never replaced, and nothing is ever deleted.
class QXVFactorySubPresets
{
public:
    // One file of the bank: the category folder it belongs in, its file name and its bytes.
    struct Entry
    {
        juce::String folder;
        juce::String fileName;
        const char* data = nullptr;
        int size = 0;
    };

    // The bank in listing order: folders in the order the manifest gives them, files likewise.
    static const juce::Array<Entry>& getBank();

    // Writes every file of the bank that is missing below the type's folder and returns how many it
    // wrote. A folder that cannot be created or written is skipped with one log line.
    static int installMissing (const juce::String& subPresetType);

    // Off, loading the plug-in writes nothing (tests that need an empty folder tree turn it off).
    static void setInstallOnLoad (bool shouldInstall);
    static bool isInstalledOnLoad();

    // The sub-preset type whose folders hold the bank.
    static inline const juce::String SUB_PRESET_TYPE { "Orbitone" };
    // The embedded list of the bank: one "Folder/File.xml" a line.
    static inline const juce::String MANIFEST_FILE_NAME { "FactoryBank.txt" };
};
