#include "QXVSafeFileWriter.h"

#include "QXVFolderManager.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

// Why the walk to a folder failed: a link on the way, or anything else.
QXVSafeFileWriter::Result classifyWalkFailure (const juce::String& anchor, const juce::String& relative)
{
    auto path = anchor;
    for (const auto& level : juce::StringArray::fromTokens (relative, "/", ""))
    {
        if (level.isEmpty())
            continue;
        path << "/" << level;
        struct stat info {};
        if (::lstat (path.toRawUTF8(), &info) != 0)
            return QXVSafeFileWriter::Result::Failed;
        if (S_ISLNK (info.st_mode))
            return QXVSafeFileWriter::Result::LinkRefused;
    }
    return QXVSafeFileWriter::Result::Failed;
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
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= (size_t) written;
    }
    return true;
}

juce::String temporaryNameFor (const juce::File& target)
{
    return "." + target.getFileName() + "." + juce::Uuid().toString() + ".writing";
}

// A new file of a name nobody can have guessed, holding the bytes; false leaves nothing behind.
bool writeTemporary (int folder, const juce::String& name, const void* data, size_t size)
{
    const int descriptor = ::openat (folder, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | FILE_WRITE_FLAGS, FILE_MODE);
    if (descriptor < 0)
        return false;
    const bool written = writeAll (descriptor, data, size);
    const bool closed = ::close (descriptor) == 0;
    if (written && closed)
        return true;
    ::unlinkat (folder, name.toRawUTF8(), 0);
    return false;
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
        result = isLinkAt (folder.getDescriptor(), name.toRawUTF8()) ? QXVSafeFileWriter::Result::LinkRefused
                                                                     : QXVSafeFileWriter::Result::Failed;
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
    if (anchor.isEmpty())
        return;

    const int anchorDescriptor = ::open (anchor.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (anchorDescriptor < 0)
        return;
    mDescriptor = openFolderBelow (anchorDescriptor, relative.toRawUTF8(), relative.getNumBytesAsUTF8(), createMissing);
    ::close (anchorDescriptor);
    mResult = mDescriptor >= 0 ? Result::Ok : classifyWalkFailure (anchor, relative);
}

QXVSafeFileWriter::Folder::~Folder()
{
    if (mDescriptor >= 0)
        ::close (mDescriptor);
}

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

QXVSafeFileWriter::Result QXVSafeFileWriter::writeNewFile (const juce::File& target, const void* data, size_t size)
{
    const Folder folder (target.getParentDirectory(), true);
    if (! folder.isOpen())
        return folder.getResult();

    const auto name = target.getFileName();
    struct stat info {};
    if (::fstatat (folder.getDescriptor(), name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return S_ISLNK (info.st_mode) ? Result::LinkRefused : Result::AlreadyExists;

    // Written under a hidden name first and then linked to the real one, which fails when the name
    // is taken meanwhile: no listing sees half a file and nothing that appeared is replaced.
    const auto temporary = temporaryNameFor (target);
    if (! writeTemporary (folder.getDescriptor(), temporary, data, size))
        return Result::Failed;
    auto result = Result::Ok;
    if (::linkat (folder.getDescriptor(), temporary.toRawUTF8(), folder.getDescriptor(), name.toRawUTF8(), 0) != 0)
        result = errno != EEXIST ? Result::Failed
                                 : (isLinkAt (folder.getDescriptor(), name.toRawUTF8()) ? Result::LinkRefused : Result::AlreadyExists);
    ::unlinkat (folder.getDescriptor(), temporary.toRawUTF8(), 0);
    return result;
}

QXVSafeFileWriter::Result QXVSafeFileWriter::replaceFile (const juce::File& target, const void* data, size_t size)
{
    const Folder folder (target.getParentDirectory(), false);
    if (! folder.isOpen())
        return folder.getResult();

    const auto temporary = temporaryNameFor (target);
    if (! writeTemporary (folder.getDescriptor(), temporary, data, size))
        return Result::Failed;
    if (::renameat (folder.getDescriptor(), temporary.toRawUTF8(), folder.getDescriptor(), target.getFileName().toRawUTF8()) != 0)
    {
        ::unlinkat (folder.getDescriptor(), temporary.toRawUTF8(), 0);
        return Result::Failed;
    }
    return Result::Ok;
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

QXVSafeFileWriter::Result QXVSafeFileWriter::renameInFolder (const juce::File& from, const juce::File& to)
{
    if (from.getParentDirectory() != to.getParentDirectory())
        return Result::Failed;
    const Folder folder (from.getParentDirectory(), false);
    if (! folder.isOpen())
        return folder.getResult();
    // rename never follows a link: one standing at either name is moved or replaced itself.
    return ::renameat (folder.getDescriptor(), from.getFileName().toRawUTF8(), folder.getDescriptor(), to.getFileName().toRawUTF8()) == 0
               ? Result::Ok
               : Result::Failed;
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

juce::String QXVSafeFileWriter::describe (Result result)
{
    switch (result)
    {
        case Result::Ok:            return "written";
        case Result::AlreadyExists: return "already there";
        case Result::LinkRefused:   return "a link is in the way, not followed";
        case Result::Failed:        return "cannot be written";
    }
    return {};
}
