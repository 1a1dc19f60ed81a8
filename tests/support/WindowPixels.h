#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbitone::test
{
// What the X server shows of a component's window now, read through a connection of its own:
// the window's real pixels, with whatever another window left drawn over them. An empty image
// without a display or a window.
juce::Image grabWindowPixels (juce::Component& topLevel);

// Whether the X server has mapped the component's window and shows it (asked through a connection
// of its own): from then on the display's exposure of the window is on its way to JUCE.
bool isViewable (juce::Component& topLevel);
} // namespace orbitone::test
