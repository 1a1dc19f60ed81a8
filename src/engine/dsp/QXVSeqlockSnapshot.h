#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// A value that one writer (the audio thread) publishes for readers on other threads, guarded by a
// sequence counter: the writer makes the count odd while it stores and even again after, and a
// reader keeps a copy only when it saw the same even count before and after taking it.
//
// The value is held as atomic words, so neither side ever touches memory the other writes without
// an atomic access. Publishing takes no lock, allocates nothing and never waits. Reading makes a
// bounded number of attempts; when the writer overlaps every one of them, the reader keeps the last
// good copy it already holds and gets the new value on a later read.
template <typename T>
class QXVSeqlockSnapshot
{
    static_assert (std::is_trivially_copyable_v<T>, "the value is copied as raw words");

public:
    static constexpr int maxReadAttempts = 64;

    QXVSeqlockSnapshot() noexcept : QXVSeqlockSnapshot (T {}) {}

    explicit QXVSeqlockSnapshot (const T& initial) noexcept { _storeWords (initial); }

    // The single writer's thread only.
    void publish (const T& value) noexcept
    {
        const auto sequence = mSequence.load (std::memory_order_relaxed);
        mSequence.store (sequence + 1, std::memory_order_relaxed);
        // Release stores keep the odd count ahead of every word without a fence (plain moves on
        // x86, and nothing ThreadSanitizer cannot follow).
        _storeWords (value);
        mSequence.store (sequence + 2, std::memory_order_release);
    }

    // Any thread. Copies the published value into lastGood and returns true; returns false and
    // leaves lastGood as it was when the writer overlapped every attempt.
    bool read (T& lastGood) const noexcept
    {
        for (int attempt = 0; attempt < maxReadAttempts; ++attempt)
        {
            const auto before = mSequence.load (std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;

            Words words;
            for (std::size_t i = 0; i < numWords; ++i)
                words[i] = mWords[i].load (std::memory_order_acquire);

            // The acquire loads above keep this second read of the count after them.
            if (mSequence.load (std::memory_order_relaxed) == before)
            {
                // Through void*: T is trivially copyable, though its default member values make it non-trivial.
                std::memcpy (static_cast<void*> (&lastGood), words.data(), sizeof (T));
                return true;
            }
        }
        return false;
    }

    // How many publishes have completed (for tests and diagnostics).
    std::uint32_t getPublishCount() const noexcept { return mSequence.load (std::memory_order_acquire) / 2u; }

private:
    static constexpr std::size_t numWords = (sizeof (T) + sizeof (std::uint64_t) - 1) / sizeof (std::uint64_t);
    using Words = std::array<std::uint64_t, numWords>;
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "the audio thread must never wait on a word");

    void _storeWords (const T& value) noexcept
    {
        Words words {};
        std::memcpy (words.data(), &value, sizeof (T));
        for (std::size_t i = 0; i < numWords; ++i)
            mWords[i].store (words[i], std::memory_order_release);
    }

    std::array<std::atomic<std::uint64_t>, numWords> mWords {};
    std::atomic<std::uint32_t> mSequence { 0 };
};
