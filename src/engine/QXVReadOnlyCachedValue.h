#pragma once

#include <juce_data_structures/juce_data_structures.h>

// A juce::CachedValue that the program only reads: every write goes through the tree. Bound to a
// node property it follows the property on the writer's thread; with an atomic value type the
// audio thread reads it without a lock.
template <typename T>
class QXVReadOnlyCachedValue : public juce::CachedValue<T>
{
public:
    using juce::CachedValue<T>::CachedValue;
};
