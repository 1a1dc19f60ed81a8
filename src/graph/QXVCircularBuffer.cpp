#include "QXVCircularBuffer.h"

void QXVCircularBuffer::prepare (int capacity)
{
    capacity = juce::jmax (0, capacity);
    if (capacity != mCapacity || mStorage.getNumChannels() != 1)
        mStorage.setSize (1, capacity);
    mStorage.clear();
    mCapacity = capacity;
    mFillCount.store (0, std::memory_order_release);
    mWriteIndex.store (0, std::memory_order_release);
}

void QXVCircularBuffer::push (float value) noexcept
{
    if (mCapacity <= 0)
        return;

    const int writeIndex = mWriteIndex.load (std::memory_order_relaxed);
    mStorage.getWritePointer (0)[writeIndex] = value;
    mWriteIndex.store (writeIndex + 1 < mCapacity ? writeIndex + 1 : 0, std::memory_order_release);

    // Full: the count stays at the capacity and the oldest value is the one just overwritten.
    int fill = mFillCount.load (std::memory_order_relaxed);
    while (! mFillCount.compare_exchange_weak (fill, juce::jmin (fill + 1, mCapacity), std::memory_order_acq_rel))
    {
    }
}

int QXVCircularBuffer::pop (float* destination, int maxValues) noexcept
{
    if (mCapacity <= 0 || destination == nullptr || maxValues <= 0)
        return 0;

    const int ready = mFillCount.load (std::memory_order_acquire);
    const int count = juce::jmin (maxValues, ready);
    const int writeIndex = mWriteIndex.load (std::memory_order_acquire);

    // The oldest value sits `ready` places behind the write position.
    int readIndex = writeIndex - ready;
    if (readIndex < 0)
        readIndex += mCapacity;

    const auto* samples = mStorage.getReadPointer (0);
    for (int i = 0; i < count; ++i)
    {
        destination[i] = samples[readIndex];
        readIndex = readIndex + 1 < mCapacity ? readIndex + 1 : 0;
    }

    mFillCount.fetch_sub (count, std::memory_order_acq_rel);
    return count;
}
