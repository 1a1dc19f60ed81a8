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
    mReadIndex = 0;
}

void QXVCircularBuffer::push (float value) noexcept
{
    if (mCapacity <= 0)
        return;

    // Full: the value is dropped. The producer never touches the consumer's slots or read position,
    // so a display reading the oldest values can never see them overwritten under it.
    if (mFillCount.load (std::memory_order_acquire) >= mCapacity)
        return;

    const int writeIndex = mWriteIndex.load (std::memory_order_relaxed);
    mStorage.getWritePointer (0)[writeIndex] = value;
    mWriteIndex.store (writeIndex + 1 < mCapacity ? writeIndex + 1 : 0, std::memory_order_relaxed);
    mFillCount.fetch_add (1, std::memory_order_release);
}

int QXVCircularBuffer::pop (float* destination, int maxValues) noexcept
{
    if (mCapacity <= 0 || destination == nullptr || maxValues <= 0)
        return 0;

    const int count = juce::jmin (maxValues, mFillCount.load (std::memory_order_acquire));
    const auto* samples = mStorage.getReadPointer (0);
    for (int i = 0; i < count; ++i)
    {
        destination[i] = samples[mReadIndex];
        mReadIndex = mReadIndex + 1 < mCapacity ? mReadIndex + 1 : 0;
    }

    mFillCount.fetch_sub (count, std::memory_order_release);
    return count;
}
