/*
 * Keeps three 64-bit counters that only grow between preparations and maps each to a slot by
 * taking it modulo the capacity. prepare zeroes the slots and the counters, so it must run before
 * the producer starts. push raises mClaimed, stores the value, then raises mWritten. pop copies
 * from the later of mRead and the oldest value still held, then reads mClaimed to drop copies the
 * producer may have overwritten meanwhile, and advances mRead.
 */
#include "QXVCircularBuffer.h"

void QXVCircularBuffer::prepare (int capacity)
{
    capacity = juce::jmax (0, capacity);
    // A capacity of 0 still gets one slot, so mStorage is never null after preparation; push and
    // pop then return at once because mCapacity is 0.
    if (capacity != mCapacity || mStorage == nullptr)
        mStorage = std::make_unique<std::atomic<float>[]> ((size_t) juce::jmax (1, capacity));
    for (int i = 0; i < juce::jmax (1, capacity); ++i)
        mStorage[(size_t) i].store (0.0f, std::memory_order_relaxed);
    mCapacity = capacity;
    mWritten.store (0, std::memory_order_release);
    mClaimed.store (0, std::memory_order_release);
    mRead.store (0, std::memory_order_release);
}

void QXVCircularBuffer::push (float value) noexcept
{
    if (mCapacity <= 0)
        return;

    // The slot is claimed before it is written, so a consumer copying it meanwhile knows to drop it.
    const auto written = mWritten.load (std::memory_order_relaxed);
    mClaimed.store (written + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    mStorage[(size_t) (written % (std::uint64_t) mCapacity)].store (value, std::memory_order_relaxed);
    mWritten.store (written + 1, std::memory_order_release);
}

int QXVCircularBuffer::getNumReady() const noexcept
{
    const auto written = mWritten.load (std::memory_order_acquire);
    const auto read = mRead.load (std::memory_order_relaxed);
    // The reading never exceeds the capacity: with written 10, read 3 and capacity 4, it gives
    // min(7, 4) = 4.
    return (int) juce::jmin<std::uint64_t> (written - juce::jmin (read, written), (std::uint64_t) mCapacity);
}

int QXVCircularBuffer::pop (float* destination, int maxValues) noexcept
{
    if (mCapacity <= 0 || destination == nullptr || maxValues <= 0)
        return 0;

    const auto capacity = (std::uint64_t) mCapacity;
    const auto written = mWritten.load (std::memory_order_acquire);
    // Values older than the last capacity were overwritten: skip them.
    auto first = juce::jmax (mRead.load (std::memory_order_relaxed), written > capacity ? written - capacity : 0);
    // With capacity 4, written 10 and read 3, first becomes max(3, 6) = 6, and at most 4 values (6
    // to 9) are copied.
    const auto count = (int) juce::jmin<std::uint64_t> ((std::uint64_t) maxValues, written - first);

    for (int i = 0; i < count; ++i)
        destination[i] = mStorage[(size_t) ((first + (std::uint64_t) i) % capacity)].load (std::memory_order_relaxed);

    // Slots the producer claimed while they were copied hold newer values than the ones meant:
    // those copies, the oldest, are dropped.
    std::atomic_thread_fence (std::memory_order_acquire);
    const auto claimed = mClaimed.load (std::memory_order_relaxed);
    // With claimed 11 and capacity 4, validFrom is 7: slot 10 % 4 = 2 is the same slot as value 6,
    // so when first is 6 one copy is dropped and the rest move to the front.
    const auto validFrom = claimed > capacity ? claimed - capacity : 0;
    int kept = count;
    if (validFrom > first)
    {
        const auto overwritten = (int) juce::jmin<std::uint64_t> ((std::uint64_t) count, validFrom - first);
        kept = count - overwritten;
        for (int i = 0; i < kept; ++i)
            destination[i] = destination[i + overwritten];
        first += (std::uint64_t) overwritten;
    }

    // mRead passes both the kept values and the dropped ones, so a dropped value is never offered
    // again.
    mRead.store (first + (std::uint64_t) kept, std::memory_order_relaxed);
    return kept;
}
