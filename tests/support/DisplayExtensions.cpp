/*
 * Opens its own connection to the default X display, queries the extension, and closes the
 * connection again.
 */
#include "DisplayExtensions.h"

#include <X11/Xlib.h>

namespace orbitone::test
{
bool displayHasExtension (const char* name)
{
    auto* display = XOpenDisplay (nullptr);
    // No reachable display reads as no extension.
    if (display == nullptr)
        return false;
    int opcode = 0, event = 0, error = 0;
    const bool present = XQueryExtension (display, name, &opcode, &event, &error) != False;
    XCloseDisplay (display);
    return present;
}
} // namespace orbitone::test
