#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE on X11 handles the display connection's events only when its socket has new data. A
// request that waits for a reply outside that handler (JUCE itself syncs when it destroys a popup
// window, and asks for the pointer position from its timers) reads the events that arrived before
// the reply into Xlib's own queue, where they wait until the next input reaches the socket: the
// expose of what a closed popup covered, or a press that acts only at the next pointer move.
class QXVWindowSystemEvents
{
public:
    // Called once per frame: writes out what waits in Xlib's output buffer (JUCE does not flush
    // after putting a painted frame on the window), and when events wait in Xlib's queue, sends
    // the window an empty client message, whose arrival wakes JUCE's handler, which then handles
    // everything queued. Never waits for a reply. True when events were waiting.
    static bool wakeForQueuedEvents (juce::ComponentPeer* peer);

    // Events read from the connection and not yet handled; 0 without an X display.
    static int getNumQueuedEvents();

    // The serial number the connection's next request will carry: the difference between two
    // readings counts the requests sent in between. 0 without an X display.
    static unsigned long getNextRequestSerial();
};
