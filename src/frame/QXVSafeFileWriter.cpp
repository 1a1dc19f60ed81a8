#include "QXVSafeFileWriter.h"

#include "QXVFolderManager.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
constexpr int FILE_WRITE_FLAGS = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
constexpr mode_t FOLDER_MODE = 0755;
constexpr mode_t FILE_MODE = 0644;

void closeKeepingErrno (int descriptor)
{
    const auto saved = errno;
    ::close (descriptor);
    errno = saved;
}

// Opens the folder `length` bytes of `relative` name below startDescriptor (which stays open), one
// level at a time, each without following a link. Only calls that are safe in a signal handler.
int openFolderBelow (int startDescriptor, const char* relative, size_t length, bool createMissing)
{
    int current = ::openat (startDescriptor, ".", FOLDER_FLAGS);
    size_t position = 0;
    while (current >= 0 && position < length)
    {
        if (relative[position] == '/')
        {
            ++position;
            continue;
        }
        auto end = position;
        while (end < length && relative[end] != '/')
            ++end;

        char name[NAME_MAX + 1];
        const auto nameLength = end - position;
        if (nameLength > NAME_MAX)
        {
            closeKeepingErrno (current);
            errno = ENAMETOOLONG;
            return -1;
        }
        std::memcpy (name, relative + position, nameLength);
        name[nameLength] = 0;
        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
        {
            closeKeepingErrno (current);
            errno = EINVAL;
            return -1;
        }

        int next = ::openat (current, name, FOLDER_FLAGS);
        if (next < 0 && errno == ENOENT && createMissing)
        {
            // Another instance may make it meanwhile; mkdirat never follows a link in the name's place.
            if (::mkdirat (current, name, FOLDER_MODE) == 0 || errno == EEXIST)
                next = ::openat (current, name, FOLDER_FLAGS);
        }
        closeKeepingErrno (current);
        current = next;
        position = end;
    }
    return current;
}

bool isLinkAt (int folderDescriptor, const char* name)
{
    struct stat info {};
    return ::fstatat (folderDescriptor, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK (info.st_mode);
}

std::atomic<int> injectedWriteError { 0 };

// Made as the library loads, so they outlast what a host's exit tears down before them: a save the
// exit waits for still reaches them.
std::mutex stepObserverLock;
QXVSafeFileWriter::StepObserver stepObserver;

void tellObserver (const char* step, const juce::String& name)
{
    QXVSafeFileWriter::StepObserver observer;
    {
        const std::lock_guard<std::mutex> lock (stepObserverLock);
        observer = stepObserver;
    }
    if (observer)
        observer (step, name);
}

// Flushes what was written to the descriptor down to the disk. A descriptor of a kind that cannot be
// flushed (EINVAL) has nothing of ours to lose.
bool syncDescriptor (int descriptor, const char* step, const juce::String& name)
{
    int result;
    while ((result = ::fsync (descriptor)) != 0 && errno == EINTR) {}
    if (result != 0 && errno != EINVAL)
        return false;
    tellObserver (step, name);
    return true;
}

// After a rename or link the file is complete in place; a folder that cannot be flushed only makes
// the new name less durable, so that is not reported as a failed write.
void syncFolder (int folderDescriptor, const juce::String& name) { syncDescriptor (folderDescriptor, "sync folder", name); }

// Why the walk to a folder failed: a link on the way, or what the system said.
QXVSafeFileWriter::Result classifyWalkFailure (const juce::String& anchor, const juce::String& relative, int errorNumber)
{
    auto path = anchor;
    for (const auto& level : juce::StringArray::fromTokens (relative, "/", ""))
    {
        if (level.isEmpty())
            continue;
        path << "/" << level;
        struct stat info {};
        if (::lstat (path.toRawUTF8(), &info) != 0)
            break;
        if (S_ISLNK (info.st_mode))
            return QXVSafeFileWriter::Result::LinkRefused;
    }
    return QXVSafeFileWriter::resultForErrorNumber (errorNumber);
}

// The folder a walk starts from (the support root, or for a folder outside it the folder itself)
// and the levels below it.
void splitAtAnchor (const juce::File& folder, juce::String& anchor, juce::String& relative)
{
    const auto root = QXVFolderManager::getRootFolder().getFullPathName();
    const auto path = folder.getFullPathName();
    if (path.startsWith (root + "/"))
    {
        anchor = root;
        relative = path.substring (root.length() + 1);
    }
    else
    {
        anchor = path;
        relative = {};
    }
}

bool writeAll (int descriptor, const void* data, size_t size)
{
    if (const auto injected = injectedWriteError.load(); injected != 0)
    {
        errno = injected;
        return false;
    }
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            if (written == 0)
                errno = EIO;
            return false;
        }
        bytes += written;
        size -= (size_t) written;
    }
    return true;
}

