/*
 * Owns the host's own X connection, the windows it hands to editors, and synthetic pointer and
 * keyboard input sent through the server's XTest extension. Construction installs a process-wide
 * error handler that only counts errors. Destruction closes the connection before putting the
 * previous handler back, so errors raised while closing still count. open must succeed before any
 * other call, since every other call uses the connection. openEditor sizes a window from
 * effEditGetRect, maps it, passes its id to effEditOpen and idles until the editor's child window
 * is viewable; closeEditor undoes this in the reverse order.
 */
#include "HostDisplay.h"
#include "EditorOpen.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace
{
// Shared by every connection in the process, a plug-in's own included, so it is atomic.
std::atomic<long long> xErrors { 0 };

int countError (Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}
} // namespace

HostDisplay::HostDisplay() : mPreviousHandler (XSetErrorHandler (countError))
{
    xErrors = 0;
}

HostDisplay::~HostDisplay()
{
    close();
    XSetErrorHandler (mPreviousHandler);
}

bool HostDisplay::open (bool withXTest)
{
    // Closing first means a second open does not leave the earlier connection open.
    close();
    mDisplay = XOpenDisplay (nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // The fake input calls need XTest, so without it the connection is dropped and open answers
    // false.
    if (mDisplay != nullptr && withXTest && XTestQueryExtension (mDisplay, &eventBase, &errorBase, &major, &minor) == False)
        close();
    return mDisplay != nullptr;
}

void HostDisplay::close()
{
    if (mDisplay != nullptr)
        XCloseDisplay (mDisplay);
    mDisplay = nullptr;
}

long long HostDisplay::errors() const
{
    return xErrors;
}

void HostDisplay::resetErrors()
{
    xErrors = 0;
}

std::pair<int, int> HostDisplay::editorSize (const Vst2Effect& fx)
{
    ERect* rect = nullptr;
    // The plug-in writes the address of its own rectangle into rect; rect stays null if the
    // plug-in has none.
    fx.dispatch (effEditGetRect, 0, 0, &rect);
    if (rect == nullptr)
        return { 1, 1 };
    // A rectangle from (0,0) to (400,300) gives 400x300; one whose right edge is not past its left
    // edge gives a width of 1.
    return { std::max (1, rect->right - rect->left), std::max (1, rect->bottom - rect->top) };
}

HostWindow HostDisplay::makeWindow (int width, int height, int left)
{
    HostWindow window;
    window.width = std::max (width, 1);
    window.height = std::max (height, 1);
    window.id = XCreateSimpleWindow (mDisplay, DefaultRootWindow (mDisplay), left, 0, (unsigned) window.width, (unsigned) window.height, 0, 0, 0);
    XMapWindow (mDisplay, window.id);
    // XSync waits until the server has made and mapped the window, because the plug-in reaches it
    // by id through its own connection.
    XSync (mDisplay, False);
    return window;
}

void HostDisplay::destroyWindow (Window window)
{
    XDestroyWindow (mDisplay, window);
    XSync (mDisplay, False);
}

HostEditor HostDisplay::openEditor (const Vst2Effect& fx, int left)
{
    HostEditor editor;
    const auto [width, height] = editorSize (fx);
    editor.window = makeWindow (width, height, left);
    // The window id goes in as the parent that the editor builds its window inside.
    editor.openResult = fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (editor.window.id));
    // A zero answer means the editor did not open, so there is no child window to wait for.
    if (editor.openResult != 0)
        waitUntilEditorShown (fx, editor.window.id);
    idleEditorFor (fx, mDisplay, 0.2);
    return editor;
}

void HostDisplay::closeEditor (const Vst2Effect& fx, Window window)
{
    // The editor is closed before its parent window is destroyed, so it can let go of its window
    // first.
    fx.dispatch (effEditClose);
    idleEditorFor (fx, mDisplay, 0.05);
    destroyWindow (window);
}

