/*
 * Counts the heap allocations the current thread makes while a ScopedAllocationCount lives.
 * malloc, calloc and realloc are defined here: each bumps a thread-local counter whenever at least
 * one scope is armed, then forwards to glibc's own allocator. Scopes nest through a depth counter,
 * and count() reports every allocation since its own construction, inner scopes' included.
 */
#include "AllocationTrap.h"

#include <cstddef>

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

ScopedAllocationCount::ScopedAllocationCount() : mStart (tAllocations) { ++tArmedDepth; }
ScopedAllocationCount::~ScopedAllocationCount() { --tArmedDepth; }
int ScopedAllocationCount::count() const { return tAllocations - mStart; }
