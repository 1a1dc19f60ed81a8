#include "EditorScript.h"
#include "EditorOpen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
std::atomic<long long> xErrors { 0 };

int countError (Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

void print (const std::string& key, const std::string& value) { std::printf ("%s=%s\n", key.c_str(), value.c_str()); }

bool parsePoint (const std::string& text, std::vector<double>& values, size_t count)
{
    values.clear();
    size_t start = 0;
    while (start <= text.size())
    {
        const auto comma = text.find (',', start);
        const auto part = text.substr (start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        const double value = std::strtod (part.c_str(), &end);
        if (part.empty() || *end != 0 || value < 0.0 || value > 1.0)
            return false;
        values.push_back (value);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return values.size() == count;
}

struct Keyboard
{
    Display* display;

    void key (KeySym symbol, bool shifted) const
    {
        const auto code = XKeysymToKeycode (display, symbol);
        if (code == 0)
            return;
        const auto shift = XKeysymToKeycode (display, XK_Shift_L);
        if (shifted)
            XTestFakeKeyEvent (display, shift, True, CurrentTime);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent (display, shift, False, CurrentTime);
        XSync (display, False);
    }

    // Printable ASCII: the key symbol of a Latin-1 character is its code. Shift is held for the
    // characters the key's first level does not give.
    void type (char character) const
    {
        const auto symbol = (KeySym) (unsigned char) character;
        const auto code = XKeysymToKeycode (display, symbol);
        if (code == 0)
            return;
        key (symbol, XkbKeycodeToKeysym (display, code, 0, 0) != symbol);
    }
};

struct Pointer
{
    Display* display;

    void moveTo (int x, int y) const
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XSync (display, False);
    }
    void button (bool down, unsigned int which = 1) const
    {
        XTestFakeButtonEvent (display, which, down ? True : False, CurrentTime);
        XSync (display, False);
    }
};

// The host's window as the display shows it, written as a binary PPM picture.
bool writeWindowPicture (Display* display, Window window, const std::string& path)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return false;
    XImage* image = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    std::FILE* file = std::fopen (path.c_str(), "wb");
    if (file != nullptr)
    {
        std::fprintf (file, "P6\n%d %d\n255\n", attributes.width, attributes.height);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                const unsigned char rgb[3] { (unsigned char) ((pixel >> 16) & 0xff), (unsigned char) ((pixel >> 8) & 0xff),
                                             (unsigned char) (pixel & 0xff) };
                std::fwrite (rgb, 1, 3, file);
            }
        std::fclose (file);
    }
    XDestroyImage (image);
    return file != nullptr;
}

// The windows of this process that are on screen: top-level windows carrying its process number.
int countOwnWindows (Display* display)
{
    const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    int own = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &rootReturn, &parentReturn, &children, &count) == 0)
        return -1;
    for (unsigned int i = 0; i < count; ++i)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success
            && data != nullptr)
        {
            const bool ours = items == 1 && format == 32 && (pid_t) *reinterpret_cast<unsigned long*> (data) == ::getpid();
            XFree (data);
            XWindowAttributes attributes {};
            if (ours && XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                ++own;
        }
    }
    if (children != nullptr)
        XFree (children);
    return own;
}
} // namespace

