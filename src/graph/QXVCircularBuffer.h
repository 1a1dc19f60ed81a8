#pragma once

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>

// A ring of floats that one thread fills (a node, on the audio thread) and another empties (a
// display, on the message thread). Neither side locks or allocates. A push onto a full ring drops
// the pushed value, so a display that stops reading never blocks the node and never has the values
// it is reading overwritten.
class QXVCircularBuffer
{
public:
    QXVCircularBuffer() = default;

    // Message thread, while the producer is stopped: one channel of the given capacity, emptied.
    // The storage is reallocated only when the capacity changes.
    void prepare (int capacity);

    // Producer side.
    void push (float value) noexcept;

    // Consumer side: copies up to maxValues of the oldest values, oldest first, and returns how many.
    int pop (float* destination, int maxValues) noexcept;

    int getNumReady() const noexcept { return mFillCount.load (std::memory_order_acquire); }
    int getCapacity() const noexcept { return mCapacity; }

private:
    juce::AudioBuffer<float> mStorage;
    int mCapacity = 0;
    std::atomic<int> mFillCount { 0 };
    std::atomic<int> mWriteIndex { 0 };
    // The consumer's alone.
    int mReadIndex = 0;

    JUCE_DECLARE_NON_COPYABLE (QXVCircularBuffer)
};
