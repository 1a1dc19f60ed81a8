#pragma once

// Counts heap allocations made on the calling thread while an instance lives. Every
// malloc, calloc and realloc of the test executable (and so every operator new) passes the
// counting hook in AllocationTrap.cpp.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    int count() const;

    // False in sanitizer builds, whose runtime owns malloc: the hook is left out there.
    static bool isAvailable();

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

private:
    int mStart;
};
