#include "QXVRegularFileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
QXVRegularFileReader::Result checkType (const struct stat& info, juce::int64 maxBytes)
{
    if (! S_ISREG (info.st_mode))
        return QXVRegularFileReader::Result::NotRegularFile;
    if ((juce::int64) info.st_size > maxBytes)
        return QXVRegularFileReader::Result::TooLarge;
    return QXVRegularFileReader::Result::Ok;
}

class ScopedDescriptor
{
public:
    explicit ScopedDescriptor (int descriptor) : mDescriptor (descriptor) {}
    ~ScopedDescriptor()
    {
        if (mDescriptor >= 0)
            ::close (mDescriptor);
    }
    ScopedDescriptor (const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator= (const ScopedDescriptor&) = delete;

    int get() const noexcept { return mDescriptor; }

private:
    int mDescriptor;
};
} // namespace

QXVRegularFileReader::Result QXVRegularFileReader::read (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& destination)
{
    destination.reset();
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return Result::Missing;

    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Result::Missing : Result::Unreadable;
    if (const auto result = checkType (info, maxBytes); result != Result::Ok)
        return result;

    const ScopedDescriptor descriptor (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (descriptor.get() < 0)
        return errno == ENOENT ? Result::Missing : Result::Unreadable;
    if (::fstat (descriptor.get(), &info) != 0)
        return Result::Unreadable;
    if (const auto result = checkType (info, maxBytes); result != Result::Ok)
        return result;

    // The file may still grow while it is read: one byte past the limit tells.
    juce::MemoryBlock bytes ((size_t) juce::jmin ((juce::int64) info.st_size, maxBytes) + 1);
    size_t filled = 0;
    for (;;)
    {
        if (filled == bytes.getSize())
        {
            if ((juce::int64) filled > maxBytes)
                return Result::TooLarge;
            bytes.setSize ((size_t) juce::jmin ((juce::int64) bytes.getSize() * 2, maxBytes + 1));
        }
        const auto got = ::read (descriptor.get(), static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Result::Unreadable;
        if (got == 0)
            break;
        filled += (size_t) got;
    }

    if ((juce::int64) filled > maxBytes)
        return Result::TooLarge;
    bytes.setSize (filled);
    destination.swapWith (bytes);
    return Result::Ok;
}

juce::String QXVRegularFileReader::describe (Result result)
{
    switch (result)
    {
        case Result::Ok:             return "read";
        case Result::Missing:        return "missing";
        case Result::NotRegularFile: return "not a regular file";
        case Result::TooLarge:       return "too large";
        case Result::Unreadable:     return "unreadable";
    }
    return {};
}
