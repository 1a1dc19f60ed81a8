#pragma once

#include <functional>
#include <juce_core/juce_core.h>

namespace orbitone::test
{
// The fresh folder this test process uses as XDG_CONFIG_HOME and HOME.
juce::File getTemporaryHome();

// Runs the JUCE message loop on this (the message) thread for up to the given time.
void pumpMessages (int milliseconds);

// Pumps messages until the predicate holds or the time is up; returns the predicate's last answer.
bool waitUntil (const std::function<bool()>& predicate, int timeoutMilliseconds);
} // namespace orbitone::test
