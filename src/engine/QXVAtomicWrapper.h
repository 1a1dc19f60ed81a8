#pragma once

#include <atomic>
#include <juce_data_structures/juce_data_structures.h>

// A copyable value held in an atomic: reading is one load, assigning one store, copying a load
// followed by a store. Lets juce::CachedValue keep a value that another thread reads without a lock.
template <typename T, std::memory_order LoadOrder = std::memory_order_relaxed, std::memory_order StoreOrder = std::memory_order_relaxed>
class QXVAtomicWrapper
{
public:
    QXVAtomicWrapper() noexcept : mValue (T {}) {}
    QXVAtomicWrapper (T value) noexcept : mValue (value) {}
    QXVAtomicWrapper (const QXVAtomicWrapper& other) noexcept : mValue (other.load()) {}

    QXVAtomicWrapper& operator= (const QXVAtomicWrapper& other) noexcept
    {
        mValue.store (other.load(), StoreOrder);
        return *this;
    }

    QXVAtomicWrapper& operator= (T value) noexcept
    {
        mValue.store (value, StoreOrder);
        return *this;
    }

    T load() const noexcept { return mValue.load (LoadOrder); }
    operator T() const noexcept { return load(); }

    bool operator== (const QXVAtomicWrapper& other) const noexcept { return load() == other.load(); }
    bool operator!= (const QXVAtomicWrapper& other) const noexcept { return load() != other.load(); }

private:
    std::atomic<T> mValue;
};

// A var becomes a wrapped int through its integer conversion and a wrapped bool through its
// boolean conversion (so 1.7 caches as 1, "2" as 2 and any non-zero number as true).
namespace juce
{
template <typename T, std::memory_order LoadOrder, std::memory_order StoreOrder>
struct VariantConverter<QXVAtomicWrapper<T, LoadOrder, StoreOrder>>
{
    static QXVAtomicWrapper<T, LoadOrder, StoreOrder> fromVar (const juce::var& value) { return static_cast<T> (value); }
    static juce::var toVar (const QXVAtomicWrapper<T, LoadOrder, StoreOrder>& value) { return juce::var (value.load()); }
};
} // namespace juce
