/*
 * Builds text descriptions of the machine from uname, JUCE's CPU queries and the locale variables.
 * getContext computes them once into a function-local static.
 */
#include "QXVSystemInfo.h"

#include <cstdlib>
#include <sys/utsname.h>

juce::String QXVSystemInfo::getOperatingSystemLine()
{
    struct utsname names {};
    juce::String release;
    if (::uname (&names) == 0)
        release = juce::String::fromUTF8 (names.release);
    // When uname fails the release is empty and the line is just "Linux".
    return ("Linux " + release.trim()).trim();
}

juce::String QXVSystemInfo::getCpuLine()
{
    return (juce::SystemStats::getCpuVendor() + " " + juce::SystemStats::getCpuModel()).trim();
}

const QXVSystemInfo::Context& QXVSystemInfo::getContext()
{
    // cpuModel holds the model alone, without the vendor that getCpuLine adds.
    static const Context context { getOperatingSystemLine(), juce::SystemStats::getCpuModel().trim(), getRegionFromEnvironment() };
    return context;
}

juce::String QXVSystemInfo::getRegionFromLocaleName (const juce::String& localeName)
{
    // language[_territory][.codeset][@modifier]
    const auto withoutModifier = localeName.upToFirstOccurrenceOf ("@", false, false);
    const auto withoutCodeset = withoutModifier.upToFirstOccurrenceOf (".", false, false);
    // "en_US.UTF-8@euro" is cut to "en_US" above; "C" has no underscore and gives nothing.
    if (! withoutCodeset.containsChar ('_'))
        return {};

    const auto territory = withoutCodeset.fromFirstOccurrenceOf ("_", false, false);
    // Only two letters or three digits count: "en_us" gives "US", "es_419" gives "419", and
    // "sr_Latn_RS" gives nothing.
    const bool isLetterCode = territory.length() == 2 && territory.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const bool isNumericCode = territory.length() == 3 && territory.containsOnly ("0123456789");
    return isLetterCode || isNumericCode ? territory.toUpperCase() : juce::String();
}

juce::String QXVSystemInfo::getRegionFromEnvironment()
{
    // The first set variable decides even when it names no region: with LC_ALL=C the result is
    // empty whatever LANG holds.
    for (const auto* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (const auto* value = std::getenv (variable); value != nullptr && *value != 0)
            return getRegionFromLocaleName (juce::String::fromUTF8 (value));
    return {};
}
