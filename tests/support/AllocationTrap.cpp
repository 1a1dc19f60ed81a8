#include "support/AllocationTrap.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define ORBITONE_ALLOCATION_TRAP 0
#else
    #define ORBITONE_ALLOCATION_TRAP 1
#endif

#if ORBITONE_ALLOCATION_TRAP

extern "C"
{
    void* __libc_malloc (size_t size);
    void* __libc_calloc (size_t count, size_t size);
    void* __libc_realloc (void* pointer, size_t size);
}

namespace
{
thread_local int tArmedDepth = 0;
thread_local int tAllocations = 0;

inline void noteAllocation() noexcept
{
    if (tArmedDepth > 0)
        ++tAllocations;
}
} // namespace

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }
}

#endif

bool ScopedAllocationCount::isAvailable() { return ORBITONE_ALLOCATION_TRAP != 0; }

#if ! ORBITONE_ALLOCATION_TRAP
ScopedAllocationCount::ScopedAllocationCount() : mStart (0) {}
ScopedAllocationCount::~ScopedAllocationCount() = default;
int ScopedAllocationCount::count() const { return mStart; }
#else
ScopedAllocationCount::ScopedAllocationCount() : mStart (tAllocations) { ++tArmedDepth; }
ScopedAllocationCount::~ScopedAllocationCount() { --tArmedDepth; }
int ScopedAllocationCount::count() const { return tAllocations - mStart; }
#endif
