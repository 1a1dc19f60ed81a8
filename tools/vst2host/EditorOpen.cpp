/*
 * Asks the plug-in for its editor's size, opens the editor (inside a plain X window when asked),
 * idles it, closes it and records each result. idleEditorFor is the shared idle loop, used while
 * open and briefly after close.
 */
#include "EditorOpen.h"
#include "HostDisplay.h"

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <thread>

void idleEditorFor (const Vst2Effect& fx, void* hostDisplay, double seconds)
{
    auto* display = static_cast<Display*> (hostDisplay);
    // The do-while makes at least one effEditIdle call even when seconds is zero.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    do
    {
        fx.dispatch (effEditIdle);
        // Reads and drops every pending event, so the host's own connection never builds a
        // backlog; with no display only effEditIdle runs.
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

    std::optional<HostDisplay> host;
    Window window = 0;
    if (withHostWindow)
    {
        host.emplace();
        // If the display cannot be opened, window stays 0 and the editor gets parent 0, as without
        // a host window.
        if (host->open (false))
        {
            window = host->makeWindow (outcome.width, outcome.height).id;
            outcome.hostWindow = true;
        }
    }
    Display* display = host.has_value() ? host->get() : nullptr;

    outcome.openResult = fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window));
    idleEditorFor (fx, display, idleSeconds);
    outcome.closeResult = fx.dispatch (effEditClose);
    // Idles once more after effEditClose, before the parent window is destroyed.
    idleEditorFor (fx, display, 0.05);

    if (host.has_value())
    {
        if (display != nullptr)
            host->destroyWindow (window);
        host->close();
        outcome.xErrors = host->errors();
    }
    return outcome;
}
