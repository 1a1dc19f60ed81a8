#pragma once

#include "QXVIIRCoefficients.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// The left and right coefficient sets of a stereo biquad and the rate they run at, published by the
// audio thread for readers on other threads (the filter display). A sequence counter guards the
// copy: the writer makes it odd while it stores and even again after, and a reader retries until it
// sees the same even count before and after its copy. No lock and no allocation on either side;
// one writer.
class QXVIIRCoefficientSnapshot
{
public:
    using Sets = std::array<QXVIIRCoefficients, 2>;

    struct Published
    {
        Sets sets;
        float sampleRate = 44100.0f;
    };

    // Audio thread (the only writer).
    void publish (const Sets& sets, float sampleRate) noexcept
    {
        const auto sequence = mSequence.load (std::memory_order_relaxed);
        mSequence.store (sequence + 1, std::memory_order_relaxed);
        // Release stores keep the odd count ahead of every value (no fence needed, and none for
        // ThreadSanitizer to miss); on x86 they are plain moves.
        for (std::size_t channel = 0; channel < 2; ++channel)
        {
            const auto& c = sets[channel];
            auto& slot = mSlots[channel];
            slot.b0.store (c.b0, std::memory_order_release);
            slot.b1.store (c.b1, std::memory_order_release);
            slot.b2.store (c.b2, std::memory_order_release);
            slot.a1.store (c.a1, std::memory_order_release);
            slot.a2.store (c.a2, std::memory_order_release);
            slot.order.store (c.order, std::memory_order_release);
        }
        mSampleRate.store (sampleRate, std::memory_order_release);
        mSequence.store (sequence + 2, std::memory_order_release);
    }

    // Any thread: a consistent copy of the last published sets.
    Published read() const noexcept
    {
        Published published;
        auto& sets = published.sets;
        for (;;)
        {
            const auto before = mSequence.load (std::memory_order_acquire);
            if ((before & 1u) == 0)
            {
                for (std::size_t channel = 0; channel < 2; ++channel)
                {
                    const auto& slot = mSlots[channel];
                    auto& c = sets[channel];
                    c.b0 = slot.b0.load (std::memory_order_acquire);
                    c.b1 = slot.b1.load (std::memory_order_acquire);
                    c.b2 = slot.b2.load (std::memory_order_acquire);
                    c.a1 = slot.a1.load (std::memory_order_acquire);
                    c.a2 = slot.a2.load (std::memory_order_acquire);
                    c.order = slot.order.load (std::memory_order_acquire);
                }
                published.sampleRate = mSampleRate.load (std::memory_order_acquire);
                // The acquire loads above keep this second read of the count after them.
                if (mSequence.load (std::memory_order_relaxed) == before)
                    return published;
            }
        }
    }

private:
    struct Slot
    {
        std::atomic<double> b0 { 1.0 }, b1 { 0.0 }, b2 { 0.0 }, a1 { 0.0 }, a2 { 0.0 };
        std::atomic<int> order { 2 };
    };

    std::array<Slot, 2> mSlots;
    std::atomic<float> mSampleRate { 44100.0f };
    std::atomic<std::uint32_t> mSequence { 0 };
};
