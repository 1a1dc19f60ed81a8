#include "WindowManagerAtoms.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <initializer_list>

namespace orbitone::test
{
WindowManagerAtoms::WindowManagerAtoms()
{
    // JUCE looks these up without creating them and then uses them when it creates a window; on a
    // bare X server (Xvfb, no window manager) they do not exist yet and the server rejects the
    // window's properties. The connection stays open while JUCE runs: an X server with no clients
    // left resets, and the reset forgets the atoms.
    if (std::getenv ("DISPLAY") == nullptr)
        return;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);
    mDisplay = display;
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (mDisplay != nullptr)
        XCloseDisplay (static_cast<Display*> (mDisplay));
}
} // namespace orbitone::test
