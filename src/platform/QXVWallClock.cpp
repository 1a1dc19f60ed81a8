/*
 * Returns epoch milliseconds from gettimeofday, unless a test has pinned a time into one shared
 * atomic, which every read checks first.
 */
#include "QXVWallClock.h"

#include <atomic>
#include <limits>
#include <sys/time.h>

namespace
{
// The lowest int64 means unpinned, so any other value, zero or negative included, can be pinned.
constexpr juce::int64 notPinned = std::numeric_limits<juce::int64>::min();
std::atomic<juce::int64> pinnedTime { notPinned };
} // namespace

juce::int64 QXVWallClock::nowMilliseconds() noexcept
{
    if (const auto pinned = pinnedTime.load (std::memory_order_relaxed); pinned != notPinned)
        return pinned;

    struct timeval time {};
    ::gettimeofday (&time, nullptr);
    return (juce::int64) time.tv_sec * 1000 + (juce::int64) time.tv_usec / 1000;
}

void QXVWallClock::setTestTime (juce::int64 milliseconds) noexcept { pinnedTime.store (milliseconds, std::memory_order_relaxed); }

void QXVWallClock::advanceTestTime (juce::int64 milliseconds) noexcept
{
    auto current = pinnedTime.load (std::memory_order_relaxed);
    // Retries until the sum lands on the value it read; an unpinned clock is left unpinned.
    while (current != notPinned && ! pinnedTime.compare_exchange_weak (current, current + milliseconds, std::memory_order_relaxed))
    {
    }
}

void QXVWallClock::clearTestTime() noexcept { pinnedTime.store (notPinned, std::memory_order_relaxed); }
