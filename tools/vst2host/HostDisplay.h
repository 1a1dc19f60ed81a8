#pragma once

#include "Vst2Plugin.h"

#include <X11/Xlib.h>

#include <utility>
#include <vector>

// A point on the screen, in the root window's pixels.
struct ScreenPoint
{
    int x = 0, y = 0;
};

// A window of the host's and its size (at least 1x1).
struct HostWindow
{
    Window id = 0;
    int width = 1, height = 1;
};

// An editor opened in a window of the host's, and what effEditOpen answered.
struct HostEditor
{
    HostWindow window;
    long long openResult = 0;
};

// The host's own connection to the X server DISPLAY names, as a host with a display holds beside
// the plug-in's: the windows it gives editors, and the display's real pointer and keyboard, moved
// and pressed by the server (XTest), so that an editor gets their events exactly as a user's, on
// its own connection.
//
// For the object's whole life an X error anywhere in the process is counted, never fatal (Xlib's
// own handler ends the process); a plug-in shares the process's handler, since JUCE installs none
// of its own inside a host. The handler before it is restored after. One at a time.
class HostDisplay
{
public:
    HostDisplay();
    ~HostDisplay();

    // Connects to DISPLAY; with withXTest only when the server has the XTest extension. False,
    // and nothing open, otherwise.
    bool open (bool withXTest);
    // Closes the connection (its windows with it), if open.
    void close();
    // The connection; null while none is open.
    Display* get() const { return mDisplay; }

    long long errors() const;
    void resetErrors();

    // The size effEditGetRect gives, at least 1x1 (1x1 without a rectangle).
    static std::pair<int, int> editorSize (const Vst2Effect& fx);

    // A plain window at (left, 0) of the root, of the size given (at least 1x1), mapped.
    HostWindow makeWindow (int width, int height, int left = 0);
    void destroyWindow (Window window);

    // A window of the editor's size at (left, 0) with the editor opened in it, idled until the
    // editor's own window is on screen in it (the editor shows it on its own thread, and input sent
    // before would land on the host's window) and a little more.
    HostEditor openEditor (const Vst2Effect& fx, int left = 0);
    // effEditClose, a short idle for the editor to let go of the window, then the window destroyed.
    void closeEditor (const Vst2Effect& fx, Window window);

    // The children of the window that are on screen, bottom to top.
    std::vector<Window> viewableChildren (Window parent) const;

    // The screen position of a point of the window, in its pixels.
    ScreenPoint toScreen (Window window, int x, int y) const;
    // The screen position of (fractionX, fractionY), fractions of the window's width and height;
    // the product is taken in the fractions' own precision (float or double).
    template <typename Fraction>
    ScreenPoint toScreen (const HostWindow& window, Fraction fractionX, Fraction fractionY) const
    {
        return toScreen (window.id, (int) (fractionX * (Fraction) window.width), (int) (fractionY * (Fraction) window.height));
    }

    // The display's pointer.
    void moveTo (ScreenPoint point) const;
    void button (bool down, unsigned int which = 1) const;
    // Presses and releases the button count times where the pointer is, the server spacing the
    // events as a user's quick clicks are (XTest's delay): however long this thread is kept waiting
    // meanwhile, the editor sees each press and its release tens of milliseconds apart, never a long
    // press, which a control that can be dragged takes for the start of a drag.
    void click (unsigned int which = 1, int count = 1) const;

    // The display's keyboard: a key pressed and released, with Shift held around it if asked.
    void key (KeySym symbol, bool shifted = false) const;
    // A printable ASCII character typed, with Shift where the key's first level does not give it.
    void type (char character) const;

    // Idles the editor until a window of its is on screen inside the host's window; false after the
    // bound (20 s, generous for a busy machine).
    bool waitUntilEditorShown (const Vst2Effect& fx, Window hostWindow) const;

    // What the display shows of an area of a window (children included), one 0xRRGGBB value a
    // pixel, row by row; empty when the area cannot be read.
    std::vector<unsigned long> capture (Window window, int x, int y, int width, int height) const;

    // Idles the editor until its window is on screen under the pointer: the editor maps its
    // window on its own thread, and a press that came before would land on the host's window
    // instead. False after the bound (20 s, generous for a busy machine).
    bool waitUntilPointerOverEditor (const Vst2Effect& fx, Window hostWindow) const;

    HostDisplay (const HostDisplay&) = delete;
    HostDisplay& operator= (const HostDisplay&) = delete;

private:
    bool isViewable (Window window) const;

    Display* mDisplay = nullptr;
    XErrorHandler mPreviousHandler = nullptr;
};
