#pragma once

#include <juce_core/juce_core.h>

// Descriptions of the machine for the log header and the usage events.
class QXVSystemInfo
{
public:
    // "Linux " and the kernel release, trimmed.
    static juce::String getOperatingSystemLine();
    // The processor's vendor and model joined by a space, trimmed.
    static juce::String getCpuLine();

    // What the usage events report of the machine. Taken once, at the first call (made at start-up
    // on the message thread), and the same for the rest of the process.
    struct Context
    {
        juce::String operatingSystem; // "Linux " and the kernel release
        juce::String cpuModel;        // empty when the system names none
        juce::String region;          // country code of the user's locale, empty when none is set
    };
    static const Context& getContext();

    // The country part of a locale name such as "en_US.UTF-8" ("US"); empty for "C", "POSIX" and
    // names without a country.
    static juce::String getRegionFromLocaleName (const juce::String& localeName);
    // The region of the locale the environment chooses for messages: LC_ALL, else LC_MESSAGES, else
    // LANG, the first that is set and not empty. Reads the variables only; the process locale is
    // never changed.
    static juce::String getRegionFromEnvironment();
};
