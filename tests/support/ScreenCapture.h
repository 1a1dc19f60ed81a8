#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbitone::test
{
// What the X server shows of a component in its on-screen window, read back from the window
// (not painted again): stale pixels that the component failed to repaint show here. Pending
// paints are made and shown first. An invalid image when the component has no window, or when
// the server did not show the paints.
juce::Image captureOnScreen (juce::Component& component);
} // namespace orbitone::test
