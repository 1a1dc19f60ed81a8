/*
 * Reads a file only when it is a regular file no larger than a byte limit, either whole into
 * memory or as a stream. openChecked checks the path with stat and then the opened descriptor with
 * fstat, and hands back the descriptor. read wraps that descriptor in a ScopedDescriptor, while
 * openStream gives it to a CheckedFileStream. Each failure is reported as a Result, which describe
 * turns into a short label.
 */
#include "QXVRegularFileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// Owns one POSIX descriptor and closes it on destruction unless release has handed it on; a
// negative value means none.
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
    int release() noexcept { return std::exchange (mDescriptor, -1); }

private:
    int mDescriptor;
};

// Opens the file only once it is known to be a plain file of at most maxBytes, checked again on the
// descriptor. Returns the descriptor (or -1) and fills info from it.
int openChecked (const juce::File& file, juce::int64 maxBytes, struct stat& info, QXVRegularFileReader::Result& result)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
    {
        result = QXVRegularFileReader::Result::Missing;
        return -1;
    }

    // A missing path component counts as Missing; any other stat failure, such as a permission
    // error, counts as Unreadable.
    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        result = errno == ENOENT || errno == ENOTDIR ? QXVRegularFileReader::Result::Missing : QXVRegularFileReader::Result::Unreadable;
        return -1;
    }
    if (result = checkType (info, maxBytes); result != QXVRegularFileReader::Result::Ok)
        return -1;

    // O_NONBLOCK keeps the open from blocking if the path has meanwhile become something like a
    // FIFO; the fstat check below then rejects it.
    ScopedDescriptor descriptor (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (descriptor.get() < 0)
    {
        result = errno == ENOENT ? QXVRegularFileReader::Result::Missing : QXVRegularFileReader::Result::Unreadable;
        return -1;
    }
    // The path can change between stat and open, so type and size are checked again on what was
    // actually opened, and info then holds the descriptor's values.
    if (::fstat (descriptor.get(), &info) != 0)
    {
        result = QXVRegularFileReader::Result::Unreadable;
        return -1;
    }
    if (result = checkType (info, maxBytes); result != QXVRegularFileReader::Result::Ok)
        return -1;
    // Ownership passes to the caller; returning get() instead would let the destructor close it.
    return descriptor.release();
}

// Reads a checked descriptor up to the length the file had when it was opened.
class CheckedFileStream : public juce::InputStream
{
public:
    CheckedFileStream (int descriptor, juce::int64 length) : mDescriptor (descriptor), mLength (length) {}

    juce::int64 getTotalLength() override { return mLength; }
    bool isExhausted() override { return mAtEnd || mPosition >= mLength; }
    juce::int64 getPosition() override { return mPosition; }

    bool setPosition (juce::int64 position) override
    {
        // Positions are clamped into 0..length, so seeking past the end lands at the end.
        position = juce::jlimit ((juce::int64) 0, mLength, position);
        if (::lseek (mDescriptor.get(), (off_t) position, SEEK_SET) < 0)
            return false;
        mPosition = position;
        mAtEnd = false;
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        // Never reads past the length fixed at open, even if the file has grown. For example, at
        // position 90 of 100, a request for 50 asks for 10.
        auto wanted = (size_t) juce::jlimit ((juce::int64) 0, mLength - mPosition, (juce::int64) juce::jmax (0, maxBytes));
        size_t filled = 0;
        while (filled < wanted)
        {
            const auto got = ::read (mDescriptor.get(), static_cast<char*> (destination) + filled, wanted - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                // Cut short meanwhile, or unreadable: what was read is all there is.
                mAtEnd = true;
                break;
            }
            filled += (size_t) got;
        }
        mPosition += (juce::int64) filled;
        return (int) filled;
    }

private:
    ScopedDescriptor mDescriptor;
    const juce::int64 mLength;
    juce::int64 mPosition = 0;
    bool mAtEnd = false;
};
} // namespace

QXVRegularFileReader::Result QXVRegularFileReader::read (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& destination)
{
    // Cleared first, so every failure leaves destination empty.
    destination.reset();
    struct stat info {};
    auto result = Result::Ok;
    const ScopedDescriptor descriptor (openChecked (file, maxBytes, info, result));
    if (descriptor.get() < 0)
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
    // Trimmed to the bytes read, then swapped in so destination gets the data without a copy.
    bytes.setSize (filled);
    destination.swapWith (bytes);
    return Result::Ok;
}

std::unique_ptr<juce::InputStream> QXVRegularFileReader::openStream (const juce::File& file, juce::int64 maxBytes, Result& result)
{
    struct stat info {};
    const int descriptor = openChecked (file, maxBytes, info, result);
    if (descriptor < 0)
        return nullptr;
    // The stream takes the descriptor and the size fstat reported at open.
    return std::make_unique<CheckedFileStream> (descriptor, (juce::int64) info.st_size);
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
    // A value outside the listed cases yields an empty string.
    return {};
}
