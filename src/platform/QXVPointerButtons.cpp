// Sees JUCE's X11 declarations (and the macros Xlib brings along), as the window-system events do.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "QXVPointerButtons.h"

#include <dlfcn.h>

namespace
{
QXVPointerButtons::Source& source()
{
    static QXVPointerButtons::Source s;
    return s;
}

::Display* display()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

// Looks at each queued event and leaves it queued.
Bool noteRelease (::Display*, XEvent* event, XPointer found)
{
    if (event->type == ButtonRelease)
        *reinterpret_cast<bool*> (found) = true;
    return False;
}

// Whether a release waits in Xlib's queue. JUCE's table of the X library's functions has no
// search that leaves the queue as it is, so the library JUCE loaded is asked for XCheckIfEvent by
// name (looked up each time: JUCE may unload the library and load it again elsewhere). Where it
// cannot be found, any queued event counts as a possible release.
bool isReleaseQueued (::Display* d)
{
    using CheckIfEvent = Bool (*) (::Display*, XEvent*, Bool (*) (::Display*, XEvent*, XPointer), XPointer);
    void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    auto check = library != nullptr ? reinterpret_cast<CheckIfEvent> (dlsym (library, "XCheckIfEvent")) : nullptr;
    bool found = false;
    if (check != nullptr)
    {
        XEvent unused;
        check (d, &unused, noteRelease, reinterpret_cast<XPointer> (&found));
    }
    else
    {
        found = juce::X11Symbols::getInstance()->xEventsQueued (d, QueuedAfterReading) > 0;
    }
    if (library != nullptr)
        dlclose (library);
    return found;
}
} // namespace

void QXVPointerButtons::setSource (Source s) { source() = std::move (s); }

QXVPointerButtons::State QXVPointerButtons::query()
{
    if (const auto& s = source())
        return s();
    return queryWindowSystem();
}

QXVPointerButtons::State QXVPointerButtons::queryWindowSystem()
{
    auto* d = display();
    if (d == nullptr)
        return State::unknown;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (x->xQueryPointer (d, x->xRootWindow (d, x->xDefaultScreen (d)), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask) == False)
        return State::unknown;
    if ((mask & (Button1Mask | Button2Mask | Button3Mask)) != 0)
        return State::held;

    // The reply came after every event sent before it, so a release for us is in Xlib's queue now.
    return isReleaseQueued (d) ? State::releasing : State::released;
}

bool QXVPointerButtons::isViewable (juce::ComponentPeer& peer)
{
    auto* d = display();
    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    if (d == nullptr || window == 0)
        return true;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (d, window, &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
}
