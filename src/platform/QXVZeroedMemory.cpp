#include "QXVZeroedMemory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
constexpr std::size_t HUGE_PAGE_BYTES = std::size_t { 2 } << 20;

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23; // Linux 5.14; older kernels refuse it with EINVAL
#endif

std::size_t roundUp (std::size_t bytes, std::size_t unit) noexcept
{
    return (bytes + unit - 1) / unit * unit;
}
} // namespace

QXVZeroedMemory::~QXVZeroedMemory()
{
    release();
}

bool QXVZeroedMemory::allocate (std::size_t count)
{
    release();
    if (count == 0)
        return true;

    const auto pageBytes = (std::size_t) sysconf (_SC_PAGESIZE);
    const auto bytes = count * sizeof (float);
    const bool huge = bytes >= HUGE_PAGE_BYTES;
    // Huge pages need a mapping aligned to their size: map one more and use the aligned part.
    const auto usedBytes = roundUp (bytes, huge ? HUGE_PAGE_BYTES : pageBytes);
    const auto mappingBytes = usedBytes + (huge ? HUGE_PAGE_BYTES : 0);

    void* mapping = mmap (nullptr, mappingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return false;

    auto* start = static_cast<char*> (mapping);
    if (huge)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (mapping);
        start += roundUp (address, HUGE_PAGE_BYTES) - address;
        madvise (start, usedBytes, MADV_HUGEPAGE); // a hint: without it the pages are 4 KiB ones
    }

    // The kernel maps every page at once, zeroed; where it cannot, one write per page does it.
    if (madvise (start, usedBytes, MADV_POPULATE_WRITE) != 0)
        for (std::size_t offset = 0; offset < usedBytes; offset += pageBytes)
            static_cast<volatile char*> (start)[offset] = 0;

    // One read per page here, on the loading thread, settles what a virtual machine's own page
    // tables still defer to the first access.
    volatile char sink = 0;
    for (std::size_t offset = 0; offset < usedBytes; offset += pageBytes)
        sink = sink + start[offset];

    mMapping = mapping;
    mMappingBytes = mappingBytes;
    mData = reinterpret_cast<float*> (start);
    mCount = count;
    return true;
}

void QXVZeroedMemory::release() noexcept
{
    if (mMapping != nullptr)
        munmap (mMapping, mMappingBytes);
    mMapping = nullptr;
    mMappingBytes = 0;
    mData = nullptr;
    mCount = 0;
}
