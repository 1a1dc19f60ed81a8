#pragma once

// The plug-in and the X server. JUCE opens its display when the plug-in loads (its message thread asks for
// one before the processor exists), and with DISPLAY unset it opens ":0" by itself: a host without a display
// would be tied to whatever server runs there, and end when it goes away. JUCE looks XOpenDisplay up by name
// at run time; the plug-in's link routes that one look-up here (the linker wraps dlsym), and with no display
// named the lookup yields an opener that opens nothing.
class QXVDisplayConnection
{
public:
    // True when the environment names a display: DISPLAY is set and not empty.
    static bool isDisplayNamed();

    // True when JUCE holds an open display, so a window can be shown. JUCE opens it at most once per load: a
    // display that was missing or failed then stays unavailable.
    static bool canShowWindows();
};
