#include "EditorScript.h"
#include "EditorOpen.h"
#include "HostDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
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
    HostDisplay host;
    if (! host.open (true))
        return outcome;
    outcome.ran = true;
    Display* display = host.get();
    const auto [width, height] = HostDisplay::editorSize (fx);
    const auto window = host.makeWindow (width, height);
    outcome.openResult = fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window.id));
    idleEditorFor (fx, display, 0.5);

    const auto click = [&] (double fractionX, double fractionY, unsigned int button = 1) {
        host.moveTo (host.toScreen (window, fractionX, fractionY));
        idleEditorFor (fx, display, 0.1);
        host.button (true, button);
        idleEditorFor (fx, display, 0.05);
        host.button (false, button);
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
            const auto from = host.toScreen (window, values[0], values[1]);
            const auto to = host.toScreen (window, values[2], values[3]);
            host.moveTo (from);
            idleEditorFor (fx, display, 0.1);
            host.button (true);
            for (int i = 1; i <= 20; ++i)
            {
                host.moveTo ({ from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20 });
                idleEditorFor (fx, display, 0.02);
            }
            host.button (false);
            idleEditorFor (fx, display, 0.2);
        }
        else if (verb == "type")
        {
            for (const auto character : argument)
            {
                host.type (character);
                idleEditorFor (fx, display, 0.02);
            }
            idleEditorFor (fx, display, 0.2);
        }
        else if (verb == "key")
        {
            host.key (XStringToKeysym (argument.c_str()));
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
            print ("script.snap", writeWindowPicture (display, window.id, argument) ? argument : "failed");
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

    host.destroyWindow (window.id);
    host.close();
    outcome.xErrors = host.errors();
    return outcome;
}
