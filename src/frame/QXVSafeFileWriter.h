#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

// Everything the plug-in writes lands below the support root, where others can plant a symbolic
// link at a folder's or a file's name: a write that followed it would create or change files
// anywhere the user may write. These functions reach a folder one level at a time from the support
// root, each level opened as a real folder without following a link, and create or open files in it
// without following one either. A link met on the way is refused: never followed, never removed.
// The support root itself, and whatever lies above it, is the user's to place; so is a folder the
// user chose (the desktop), given as the anchor of a write outside the support root.
//
// A file put in place by a rename is flushed first and its folder after it, so a power cut leaves
// either the old file or the whole new one, never an empty one.
class QXVSafeFileWriter
{
public:
    // Why a write failed, from the error the system reported.
    enum class Result
    {
        Ok,
        AlreadyExists,    // a new file was asked for and the name is taken (a link there counts as taken)
        LinkRefused,      // a link stands where a folder or the file should be
        NameTooLong,      // a name longer than the file system allows
        NoSpace,          // the disk, or the user's quota on it, is full
        ReadOnly,         // the file system is mounted read-only
        PermissionDenied, // the user may not write there
        Failed            // anything else
    };

    // A real folder reached without following a link, kept open for the operations below.
    class Folder
    {
    public:
        // With createMissing, the missing levels are made (owner-only bits are left to the umask).
        // Below the support root the walk starts at the root; elsewhere at the folder itself.
        Folder (const juce::File& folder, bool createMissing);
        // The walk starts at anchor, a folder the user chose, taken as it is; the levels below it
        // are reached without following a link. A folder outside the anchor is refused.
        Folder (const juce::File& anchor, const juce::File& folder, bool createMissing);
        ~Folder();
        Folder (const Folder&) = delete;
        Folder& operator= (const Folder&) = delete;

        bool isOpen() const noexcept { return mDescriptor >= 0; }
        int getDescriptor() const noexcept { return mDescriptor; }
        Result getResult() const noexcept { return mResult; }

    private:
        void _open (const juce::String& anchor, const juce::String& relative, bool createMissing);

        int mDescriptor = -1;
        Result mResult = Result::Failed;
    };

    // A file written under a temporary name beside its target and put in its place only when it is
    // complete. The temporary file is created new, without following a link; until commit the
    // target stays as it was, and a pending file that is not committed is removed.
    class PendingFile
    {
    public:
        // temporaryName replaces the generated hidden name when the caller must recognise it. anchor:
        // as for Folder; empty for the support root. createFolders makes the missing levels.
        explicit PendingFile (const juce::File& target, const juce::String& temporaryName = {}, const juce::File& anchor = {},
                              bool createFolders = false);
        // The target named by its bytes in the folder: a name a user's listing holds need not be
        // UTF-8 (a Latin-1 "ä" is one byte), and no juce::String keeps such bytes as they are.
        struct NameBytes
        {
            std::string bytes;
        };
        PendingFile (const juce::File& folder, NameBytes targetName);
        ~PendingFile();
        PendingFile (const PendingFile&) = delete;
        PendingFile& operator= (const PendingFile&) = delete;

        bool isOpen() const noexcept { return mDescriptor >= 0; }
        // Ok while nothing failed; otherwise the first failure.
        Result getResult() const noexcept { return mResult; }
        bool write (const void* data, size_t size);
        // Flushes the file, renames it over the target (a link there is replaced, not followed) and
        // flushes the folder.
        Result commit();
        // The same, but only when nothing has the target's name meanwhile: never replaces anything.
        Result commitAsNew();

    private:
        void _create (const std::string& temporaryName);
        Result _fail (int errorNumber);
        Result _close();
        void _discard();

        std::unique_ptr<Folder> mFolder;
        std::string mTargetName, mTemporaryName;
        int mDescriptor = -1;
        Result mResult = Result::Failed;
        bool mCreated = false;
    };

