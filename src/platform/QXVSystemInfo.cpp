#include "QXVSystemInfo.h"

#include <sys/utsname.h>

juce::String QXVSystemInfo::getOperatingSystemLine()
{
    struct utsname names {};
    juce::String release;
    if (::uname (&names) == 0)
        release = juce::String::fromUTF8 (names.release);
    return ("Linux " + release.trim()).trim();
}

juce::String QXVSystemInfo::getCpuLine()
{
    return (juce::SystemStats::getCpuVendor() + " " + juce::SystemStats::getCpuModel()).trim();
}
