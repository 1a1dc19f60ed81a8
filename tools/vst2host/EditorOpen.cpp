#include "EditorOpen.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
std::atomic<long long> xErrors { 0 };

// A host's handler: an error is counted, never fatal (Xlib's own handler ends the process).
int countError (Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}
} // namespace

void idleEditorFor (const Vst2Effect& fx, void* hostDisplay, double seconds)
{
    auto* display = static_cast<Display*> (hostDisplay);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    do
    {
        fx.dispatch (effEditIdle);
        while (display != nullptr && XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    } while (std::chrono::steady_clock::now() < end);
}

EditorOpenOutcome openEditorOnce (const Vst2Effect& fx, bool withHostWindow, double idleSeconds)
{
    EditorOpenOutcome outcome;

    ERect* rect = nullptr;
    outcome.rectResult = fx.dispatch (effEditGetRect, 0, 0, &rect);
    if (rect != nullptr)
    {
        outcome.width = rect->right - rect->left;
        outcome.height = rect->bottom - rect->top;
    }

    const auto previousHandler = withHostWindow ? XSetErrorHandler (countError) : nullptr;
    xErrors = 0;
    Display* display = withHostWindow ? XOpenDisplay (nullptr) : nullptr;
    Window window = 0;
    if (display != nullptr)
    {
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned) std::max (outcome.width, 1),
                                      (unsigned) std::max (outcome.height, 1), 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
        outcome.hostWindow = true;
    }

    outcome.openResult = fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window));
    idleEditorFor (fx, display, idleSeconds);
    outcome.closeResult = fx.dispatch (effEditClose);
    idleEditorFor (fx, display, 0.05);

    if (display != nullptr)
    {
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }
    if (withHostWindow)
        XSetErrorHandler (previousHandler);
    outcome.xErrors = xErrors;
    return outcome;
}
