/*
 * Opens its own connection to the default display, moves the pointer in root-window coordinates,
 * flushes it with XSync and closes again.
 */
#include "PointerWarp.h"

#include <X11/Xlib.h>

namespace orbitone::test
{
bool warpPointerTo (int screenX, int screenY)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XWarpPointer (display, 0, DefaultRootWindow (display), 0, 0, 0, 0, screenX, screenY);
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}
} // namespace orbitone::test
