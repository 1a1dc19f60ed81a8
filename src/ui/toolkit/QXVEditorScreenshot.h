#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Screenshots of the editor window: drawn at twice the window's logical size, saved as a PNG
// on the user's desktop and shown to the user in the file manager.
struct QXVEditorScreenshot
{
    static constexpr float captureScale = 2.0f;

    // The window's picture, clipped to it.
    static juce::Image capture (juce::Component& editor);

    // "Orbitone <local time>.png", the time as day, short month, year and a 12-hour clock with seconds.
    static juce::String getFileName (juce::Time localTime);

    // Writes the picture into the desktop folder, created when missing, replacing a file of the
    // same name, and reveals it. Returns the file written, or an empty file when nothing could be.
    static juce::File save (const juce::Image& image, juce::Time localTime);
};
