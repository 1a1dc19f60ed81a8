#pragma once

#include <atomic>
#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>

// A ring of floats that one thread fills (a node, on the audio thread) and another empties (a
// display, on the message thread). Neither side locks or allocates. A push onto a full ring
// overwrites the oldest value, so a display that stopped reading for a while resumes on the newest
// values instead of a stale trace. The consumer checks after copying which slots the producer may
// have overwritten meanwhile and drops those (they were the oldest anyway).
class QXVCircularBuffer
{
public:
    QXVCircularBuffer() = default;

    // Message thread, while the producer is stopped: one channel of the given capacity, emptied.
    // The storage is reallocated only when the capacity changes.
    void prepare (int capacity);

    // Producer side.
    void push (float value) noexcept;

    // Consumer side: copies up to maxValues of the oldest values still held, oldest first, and
    // returns how many.
    int pop (float* destination, int maxValues) noexcept;

    int getNumReady() const noexcept;
    int getCapacity() const noexcept { return mCapacity; }

private:
    std::unique_ptr<std::atomic<float>[]> mStorage;
    int mCapacity = 0;
    // Values pushed since preparation; only the producer writes it.
    std::atomic<std::uint64_t> mWritten { 0 };
    // The number the slot being written will bring mWritten to; only the producer writes it.
    std::atomic<std::uint64_t> mClaimed { 0 };
    // Values consumed or skipped since preparation; only the consumer writes it.
    std::atomic<std::uint64_t> mRead { 0 };

    JUCE_DECLARE_NON_COPYABLE (QXVCircularBuffer)
};