size_t nameLimitOf (int folderDescriptor)
{
    const auto limit = ::fpathconf (folderDescriptor, _PC_NAME_MAX);
    return limit > 0 ? (size_t) limit : (size_t) NAME_MAX;
}

// A hidden name nobody can have guessed, that fits the folder whenever the target's name does: the
// target's name is cut (at a character's start) rather than the write refused for the temporary
// name's length.
std::string temporaryNameFor (const std::string& targetName, size_t nameLimit)
{
    const auto suffix = ("." + juce::Uuid().toString() + ".writing").toStdString();
    auto prefix = "." + targetName;
    if (prefix.size() + suffix.size() > nameLimit)
    {
        auto kept = nameLimit > suffix.size() + 1 ? nameLimit - suffix.size() : 1;
        while (kept > 1 && (static_cast<unsigned char> (prefix[kept]) & 0xc0) == 0x80)
            --kept;
        prefix.resize (kept);
    }
    return prefix + suffix;
}

bool isPlainName (const std::string& name)
{
    return ! name.empty() && name != "." && name != ".." && name.find ('/') == std::string::npos && name.find ('\0') == std::string::npos;
}

int openInFolder (const juce::File& target, int flags, bool createFolders, QXVSafeFileWriter::Result& result)
{
    const QXVSafeFileWriter::Folder folder (target.getParentDirectory(), createFolders);
    if (! folder.isOpen())
    {
        result = folder.getResult();
        return -1;
    }
    const auto name = target.getFileName();
    const int descriptor = ::openat (folder.getDescriptor(), name.toRawUTF8(), flags | FILE_WRITE_FLAGS, FILE_MODE);
    if (descriptor < 0)
    {
        const auto error = errno;
        result = isLinkAt (folder.getDescriptor(), name.toRawUTF8()) ? QXVSafeFileWriter::Result::LinkRefused
                                                                     : QXVSafeFileWriter::resultForErrorNumber (error);
        return -1;
    }
    // A pipe or a device that was already there takes nothing of ours.
    struct stat info {};
    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (descriptor);
        result = QXVSafeFileWriter::Result::Failed;
        return -1;
    }
    result = QXVSafeFileWriter::Result::Ok;
    return descriptor;
}
} // namespace

QXVSafeFileWriter::Folder::Folder (const juce::File& folder, bool createMissing)
{
    juce::String anchor, relative;
    splitAtAnchor (folder, anchor, relative);
    _open (anchor, relative, createMissing);
}

QXVSafeFileWriter::Folder::Folder (const juce::File& anchor, const juce::File& folder, bool createMissing)
{
    const auto anchorPath = anchor.getFullPathName();
    const auto path = folder.getFullPathName();
    if (path == anchorPath)
        _open (anchorPath, {}, createMissing);
    else if (anchorPath.isNotEmpty() && path.startsWith (anchorPath + "/"))
        _open (anchorPath, path.substring (anchorPath.length() + 1), createMissing);
}

