#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the window system itself knows of the pointer's buttons. JUCE on X11 learns of a release
// only from a release event; when that event reaches no window of ours (the window was unmapped or
// closed while the button was held, or another client took the pointer), JUCE goes on believing
// the button held. Message thread.
class QXVPointerButtons
{
public:
    enum class State
    {
        held,      // a button is down
        releasing, // no button is down, and a release for our windows waits to be handled
        released,  // no button is down, and no release is on its way to us
        unknown    // no display to ask
    };

    // The source's answer when one is set, else the window system's.
    static State query();

    // Asks the server for the buttons it sees held; when none, looks whether a release already
    // arrived for JUCE to handle (one made before the question always has: the server sends events
    // and replies in order).
    static State queryWindowSystem();

    // Whether the peer's window can be seen: mapped, with every ancestor mapped (a host that unmaps
    // its own window hides ours with it). True without a display to ask.
    static bool isViewable (juce::ComponentPeer& peer);

    // Where query() looks instead of the server: tests that drive the mouse through the peer, not
    // through the display, tell what their driver holds. An empty function asks the server again.
    using Source = std::function<State()>;
    static void setSource (Source source);
};
