#pragma once

#include <juce_graphics/juce_graphics.h>

// One blurred shadow of a shadow stack.
struct QXVStackShadow
{
    juce::Colour colour;
    int offsetX = 0;
    int offsetY = 0;
    int radius = 0;
    int spread = 0; // growth (drop shadow) or shrink (inner shadow) of the path, pixels
    bool inner = false; // inner shadows are drawn inside the shape only
};
