#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbitone::test
{
// A component that counts its paints, for tests that a still screen repaints nothing.
template <typename ComponentType>
struct PaintCounting : ComponentType
{
    using ComponentType::ComponentType;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        ComponentType::paint (g);
    }

    int paints = 0;
};
} // namespace orbitone::test
