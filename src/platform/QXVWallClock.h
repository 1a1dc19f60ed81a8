#pragma once

#include <juce_core/juce_core.h>

// Wall-clock time in whole milliseconds since the Unix epoch. Tests may pin it to a value of their
// own; reading it never allocates or locks, so the audio thread may read it.
class QXVWallClock
{
public:
    static juce::int64 nowMilliseconds() noexcept;

    // Pins the clock to the given time until cleared; advance moves a pinned clock on.
    static void setTestTime (juce::int64 milliseconds) noexcept;
    static void advanceTestTime (juce::int64 milliseconds) noexcept;
    static void clearTestTime() noexcept;
};
