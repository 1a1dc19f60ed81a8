// Only this file sees JUCE's X11 declarations (and the macros Xlib brings along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "QXVWindowSystemEvents.h"

namespace
{
::Display* display()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

int QXVWindowSystemEvents::getNumQueuedEvents()
{
    auto* d = display();
    if (d == nullptr)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // QueuedAlready reads no more from the connection and sends nothing.
    return juce::X11Symbols::getInstance()->xEventsQueued (d, QueuedAlready);
}

unsigned long QXVWindowSystemEvents::getNextRequestSerial()
{
    auto* d = display();
    if (d == nullptr)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return NextRequest (d);
}

bool QXVWindowSystemEvents::wakeForQueuedEvents (juce::ComponentPeer* peer)
{
    auto* d = display();
    if (d == nullptr || peer == nullptr)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // A painted frame also waits in Xlib's output buffer until something flushes it; writing it
    // out asks nothing of the server.
    x->xFlush (d);
    if (getNumQueuedEvents() == 0)
        return false;

    static const Atom wakeAtom = x->xInternAtom (d, "ORBITONE_WAKE", False);

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    event.xclient.message_type = wakeAtom;
    event.xclient.format = 32;
    // No event mask: the server hands the event to the window's creator, this connection.
    x->xSendEvent (d, event.xclient.window, False, NoEventMask, &event);
    x->xFlush (d);
    return true;
}
