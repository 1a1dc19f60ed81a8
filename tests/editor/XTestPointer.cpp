#include "XTestPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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
    if (XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) == False)
    {
        XCloseDisplay (display);
        return;
    }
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

void XTestPointer::_button (int button, bool down)
{
    if (mDisplay == nullptr)
        return;
    XTestFakeButtonEvent (asDisplay (mDisplay), (unsigned int) button, down ? True : False, CurrentTime);
    XSync (asDisplay (mDisplay), False);
}
} // namespace orbitone::test
