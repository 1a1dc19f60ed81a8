#pragma once

#include <juce_core/juce_core.h>

// Everything the plug-in writes lands below the support root, where others can plant a symbolic
// link at a folder's or a file's name: a write that followed it would create or change files
// anywhere the user may write. These functions reach a folder one level at a time from the support
// root, each level opened as a real folder without following a link, and create or open files in it
// without following one either. A link met on the way is refused: never followed, never removed.
// The support root itself, and whatever lies above it, is the user's to place.
class QXVSafeFileWriter
{
public:
    enum class Result
    {
        Ok,
        AlreadyExists, // a new file was asked for and the name is taken (a link there counts as taken)
        LinkRefused,   // a link stands where a folder or the file should be
        Failed
    };

    // A real folder reached without following a link, kept open for the operations below.
    class Folder
    {
    public:
        // With createMissing, the missing levels are made (owner-only bits are left to the umask).
        Folder (const juce::File& folder, bool createMissing);
        ~Folder();
        Folder (const Folder&) = delete;
        Folder& operator= (const Folder&) = delete;

        bool isOpen() const noexcept { return mDescriptor >= 0; }
        int getDescriptor() const noexcept { return mDescriptor; }
        Result getResult() const noexcept { return mResult; }

    private:
        int mDescriptor = -1;
        Result mResult = Result::Failed;
    };

    // Makes the folder and its missing levels below the support root.
    static Result createFolder (const juce::File& folder);
    // Whether the file's name, or a folder's name above it up to the support root, is a link.
    static bool isBehindLink (const juce::File& file);

    // A new file with these bytes, under its name only once complete; never replaces anything.
    static Result writeNewFile (const juce::File& target, const void* data, size_t size);
    // The file's new content, written beside it and renamed over it: a link in its place is replaced
    // by the file, not followed.
    static Result replaceFile (const juce::File& target, const void* data, size_t size);
    static Result replaceFileWithText (const juce::File& target, const juce::String& text);
    // A descriptor for appending (made when missing) or for a lock, or -1; a link is refused and a
    // pipe or device is not waited for. The caller closes it.
    static int openForAppending (const juce::File& target, Result& result);
    static int openForLocking (const juce::File& target, Result& result);
    // Renames a file to another name in the same real folder.
    static Result renameInFolder (const juce::File& from, const juce::File& to);

    // The same walk for a crash handler: no allocation, only calls safe inside a signal handler.
    // Opens relativePath below rootPath for appending; -1 when a level is missing or a link.
    static int openForAppendingInSignalHandler (const char* rootPath, const char* relativePath);

    static juce::String describe (Result result);
};
