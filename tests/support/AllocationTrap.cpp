/*
 * Replaces malloc, calloc, realloc and pthread_mutex_lock for the whole executable with hooks that
 * forward to the C library's own entries. While a ScopedAllocationCount lives on the calling
 * thread, the hooks also bump thread-local counters. The counter arms the thread by raising a
 * nesting depth and snapshots the counters, so count() and lockCount() report only what happened
 * since it was made. ScopedAllowedLocks fills free slots of a shared table of mutex addresses that
 * the lock hook passes over. Without the trap, every count is zero.
 */
#include "support/AllocationTrap.h"
#include "support/SanitizerBuild.h"

#include <atomic>
#include <cstddef>

// The sanitizers own malloc themselves: the trap stands aside under them.
#if defined(ORBITONE_ASAN_BUILD) || defined(ORBITONE_TSAN_BUILD)
    #define ORBITONE_ALLOCATION_TRAP 0
#else
    #define ORBITONE_ALLOCATION_TRAP 1
#endif

#if ORBITONE_ALLOCATION_TRAP

#include <pthread.h>

extern "C"
{
    // The C library's internal entries: the hooks call these rather than malloc and friends, which
    // would call the hooks again.
    void* __libc_malloc (size_t size);
    void* __libc_calloc (size_t count, size_t size);
    void* __libc_realloc (void* pointer, size_t size);
    int __pthread_mutex_lock (pthread_mutex_t* mutex);
}
// The C library's own entry, under its exported (non-default) version.
__asm__ (".symver __pthread_mutex_lock,__pthread_mutex_lock@GLIBC_2.2.5");

namespace
{
// Nesting depth of live counters on this thread. Nested counters share one pair of counters, and
// each reads its own difference.
thread_local int tArmedDepth = 0;
thread_local int tAllocations = 0;
thread_local int tLocks = 0;

constexpr int maxAllowedLocks = 64;
// Zero-initialised, so every slot starts empty; atomic because the table is shared by all threads.
std::atomic<const void*> allowedLocks[maxAllowedLocks] {};

bool isAllowedLock (const void* mutex) noexcept
{
    for (const auto& allowed : allowedLocks)
        if (allowed.load (std::memory_order_acquire) == mutex)
            return true;
    return false;
}

inline void noteAllocation() noexcept
{
    // A thread with no armed counter pays only this test.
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

    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        // Allowed mutexes are matched by address alone; the lock is still taken in either case.
        if (tArmedDepth > 0 && ! isAllowedLock (mutex))
            ++tLocks;
        return __pthread_mutex_lock (mutex);
    }
}

#endif

#if ORBITONE_ALLOCATION_TRAP
ScopedAllowedLocks::ScopedAllowedLocks (const std::vector<const void*>& locks)
{
    int slot = 0;
    for (const auto* lock : locks)
    {
        // Skips slots already filled, so several live instances share the table; addresses beyond
        // the 64th slot find none and stay counted.
        while (slot < maxAllowedLocks && allowedLocks[slot].load() != nullptr)
            ++slot;
        if (slot < maxAllowedLocks)
            allowedLocks[slot++].store (lock, std::memory_order_release);
    }
}

ScopedAllowedLocks::~ScopedAllowedLocks()
{
    for (auto& allowed : allowedLocks)
        allowed.store (nullptr, std::memory_order_release);
}
#else
ScopedAllowedLocks::ScopedAllowedLocks (const std::vector<const void*>&) {}
ScopedAllowedLocks::~ScopedAllowedLocks() = default;
#endif

bool ScopedAllocationCount::isAvailable() { return ORBITONE_ALLOCATION_TRAP != 0; }

#if ! ORBITONE_ALLOCATION_TRAP
ScopedAllocationCount::ScopedAllocationCount() : mStart (0), mLockStart (0) {}
ScopedAllocationCount::~ScopedAllocationCount() = default;
int ScopedAllocationCount::count() const { return mStart; }
int ScopedAllocationCount::lockCount() const { return mLockStart; }
#else
// Example: if tAllocations is 10 here and the scope then allocates three times, count() returns 13
// - 10 = 3.
ScopedAllocationCount::ScopedAllocationCount() : mStart (tAllocations), mLockStart (tLocks) { ++tArmedDepth; }
ScopedAllocationCount::~ScopedAllocationCount() { --tArmedDepth; }
int ScopedAllocationCount::count() const { return tAllocations - mStart; }
int ScopedAllocationCount::lockCount() const { return tLocks - mLockStart; }
#endif
