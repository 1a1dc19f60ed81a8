/*
 * Finds the shade one step lighter than a colour within its family. Families of four or more
 * shades are arrays of pointers to the header's constants, ordered lightest first; two-shade
 * families are tested as a pair. getLighterShade tries each family in a fixed order and stops at
 * the first match.
 */
#include "QXVInterfaceColors.h"

#include <array>

namespace QXVInterfaceDefines
{
namespace Colors
{
namespace
{
// Ordered lightest first, so the lighter neighbour of index p is p - 1.
const std::array<const juce::Colour*, 11> MONO_FAMILY { &MONO_000, &MONO_100, &MONO_200, &MONO_300, &MONO_400, &MONO_500,
                                                       &MONO_600, &MONO_700, &MONO_800, &MONO_900, &MONO_1000 };
const std::array<const juce::Colour*, 4> PURPS_FAMILY { &PURPS_100, &PURPS_200, &PURPS_300, &PURPS_400 };
const std::array<const juce::Colour*, 4> ORANGE_FAMILY { &ORANGE_100, &ORANGE_200, &ORANGE_300, &ORANGE_400 };
const std::array<const juce::Colour*, 4> BLUE_FAMILY { &BLUE_100, &BLUE_200, &BLUE_300, &BLUE_400 };
const std::array<const juce::Colour*, 4> TEAL_FAMILY { &TEAL_100, &TEAL_200, &TEAL_300, &TEAL_400 };
const std::array<const juce::Colour*, 4> PINK_FAMILY { &PINK_100, &PINK_200, &PINK_300, &PINK_400 };

template <size_t N>
bool findLighter (const std::array<const juce::Colour*, N>& family, juce::Colour key, juce::Colour& result)
{
    for (size_t p = 0; p < N; ++p)
    {
        if (*family[p] == key)
        {
            // The lightest step has no lighter neighbour and maps to itself.
            result = p == 0 ? key : *family[p - 1];
            return true;
        }
    }
    return false;
}

// Either shade of a pair maps to the lighter one, e.g. YELLOW_200 gives YELLOW_100.
bool findLighterInPair (const juce::Colour& lighter, const juce::Colour& darker, juce::Colour key, juce::Colour& result)
{
    if (key == lighter || key == darker)
    {
        result = lighter;
        return true;
    }
    return false;
}
} // namespace

juce::Colour getLighterShade (juce::Colour colour)
{
    // Matching looks at red, green and blue only; the argument's alpha is carried over.
    const auto key = colour.withAlpha ((juce::uint8) 0xFF);
    // Starting from the key means a colour in no family comes back unchanged.
    auto result = key;
    // The || chain stops at the first match; for example, PURPS_300 yields PURPS_200.
    findLighter (MONO_FAMILY, key, result) || findLighter (PURPS_FAMILY, key, result)
        || findLighterInPair (YELLOW_100, YELLOW_200, key, result) || findLighter (ORANGE_FAMILY, key, result)
        || findLighter (BLUE_FAMILY, key, result) || findLighter (TEAL_FAMILY, key, result)
        || findLighter (PINK_FAMILY, key, result) || findLighterInPair (RED_100, RED_200, key, result)
        || findLighterInPair (GREEN_100, GREEN_200, key, result);
    return result.withAlpha (colour.getAlpha());
}
} // namespace Colors
} // namespace QXVInterfaceDefines