bool HostDisplay::isViewable (Window window) const
{
    XWindowAttributes attributes {};
    // If the window is already gone, XGetWindowAttributes fails, the error is only counted, and
    // the answer is false.
    return XGetWindowAttributes (mDisplay, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::vector<Window> HostDisplay::viewableChildren (Window parent) const
{
    std::vector<Window> viewable;
    Window rootReturn = 0, parentReturn = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (mDisplay, parent, &rootReturn, &parentReturn, &children, &count) == 0)
        return viewable;
    for (unsigned int i = 0; i < count; ++i)
        if (isViewable (children[i]))
            viewable.push_back (children[i]);
    // XQueryTree allocates the list, and Xlib's XFree releases it.
    if (children != nullptr)
        XFree (children);
    return viewable;
}

ScreenPoint HostDisplay::toScreen (Window window, int x, int y) const
{
    ScreenPoint point;
    Window child = 0;
    XTranslateCoordinates (mDisplay, window, DefaultRootWindow (mDisplay), x, y, &point.x, &point.y, &child);
    return point;
}

void HostDisplay::moveTo (ScreenPoint point) const
{
    // Screen -1 is XTest's current screen.
    XTestFakeMotionEvent (mDisplay, -1, point.x, point.y, CurrentTime);
    XSync (mDisplay, False);
}

void HostDisplay::button (bool down, unsigned int which) const
{
    XTestFakeButtonEvent (mDisplay, which, down ? True : False, CurrentTime);
    XSync (mDisplay, False);
}

void HostDisplay::click (unsigned int which, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        // Each delay is in milliseconds after the previous event. With count 2 the server sees a
        // press, a release 40 ms later, a press 60 ms after that, and a release 40 ms later again.
        XTestFakeButtonEvent (mDisplay, which, True, i == 0 ? CurrentTime : 60);
        XTestFakeButtonEvent (mDisplay, which, False, 40);
    }
    // One sync covers all the events: the server, not this thread, keeps their spacing.
    XSync (mDisplay, False);
}

void HostDisplay::key (KeySym symbol, bool shifted) const
{
    const auto code = XKeysymToKeycode (mDisplay, symbol);
    // No key on this keyboard produces the symbol, so nothing is sent.
    if (code == 0)
        return;
    const auto shift = XKeysymToKeycode (mDisplay, XK_Shift_L);
    if (shifted)
        XTestFakeKeyEvent (mDisplay, shift, True, CurrentTime);
    XTestFakeKeyEvent (mDisplay, code, True, CurrentTime);
    XTestFakeKeyEvent (mDisplay, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent (mDisplay, shift, False, CurrentTime);
    XSync (mDisplay, False);
}

void HostDisplay::type (char character) const
{
    // The key symbol of a Latin-1 character is its code.
    const auto symbol = (KeySym) (unsigned char) character;
    const auto code = XKeysymToKeycode (mDisplay, symbol);
    if (code == 0)
        return;
    // Level 0 of group 0 is the key unshifted. 'A' (0x41) sits on the key whose first level is 'a'
    // (0x61), so it is typed with Shift, while 'a' is not.
    key (symbol, XkbKeycodeToKeysym (mDisplay, code, 0, 0) != symbol);
}

bool HostDisplay::waitUntilEditorShown (const Vst2Effect& fx, Window hostWindow) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (viewableChildren (hostWindow).empty())
    {
        // The deadline is checked before each idle, so a slow editor still gets the full bound.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        idleEditorFor (fx, mDisplay, 0.02);
    }
    return true;
}

std::vector<unsigned long> HostDisplay::capture (Window window, int x, int y, int width, int height) const
{
    std::vector<unsigned long> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    // XGetImage returns null for an area outside the window, and capture then returns empty.
    XImage* image = XGetImage (mDisplay, window, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.reserve ((size_t) (width * height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back (XGetPixel (image, column, row) & 0xffffffUL);
    XDestroyImage (image);
    return pixels;
}

bool HostDisplay::waitUntilPointerOverEditor (const Vst2Effect& fx, Window hostWindow) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        // child is the child of the host window that holds the pointer; it is zero when the
        // pointer is over the host window itself.
        if (XQueryPointer (mDisplay, hostWindow, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask) == True && child != 0
            && isViewable (child))
            return true;
        idleEditorFor (fx, mDisplay, 0.02);
    }
    return false;
}
