/*
 * Drives the display's pointer through XTest on an X connection of its own, and keeps track of
 * override-redirect windows from the root window's substructure events. The constructor keeps the
 * connection only when XTest is present, so without it every call returns at once and both counts
 * stay zero. Each faked event is followed by XSync, so the call returns after the server has
 * handled it. Both pop-up queries first drain the event queue, so their answers cover everything
 * queued since the last drain.
 */
#include "XTestPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <utility>

namespace orbitone::test
{
namespace
{
::Display* asDisplay (void* display) { return static_cast<::Display*> (display); }
} // namespace

XTestPointer::XTestPointer()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // On failure the connection is closed and mDisplay stays null, which makes isAvailable false.
    if (XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) == False)
    {
        XCloseDisplay (display);
        return;
    }
    // Told of every window made on the screen, on this connection alone.
    XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
    // The sync makes the root selection take effect before the constructor returns, so windows
    // created afterwards are reported.
    XSync (display, False);
    mDisplay = display;
}

XTestPointer::~XTestPointer()
{
    if (mDisplay != nullptr)
        XCloseDisplay (asDisplay (mDisplay));
}

void XTestPointer::moveTo (juce::Point<int> screenPosition)
{
    if (mDisplay == nullptr)
        return;
    // Screen -1: the screen the pointer is on.
    XTestFakeMotionEvent (asDisplay (mDisplay), -1, screenPosition.x, screenPosition.y, CurrentTime);
    XSync (asDisplay (mDisplay), False);
}

void XTestPointer::click (int button)
{
    _button (button, true);
    _button (button, false);
}

int XTestPointer::takeNewPopupWindowCount()
{
    _readEvents();
    // Reading the count also resets it to zero, so each new pop-up is counted by only one call.
    return std::exchange (mNewPopupWindows, 0);
}

int XTestPointer::countMappedPopupWindows()
{
    _readEvents();
    return (int) mMappedPopupWindows.size();
}

void XTestPointer::_readEvents()
{
    if (mDisplay == nullptr)
        return;
    auto* display = asDisplay (mDisplay);
    // Syncing first puts the events caused by requests already sent into the queue before XPending
    // is checked.
    XSync (display, False);
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.override_redirect)
            ++mNewPopupWindows;
        else if (event.type == MapNotify && event.xmap.override_redirect)
            mMappedPopupWindows.insert (event.xmap.window);
        else if (event.type == UnmapNotify)
            mMappedPopupWindows.erase (event.xunmap.window);
        else if (event.type == DestroyNotify)
            mMappedPopupWindows.erase (event.xdestroywindow.window);
    }
}

void XTestPointer::_button (int button, bool down)
{
    if (mDisplay == nullptr)
        return;
    XTestFakeButtonEvent (asDisplay (mDisplay), (unsigned int) button, down ? True : False, CurrentTime);
    XSync (asDisplay (mDisplay), False);
}
} // namespace orbitone::test
