#pragma once

#include <vector>

// Counts heap allocations and mutex locks made on the calling thread while an instance lives.
// Every malloc, calloc and realloc of the test executable (and so every operator new) and every
// pthread_mutex_lock (and so every juce::CriticalSection, std::mutex and juce::WaitableEvent) passes
// the counting hooks in AllocationTrap.cpp.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    int count() const;
    int lockCount() const;

    // False in sanitizer builds, whose runtime owns malloc: the hook is left out there.
    static bool isAvailable();

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

private:
    int mStart;
    int mLockStart;
};

// The locks a trap does not count while an instance lives: the callback locks the design lets the
// audio thread take (a graph's, a node's). Given by address; at most a few dozen at once.
class ScopedAllowedLocks
{
public:
    explicit ScopedAllowedLocks (const std::vector<const void*>& locks);
    ~ScopedAllowedLocks();

    ScopedAllowedLocks (const ScopedAllowedLocks&) = delete;
    ScopedAllowedLocks& operator= (const ScopedAllowedLocks&) = delete;
};