std::string parseEditorScript (const std::string& text, std::vector<std::string>& steps)
{
    steps.clear();
    size_t start = 0;
    while (start <= text.size())
    {
        const auto end = text.find (';', start);
        const auto step = text.substr (start, end == std::string::npos ? std::string::npos : end - start);
        const auto colon = step.find (':');
        const auto verb = step.substr (0, colon);
        const auto argument = colon == std::string::npos ? std::string() : step.substr (colon + 1);
        std::vector<double> values;
        long long milliseconds = 0;
        const bool valid = (verb == "click" || verb == "rclick" || verb == "dblclick") ? parsePoint (argument, values, 2)
                           : verb == "drag"                          ? parsePoint (argument, values, 4)
                           : (verb == "type" || verb == "key" || verb == "snap") ? ! argument.empty()
                           : (verb == "idle" || verb == "poll-rect") ? (milliseconds = std::atoll (argument.c_str())) > 0
                                                                       && milliseconds <= 600000
                                                                     : (verb == "close" || verb == "windows" || verb == "params")
                                                                           && colon == std::string::npos;
        if (! valid)
            return "bad step '" + step + "'";
        steps.push_back (step);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

EditorScriptOutcome runEditorScript (const Vst2Effect& fx, const std::vector<std::string>& steps)
{
    EditorScriptOutcome outcome;
    Display* display = XOpenDisplay (nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display == nullptr || XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) == False)
    {
        if (display != nullptr)
            XCloseDisplay (display);
        return outcome;
    }
    outcome.ran = true;
    const auto previousHandler = XSetErrorHandler (countError);
    xErrors = 0;

    ERect* rect = nullptr;
    fx.dispatch (effEditGetRect, 0, 0, &rect);
    const int width = rect != nullptr ? std::max (1, rect->right - rect->left) : 1;
    const int height = rect != nullptr ? std::max (1, rect->bottom - rect->top) : 1;
    const Window root = DefaultRootWindow (display);
    const Window window = XCreateSimpleWindow (display, root, 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
    XMapWindow (display, window);
    XSync (display, False);
    outcome.openResult = fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window));
    idleEditorFor (fx, display, 0.5);

    const Pointer pointer { display };
    const Keyboard keyboard { display };
    const auto toScreen = [&] (double fractionX, double fractionY) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (display, window, root, (int) (fractionX * width), (int) (fractionY * height), &x, &y, &child);
        return std::make_pair (x, y);
    };
    const auto click = [&] (double fractionX, double fractionY, unsigned int button = 1) {
        const auto [x, y] = toScreen (fractionX, fractionY);
        pointer.moveTo (x, y);
        idleEditorFor (fx, display, 0.1);
        pointer.button (true, button);
        idleEditorFor (fx, display, 0.05);
        pointer.button (false, button);
    };

    for (const auto& step : steps)
    {
        print ("script.step", step);
        const auto colon = step.find (':');
        const auto verb = step.substr (0, colon);
        const auto argument = colon == std::string::npos ? std::string() : step.substr (colon + 1);
        std::vector<double> values;
        if (verb == "click" && parsePoint (argument, values, 2))
        {
            click (values[0], values[1]);
            idleEditorFor (fx, display, 0.2);
        }
        else if (verb == "rclick" && parsePoint (argument, values, 2))
        {
            click (values[0], values[1], 3);
            idleEditorFor (fx, display, 0.3);
        }
        else if (verb == "dblclick" && parsePoint (argument, values, 2))
        {
            click (values[0], values[1]);
            click (values[0], values[1]);
            idleEditorFor (fx, display, 0.2);
        }
        else if (verb == "drag" && parsePoint (argument, values, 4))
        {
            const auto [fromX, fromY] = toScreen (values[0], values[1]);
            const auto [toX, toY] = toScreen (values[2], values[3]);
            pointer.moveTo (fromX, fromY);
            idleEditorFor (fx, display, 0.1);
            pointer.button (true);
            for (int i = 1; i <= 20; ++i)
            {
                pointer.moveTo (fromX + (toX - fromX) * i / 20, fromY + (toY - fromY) * i / 20);
                idleEditorFor (fx, display, 0.02);
            }
            pointer.button (false);
            idleEditorFor (fx, display, 0.2);
        }
        else if (verb == "type")
        {
            for (const auto character : argument)
            {
                keyboard.type (character);
                idleEditorFor (fx, display, 0.02);
            }
            idleEditorFor (fx, display, 0.2);
        }
        else if (verb == "key")
        {
            keyboard.key (XStringToKeysym (argument.c_str()), false);
            idleEditorFor (fx, display, 0.3);
        }
        else if (verb == "idle")
        {
            idleEditorFor (fx, display, std::atoll (argument.c_str()) / 1000.0);
        }
        else if (verb == "close")
        {
            print ("script.close_result", std::to_string (fx.dispatch (effEditClose)));
            idleEditorFor (fx, display, 0.05);
        }
        else if (verb == "poll-rect")
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (std::atoll (argument.c_str()));
            long long answered = 0;
            while (std::chrono::steady_clock::now() < end)
            {
                ERect* polled = nullptr;
                if (fx.dispatch (effEditGetRect, 0, 0, &polled) != 0 && polled != nullptr)
                    ++answered;
                idleEditorFor (fx, display, 0.01);
            }
            print ("script.rect_answers", std::to_string (answered));
        }
        else if (verb == "snap")
        {
            print ("script.snap", writeWindowPicture (display, window, argument) ? argument : "failed");
        }
        else if (verb == "windows")
        {
            print ("script.windows", std::to_string (countOwnWindows (display)));
        }
        else if (verb == "params")
        {
            for (int i = 0; i < fx.raw()->numParams; ++i)
            {
                char value[64];
                std::snprintf (value, sizeof (value), "%.6f", (double) fx.getParameter (i));
                print ("script.param." + std::to_string (i), value);
            }
        }
    }

    XDestroyWindow (display, window);
    XSync (display, False);
    XCloseDisplay (display);
    XSetErrorHandler (previousHandler);
    outcome.xErrors = xErrors;
    return outcome;
}
