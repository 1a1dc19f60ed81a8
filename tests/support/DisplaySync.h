#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbitone::test
{
// Waits until the X server has shown every paint JUCE made of the peer's window: the server has
// answered JUCE's connection (so it has handled every request sent before) and confirmed each
// shared-memory paint. Paints JUCE was asked for meanwhile are made first. False when the server
// has not confirmed them within the time given or there is no display.
bool waitUntilPaintsAreShown (juce::ComponentPeer& peer, int timeoutMilliseconds);
} // namespace orbitone::test
