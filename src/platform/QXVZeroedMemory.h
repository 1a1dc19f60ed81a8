#pragma once

#include <cstddef>

// A block of floats fresh from the kernel, for buffers too large to clear at load: it reads as
// zero without a pass over it, and every page is mapped and touched before the block is handed
// out, so the audio thread's first write to it never faults. Blocks of a few MiB ask for huge
// pages, which the kernel zeroes and maps many times faster than 4 KiB ones.
class QXVZeroedMemory
{
public:
    QXVZeroedMemory() = default;
    ~QXVZeroedMemory();

    QXVZeroedMemory (const QXVZeroedMemory&) = delete;
    QXVZeroedMemory& operator= (const QXVZeroedMemory&) = delete;

    // Message thread: frees what was held and maps `count` zeroed floats. False, and empty, when
    // the system has no memory for them.
    bool allocate (std::size_t count);
    void release() noexcept;

    float* data() const noexcept { return mData; }
    std::size_t size() const noexcept { return mCount; }

private:
    void* mMapping = nullptr;
    std::size_t mMappingBytes = 0;
    float* mData = nullptr;
    std::size_t mCount = 0;
};
