#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An embedded bitmap kept resampled to its drawn size times the display's pixel scale, so that
// painting it needs no on-the-fly resampling.
class QXVScaledImage
{
public:
    void _updateImage();
    void setBounds (juce::Rectangle<float> area);
    void draw (juce::Graphics& g);

    juce::Image image;
    juce::Rectangle<float> bounds;
    float scale = 0.0f;
    const void* data = nullptr;
    int dataSize = 0;
};
