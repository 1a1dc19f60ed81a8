#include "platform/QXVZeroedMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sys/resource.h>

namespace
{
long minorFaultsOfThisThread()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}
} // namespace

// Small blocks, one that just takes huge pages, and the 96 kHz feedback line's size: each reads as
// zero, and reading and writing every float of it afterwards costs the thread no page fault.
TEST (ZeroedMemoryTest, BlocksComeZeroedAndMappedWhateverTheirSize)
{
    for (const std::size_t count : { std::size_t { 1 }, std::size_t { 1000 }, std::size_t { 1 } << 19, std::size_t { 2 * 4608016 } })
    {
        QXVZeroedMemory memory;
        ASSERT_TRUE (memory.allocate (count)) << count;
        ASSERT_EQ (memory.size(), count);
        ASSERT_NE (memory.data(), nullptr);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (memory.data()) % 64, 0u) << count;

        const auto faultsBefore = minorFaultsOfThisThread();
        EXPECT_TRUE (std::all_of (memory.data(), memory.data() + count, [] (float v) { return v == 0.0f; })) << count;
        std::fill (memory.data(), memory.data() + count, 1.0f);
        EXPECT_EQ (minorFaultsOfThisThread() - faultsBefore, 0) << count << " floats: the first accesses faulted";
    }
}

// A block allocated again after use is fresh: none of the old samples shows through.
TEST (ZeroedMemoryTest, AllocatingAgainGivesAFreshZeroedBlockAndZeroGivesNone)
{
    QXVZeroedMemory memory;
    for (const std::size_t count : { std::size_t { 3000000 }, std::size_t { 3000000 }, std::size_t { 5000 } })
    {
        ASSERT_TRUE (memory.allocate (count));
        EXPECT_TRUE (std::all_of (memory.data(), memory.data() + count, [] (float v) { return v == 0.0f; })) << count;
        std::fill (memory.data(), memory.data() + count, -3.0f);
    }

    ASSERT_TRUE (memory.allocate (0));
    EXPECT_EQ (memory.data(), nullptr);
    EXPECT_EQ (memory.size(), 0u);
    memory.release();
    EXPECT_EQ (memory.data(), nullptr);
}