void QXVSafeFileWriter::Folder::_open (const juce::String& anchor, const juce::String& relative, bool createMissing)
{
    if (anchor.isEmpty())
        return;

    const int anchorDescriptor = ::open (anchor.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (anchorDescriptor < 0)
    {
        mResult = resultForErrorNumber (errno);
        return;
    }
    mDescriptor = openFolderBelow (anchorDescriptor, relative.toRawUTF8(), relative.getNumBytesAsUTF8(), createMissing);
    const auto error = errno;
    ::close (anchorDescriptor);
    mResult = mDescriptor >= 0 ? Result::Ok : classifyWalkFailure (anchor, relative, error);
}

QXVSafeFileWriter::Folder::~Folder()
{
    if (mDescriptor >= 0)
        ::close (mDescriptor);
}

//==============================================================================
QXVSafeFileWriter::PendingFile::PendingFile (const juce::File& target, const juce::String& temporaryName, const juce::File& anchor,
                                             bool createFolders)
    : mTargetName (target.getFileName().toStdString())
{
    mFolder = anchor == juce::File() ? std::make_unique<Folder> (target.getParentDirectory(), createFolders)
                                     : std::make_unique<Folder> (anchor, target.getParentDirectory(), createFolders);
    _create (temporaryName.toStdString());
}

QXVSafeFileWriter::PendingFile::PendingFile (const juce::File& folder, NameBytes targetName) : mTargetName (std::move (targetName.bytes))
{
    mFolder = std::make_unique<Folder> (folder, false);
    _create ({});
}

void QXVSafeFileWriter::PendingFile::_create (const std::string& temporaryName)
{
    if (! mFolder->isOpen())
    {
        mResult = mFolder->getResult();
        return;
    }
    if (! isPlainName (mTargetName) || (! temporaryName.empty() && ! isPlainName (temporaryName)))
        return;

    // Refused before anything is made: the rename at the end would fail for it.
    const auto limit = nameLimitOf (mFolder->getDescriptor());
    if (mTargetName.size() > limit)
    {
        mResult = Result::NameTooLong;
        return;
    }

    mTemporaryName = ! temporaryName.empty() ? temporaryName : temporaryNameFor (mTargetName, limit);
    const auto* name = mTemporaryName.c_str();
    mDescriptor = ::openat (mFolder->getDescriptor(), name, O_WRONLY | O_CREAT | O_EXCL | FILE_WRITE_FLAGS, FILE_MODE);
    if (mDescriptor < 0)
    {
        const auto error = errno;
        mResult = isLinkAt (mFolder->getDescriptor(), name) ? Result::LinkRefused : resultForErrorNumber (error);
        return;
    }
    mCreated = true;
    mResult = Result::Ok;
}

QXVSafeFileWriter::PendingFile::~PendingFile() { _discard(); }

QXVSafeFileWriter::Result QXVSafeFileWriter::PendingFile::_fail (int errorNumber)
{
    if (mResult == Result::Ok)
        mResult = resultForErrorNumber (errorNumber);
    return mResult;
}

bool QXVSafeFileWriter::PendingFile::write (const void* data, size_t size)
{
    if (mResult != Result::Ok || mDescriptor < 0)
        return false;
    if (! writeAll (mDescriptor, data, size))
    {
        _fail (errno);
        return false;
    }
    return true;
}

QXVSafeFileWriter::Result QXVSafeFileWriter::PendingFile::_close()
{
    if (mDescriptor < 0)
        return mResult;
    const bool synced = mResult != Result::Ok || syncDescriptor (mDescriptor, "sync file", juce::String::fromUTF8 (mTemporaryName.c_str()));
    if (! synced)
        _fail (errno);
    // Some file systems report a failed write-back only when the file is closed.
    if (::close (mDescriptor) != 0 && errno != EINTR)
        _fail (errno);
    mDescriptor = -1;
    return mResult;
}

void QXVSafeFileWriter::PendingFile::_discard()
{
    if (mDescriptor >= 0)
    {
        ::close (mDescriptor);
        mDescriptor = -1;
    }
    if (mCreated)
    {
        ::unlinkat (mFolder->getDescriptor(), mTemporaryName.c_str(), 0);
        mCreated = false;
    }
}

QXVSafeFileWriter::Result QXVSafeFileWriter::PendingFile::commit()
{
    if (! mCreated || _close() != Result::Ok)
    {
        _discard();
        return mResult;
    }
    const auto folder = mFolder->getDescriptor();
    if (::renameat (folder, mTemporaryName.c_str(), folder, mTargetName.c_str()) != 0)
    {
        _fail (errno);
        _discard();
        return mResult;
    }
    mCreated = false;
    const auto targetName = juce::String::fromUTF8 (mTargetName.c_str());
    tellObserver ("rename", targetName);
    syncFolder (folder, targetName);
    return mResult;
}

QXVSafeFileWriter::Result QXVSafeFileWriter::PendingFile::commitAsNew()
{
    if (! mCreated || _close() != Result::Ok)
    {
        _discard();
        return mResult;
    }
    // Linked to the real name, which fails when the name is taken: nothing that appeared meanwhile
    // is replaced.
    const auto folder = mFolder->getDescriptor();
    const auto* name = mTargetName.c_str();
    const auto targetName = juce::String::fromUTF8 (name);
    if (::linkat (folder, mTemporaryName.c_str(), folder, name, 0) != 0)
    {
        const auto error = errno;
        mResult = error != EEXIST ? resultForErrorNumber (error) : (isLinkAt (folder, name) ? Result::LinkRefused : Result::AlreadyExists);
    }
    else
    {
        tellObserver ("link", targetName);
    }
    _discard();
    if (mResult == Result::Ok)
        syncFolder (folder, targetName);
    return mResult;
}

//==============================================================================
QXVSafeFileWriter::Result QXVSafeFileWriter::createFolder (const juce::File& folder)
{
    return Folder (folder, true).getResult();
}

bool QXVSafeFileWriter::isBehindLink (const juce::File& file)
{
    const Folder folder (file.getParentDirectory(), false);
    if (! folder.isOpen())
        return folder.getResult() == Result::LinkRefused;
    return isLinkAt (folder.getDescriptor(), file.getFileName().toRawUTF8());
}

bool QXVSafeFileWriter::isBehindLink (const juce::File& folder, const std::string& name)
{
    const Folder opened (folder, false);
    if (! opened.isOpen())
        return opened.getResult() == Result::LinkRefused;
    return isLinkAt (opened.getDescriptor(), name.c_str());
}

bool QXVSafeFileWriter::isOnReadOnlyFileSystem (const juce::File& folder)
{
    auto existing = folder;
    for (int level = 0; level < 64 && ! existing.isDirectory() && existing != existing.getParentDirectory(); ++level)
        existing = existing.getParentDirectory();
    struct statvfs info {};
    return ::statvfs (existing.getFullPathName().toRawUTF8(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

QXVSafeFileWriter::Result QXVSafeFileWriter::removeLinkAt (const juce::File& file)
{
    const Folder folder (file.getParentDirectory(), false);
    if (! folder.isOpen())
        return folder.getResult();
    const auto name = file.getFileName();
    if (! isLinkAt (folder.getDescriptor(), name.toRawUTF8()))
        return Result::Ok;
    if (::unlinkat (folder.getDescriptor(), name.toRawUTF8(), 0) != 0)
        return resultForErrorNumber (errno);
    syncFolder (folder.getDescriptor(), name);
    return Result::Ok;
}

QXVSafeFileWriter::Result QXVSafeFileWriter::removeEmptyFolder (const juce::File& folder)
{
    const Folder parent (folder.getParentDirectory(), false);
    if (! parent.isOpen())
        return parent.getResult();
    const auto name = folder.getFileName().toStdString();
    if (! isPlainName (name))
        return Result::Failed;
    // A link at the name is not a folder to unlinkat with AT_REMOVEDIR: it stays, and so does
    // whatever it points to.
    if (::unlinkat (parent.getDescriptor(), name.c_str(), AT_REMOVEDIR) != 0)
        return isLinkAt (parent.getDescriptor(), name.c_str()) ? Result::LinkRefused : resultForErrorNumber (errno);
    syncFolder (parent.getDescriptor(), folder.getFileName());
    return Result::Ok;
}

QXVSafeFileWriter::Result QXVSafeFileWriter::removeFile (const juce::File& file)
{
    const Folder folder (file.getParentDirectory(), false);
    if (! folder.isOpen())
    {
        // A folder that is not there holds no file to remove.
        const auto result = folder.getResult();
        return result != Result::LinkRefused && ! file.getParentDirectory().exists() ? Result::Ok : result;
    }
    const auto name = file.getFileName();
    if (! isPlainName (name.toStdString()))
        return Result::Failed;
    struct stat info {};
    if (::fstatat (folder.getDescriptor(), name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Result::Ok : resultForErrorNumber (errno);
    if (S_ISLNK (info.st_mode))
        return Result::LinkRefused;
    if (S_ISDIR (info.st_mode))
        return Result::Failed;
    // Without AT_REMOVEDIR unlinkat never removes a folder, and it never follows a link: whatever was
    // swapped in at the name since the look above is what goes, and nothing elsewhere.
    if (::unlinkat (folder.getDescriptor(), name.toRawUTF8(), 0) != 0)
        return errno == ENOENT ? Result::Ok : resultForErrorNumber (errno);
    syncFolder (folder.getDescriptor(), name);
    return Result::Ok;
}

QXVSafeFileWriter::Result QXVSafeFileWriter::removeFilesIn (const juce::File& folderFile, const KeepName& keep, const ShouldStop& shouldStop)
{
    const auto stopAsked = [&shouldStop] { return shouldStop != nullptr && shouldStop(); };
    // Asked once every this many entries while listing, which costs far less per entry than a removal.
    constexpr size_t LISTED_BETWEEN_STOP_QUESTIONS = 256;

    const Folder folder (folderFile, false);
    if (! folder.isOpen())
        return folder.getResult();

    // The names first, then the removals: a listing that runs while its folder changes may skip
    // or repeat entries.
    // Kept as bytes: a name that is not UTF-8 would not survive a juce::String.
    std::vector<std::string> names;
    bool listedAll = true;
    {
        const int listing = ::dup (folder.getDescriptor());
        DIR* entries = listing >= 0 ? ::fdopendir (listing) : nullptr;
        if (entries == nullptr)
        {
            const auto error = errno;
            if (listing >= 0)
                ::close (listing);
            return resultForErrorNumber (error);
        }
        while (const auto* entry = ::readdir (entries))
        {
            if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
                continue;
            if (names.size() >= (size_t) MAX_LISTED_FOR_REMOVAL
                || (names.size() % LISTED_BETWEEN_STOP_QUESTIONS == 0 && stopAsked()))
            {
                listedAll = false;
                break;
            }
            names.emplace_back (entry->d_name);
        }
        ::closedir (entries);
    }

    auto result = listedAll ? Result::Ok : Result::Failed;
    bool removedAny = false;
    for (const auto& name : names)
    {
        if (stopAsked())
        {
            result = Result::Failed;
            break;
        }
        if (keep != nullptr && keep (juce::String::fromUTF8 (name.c_str())))
            continue;
        const auto* rawName = name.c_str();
        struct stat info {};
        if (::fstatat (folder.getDescriptor(), rawName, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR (info.st_mode))
            continue;
        // A link to a folder is a folder to whoever lists by what links point to: left, as folders are.
        struct stat target {};
        if (S_ISLNK (info.st_mode) && ::fstatat (folder.getDescriptor(), rawName, &target, 0) == 0 && S_ISDIR (target.st_mode))
            continue;
        if (::unlinkat (folder.getDescriptor(), rawName, 0) == 0)
            removedAny = true;
        else if (errno != ENOENT && result == Result::Ok)
            result = resultForErrorNumber (errno);
    }
    if (removedAny)
        syncFolder (folder.getDescriptor(), folderFile.getFileName());
    return result;
}

QXVSafeFileWriter::Result QXVSafeFileWriter::writeNewFile (const juce::File& target, const void* data, size_t size)
{
    {
        const Folder folder (target.getParentDirectory(), true);
        if (! folder.isOpen())
            return folder.getResult();
        struct stat info {};
        if (::fstatat (folder.getDescriptor(), target.getFileName().toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            return S_ISLNK (info.st_mode) ? Result::LinkRefused : Result::AlreadyExists;
    }

    // Written under a hidden name first: no listing sees half a file.
    PendingFile file (target);
    if (! file.isOpen())
        return file.getResult();
    file.write (data, size);
    return file.commitAsNew();
}

QXVSafeFileWriter::Result QXVSafeFileWriter::replaceFile (const juce::File& target, const void* data, size_t size, const juce::File& anchor)
{
    PendingFile file (target, {}, anchor);
    if (! file.isOpen())
        return file.getResult();
    file.write (data, size);
    return file.commit();
}

QXVSafeFileWriter::Result QXVSafeFileWriter::replaceFile (const juce::File& folder, const std::string& name, const void* data, size_t size)
{
    PendingFile file (folder, PendingFile::NameBytes { name });
    if (! file.isOpen())
        return file.getResult();
    file.write (data, size);
    return file.commit();
}

QXVSafeFileWriter::Result QXVSafeFileWriter::replaceFileWithText (const juce::File& target, const juce::String& text)
{
    return replaceFile (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

int QXVSafeFileWriter::openForAppending (const juce::File& target, Result& result)
{
    return openInFolder (target, O_WRONLY | O_APPEND | O_CREAT, false, result);
}

int QXVSafeFileWriter::openForLocking (const juce::File& target, Result& result)
{
    return openInFolder (target, O_RDWR | O_CREAT, false, result);
}

bool QXVSafeFileWriter::tryLock (int descriptor, int operation, const juce::File& file)
{
    int result;
    while ((result = ::flock (descriptor, operation | LOCK_NB)) != 0 && errno == EINTR) {}
    const auto error = errno;
    tellObserver (operation == LOCK_SH ? "shared lock" : "lock", file.getFileName());
    errno = error;
    return result == 0;
}

QXVSafeFileWriter::Result QXVSafeFileWriter::renameInFolder (const juce::File& from, const juce::File& to)
{
    if (from.getParentDirectory() != to.getParentDirectory())
        return Result::Failed;
    const Folder folder (from.getParentDirectory(), false);
    if (! folder.isOpen())
        return folder.getResult();

    // The file's content reaches the disk before its new name does. A link is moved as it is: it
    // is not opened, and neither is a pipe or a device, which hold nothing to flush.
    const auto fromFileName = from.getFileName();
    const auto* fromName = fromFileName.toRawUTF8();
    struct stat info {};
    if (::fstatat (folder.getDescriptor(), fromName, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode))
    {
        const int descriptor = ::openat (folder.getDescriptor(), fromName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor >= 0)
        {
            const bool synced = ::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode)
                                || syncDescriptor (descriptor, "sync file", from.getFileName());
            const auto error = errno;
            ::close (descriptor);
            if (! synced)
                return resultForErrorNumber (error);
        }
    }

    // rename never follows a link: one standing at either name is moved or replaced itself.
    if (::renameat (folder.getDescriptor(), fromName, folder.getDescriptor(), to.getFileName().toRawUTF8()) != 0)
        return resultForErrorNumber (errno);
    tellObserver ("rename", to.getFileName());
    syncFolder (folder.getDescriptor(), to.getFileName());
    return Result::Ok;
}

size_t QXVSafeFileWriter::getNameLimit (const juce::File& folder)
{
    // The nearest folder that exists answers for the file system the file would be made on.
    auto existing = folder;
    for (int level = 0; level < 64 && ! existing.isDirectory() && existing != existing.getParentDirectory(); ++level)
        existing = existing.getParentDirectory();
    const auto limit = ::pathconf (existing.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    return limit > 0 ? (size_t) limit : (size_t) NAME_MAX;
}

int QXVSafeFileWriter::openForAppendingInSignalHandler (const char* rootPath, const char* relativePath)
{
    const int root = ::open (rootPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (root < 0)
        return -1;
    const auto length = std::strlen (relativePath);
    auto nameStart = length;
    while (nameStart > 0 && relativePath[nameStart - 1] != '/')
        --nameStart;
    const int folder = openFolderBelow (root, relativePath, nameStart, false);
    ::close (root);
    if (folder < 0)
        return -1;
    const int descriptor = ::openat (folder, relativePath + nameStart, O_WRONLY | O_APPEND | O_CREAT | FILE_WRITE_FLAGS, FILE_MODE);
    ::close (folder);
    return descriptor;
}

QXVSafeFileWriter::Result QXVSafeFileWriter::resultForErrorNumber (int errorNumber)
{
    switch (errorNumber)
    {
        case 0:            return Result::Ok;
        case EEXIST:       return Result::AlreadyExists;
        case ELOOP:        return Result::LinkRefused; // what O_NOFOLLOW meets at a link
        case ENAMETOOLONG: return Result::NameTooLong;
        case ENOSPC:
        case EDQUOT:       return Result::NoSpace;
        case EROFS:        return Result::ReadOnly;
        case EACCES:
        case EPERM:        return Result::PermissionDenied;
        default:           return Result::Failed;
    }
}

juce::String QXVSafeFileWriter::describe (Result result)
{
    switch (result)
    {
        case Result::Ok:               return "written";
        case Result::AlreadyExists:    return "already there";
        case Result::LinkRefused:      return "a link is in the way, not followed";
        case Result::NameTooLong:      return "the name is too long for the file system";
        case Result::NoSpace:          return "the disk is full";
        case Result::ReadOnly:         return "the disk is read-only";
        case Result::PermissionDenied: return "permission denied";
        case Result::Failed:           return "cannot be written";
    }
    return {};
}

void QXVSafeFileWriter::injectWriteError (int errorNumber) { injectedWriteError = errorNumber; }

void QXVSafeFileWriter::setStepObserver (StepObserver observer)
{
    const std::lock_guard<std::mutex> lock (stepObserverLock);
    stepObserver = std::move (observer);
}
