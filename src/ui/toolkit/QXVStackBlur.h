#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace QXVStackBlurTables
{
// The window of radius r weighs its pixels with a total of (r + 1)^2; dividing by it is a
// multiplication and a right shift. The shift leaves 9 bits of headroom in the multiplier, which
// makes the division exact for every sum of 8-bit pixels and keeps 255 * (r + 1)^2 * multiplier
// within 32 bits.
constexpr uint8_t shiftFor (unsigned int radius)
{
    const auto weight = (radius + 1) * (radius + 1);
    uint8_t log2 = 0;
    while ((weight >> (log2 + 1)) != 0)
        ++log2;
    return (uint8_t) (log2 + 9);
}

constexpr uint16_t multiplierFor (unsigned int radius)
{
    const auto weight = (uint32_t) ((radius + 1) * (radius + 1));
    return (uint16_t) ((((uint32_t) 1 << shiftFor (radius)) + weight - 1) / weight);
}

template <typename T, T (*function) (unsigned int)>
constexpr std::array<T, 255> makeTable()
{
    std::array<T, 255> table {};
    for (unsigned int r = 0; r < 255; ++r)
        table[r] = function (r);
    return table;
}
} // namespace QXVStackBlurTables

// The stack blur (a sliding triangle-weighted window, integer arithmetic) on a single-channel image.
class QXVStackBlur
{
public:
    // Blurs in place; the radius is clamped to 2..254. An empty image is left unchanged.
    static void applyStackBlurBW (juce::Image& image, unsigned int radius);

    // Indexed by the radius.
    static constexpr std::array<uint16_t, 255> stackblur_mul = QXVStackBlurTables::makeTable<uint16_t, QXVStackBlurTables::multiplierFor>();
    static constexpr std::array<uint8_t, 255> stackblur_shr = QXVStackBlurTables::makeTable<uint8_t, QXVStackBlurTables::shiftFor>();
};
