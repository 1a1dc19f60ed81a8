#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbitone::test
{
// What the X server shows of a component's window now, read through a connection of its own:
// the window's real pixels, with whatever another window left drawn over them. An empty image
// without a display or a window.
juce::Image grabWindowPixels (juce::Component& topLevel);
} // namespace orbitone::test