    // Makes the folder and its missing levels below the support root.
    static Result createFolder (const juce::File& folder);
    // Whether the file's name, or a folder's name above it up to the support root, is a link.
    static bool isBehindLink (const juce::File& file);
    // The same for a name given by its bytes (see PendingFile).
    static bool isBehindLink (const juce::File& folder, const std::string& name);
    // Whether the file system holding the folder (or its nearest existing parent) is mounted
    // read-only: no write there can succeed, whatever the permissions say.
    static bool isOnReadOnlyFileSystem (const juce::File& folder);
    // Removes a link standing at the file's own name (the link, never what it points to), reached
    // through real folders; Ok when no link is there.
    static Result removeLinkAt (const juce::File& file);

    // Removes the file at its name in a real folder reached without following a link. A link at
    // the name or on the way is refused (LinkRefused) and left, and so is a folder (Failed); Ok
    // when nothing is there.
    static Result removeFile (const juce::File& file);
    // Removes an empty folder at its name in a real folder reached without following a link; a
    // link there, or a folder with anything in it, stays.
    static Result removeEmptyFolder (const juce::File& folder);
    // Removes what lies directly in a real folder reached without following a link, except the
    // entries keep names: plain files, and links themselves (never what they point to). Folders,
    // and links to folders, are left. Listed and removed through one descriptor of the folder, so
    // a link swapped in meanwhile leads nowhere. A link on the way to the folder is refused
    // (LinkRefused) before anything is removed; otherwise the first removal that failed, and Ok
    // when everything but the kept is gone. A folder of more than MAX_LISTED_FOR_REMOVAL entries
    // is not emptied past them (Failed). shouldStop, when given, is asked between entries, listed
    // or removed: once it answers true the rest stays and the result is Failed, so a close never
    // waits for a huge folder.
    using KeepName = std::function<bool (const juce::String& name)>;
    using ShouldStop = std::function<bool()>;
    static Result removeFilesIn (const juce::File& folder, const KeepName& keep, const ShouldStop& shouldStop = {});
    static constexpr int MAX_LISTED_FOR_REMOVAL = 100000;

    // A new file with these bytes, under its name only once complete; never replaces anything.
    static Result writeNewFile (const juce::File& target, const void* data, size_t size);
    // The file's new content, written beside it and renamed over it: a link in its place is replaced
    // by the file, not followed. anchor: as for Folder; empty for the support root.
    static Result replaceFile (const juce::File& target, const void* data, size_t size, const juce::File& anchor = {});
    static Result replaceFile (const juce::File& folder, const std::string& name, const void* data, size_t size);
    static Result replaceFileWithText (const juce::File& target, const juce::String& text);
    // A descriptor for appending (made when missing) or for a lock, or -1; a link is refused and a
    // pipe or device is not waited for. The caller closes it.
    static int openForAppending (const juce::File& target, Result& result);
    static int openForLocking (const juce::File& target, Result& result);
    // Tries a flock (LOCK_EX or LOCK_SH) on a descriptor of the file without waiting. When it fails,
    // errno tells why: EWOULDBLOCK while another holds it, anything else where no locks are kept.
    static bool tryLock (int descriptor, int operation, const juce::File& file);
    // Renames a file to another name in the same real folder, flushing it first and the folder after.
    static Result renameInFolder (const juce::File& from, const juce::File& to);

    // The longest file name, in bytes of UTF-8, that the file system holding the folder takes
    // (NAME_MAX when the folder cannot be asked).
    static size_t getNameLimit (const juce::File& folder);

    // The same walk for a crash handler: no allocation, only calls safe inside a signal handler.
    // Opens relativePath below rootPath for appending; -1 when a level is missing or a link.
    static int openForAppendingInSignalHandler (const char* rootPath, const char* relativePath);

    static Result resultForErrorNumber (int errorNumber);
    static juce::String describe (Result result);

    // Test seams. Every write of file content fails with this error number while it is not 0, as a
    // full disk or a failing device would make it fail.
    static void injectWriteError (int errorNumber);
    // Told of each flush, rename and lock try as it happens: what was done ("sync file", "rename",
    // "sync folder", "link", "lock", "shared lock") and the name it was done to.
    using StepObserver = std::function<void (const juce::String& step, const juce::String& name)>;
    static void setStepObserver (StepObserver observer);
};
