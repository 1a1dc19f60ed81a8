#include "EditorDrag.h"
#include "EditorOpen.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace
{
std::atomic<long long> xErrors { 0 };

int countError (Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

long long beginEditsSoFar()
{
    return (long long) HostCallback::get().peekLog().beginEdits.size();
}

long long automationsSoFar()
{
    return (long long) HostCallback::get().peekLog().automations.size();
}

// Idles until the editor has written no value for a while: the events the server made have all
// reached it (bounded generously, for a busy machine).
void settle (const Vst2Effect& fx, Display* display)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    auto quietSince = std::chrono::steady_clock::now();
    for (auto count = automationsSoFar(); std::chrono::steady_clock::now() < deadline;)
    {
        idleEditorFor (fx, display, 0.02);
        const auto now = automationsSoFar();
        if (now != count)
        {
            count = now;
            quietSince = std::chrono::steady_clock::now();
        }
        else if (std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds (300))
            return;
    }
}

// Idles until the editor's window is on screen under the pointer: the editor maps its window on
// its own thread, and a press that came before would land on the host's window instead (bounded
// generously, for a busy machine).
bool waitUntilPointerOverEditor (const Vst2Effect& fx, Display* display, Window hostWindow)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XWindowAttributes attributes {};
        if (XQueryPointer (display, hostWindow, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask) == True && child != 0
            && XGetWindowAttributes (display, child, &attributes) != 0 && attributes.map_state == IsViewable)
            return true;
        idleEditorFor (fx, display, 0.02);
    }
    return false;
}

// The display's own pointer, moved and pressed by the server: the editor gets the events exactly
// as a user's, on its own connection.
struct Pointer
{
    Display* display;

    void moveTo (int x, int y) const
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XSync (display, False);
    }
    void button (bool down) const
    {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        XSync (display, False);
    }
};
} // namespace

EditorDragOutcome dragInEditor (const Vst2Effect& fx, float fractionX, float fractionY, DragInterrupt interrupt, const std::string& stateBytes,
                                bool presetChunk)
{
    EditorDragOutcome outcome;
    Display* display = XOpenDisplay (nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display == nullptr || XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) == False)
    {
        if (display != nullptr)
            XCloseDisplay (display);
        return outcome;
    }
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

    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, root, (int) (fractionX * (float) width), (int) (fractionY * (float) height), &x, &y, &child);
    const Pointer pointer { display };
    const auto dragTo = [&] (int step) {
        pointer.moveTo (x, y - 3 * step);
        idleEditorFor (fx, display, 0.02);
    };
    const auto valueNow = [&] { return outcome.parameter >= 0 ? fx.getParameter (outcome.parameter) : -1.0f; };

    std::vector<float> before;
    for (int i = 0; i < fx.raw()->numParams; ++i)
        before.push_back (fx.getParameter (i));

    pointer.moveTo (x, y);
    waitUntilPointerOverEditor (fx, display, window);
    idleEditorFor (fx, display, 0.1);
    pointer.button (true);
    outcome.pressed = true;
    for (int step = 1; step <= 10; ++step)
        dragTo (step);

    // The editor hears the press on its own thread: wait, generously, until the host has heard the
    // drag begin.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while ((beginEditsSoFar() == 0 || automationsSoFar() == 0) && std::chrono::steady_clock::now() < deadline)
        idleEditorFor (fx, display, 0.02);
    settle (fx, display);
    const auto held = HostCallback::get().peekLog();
    outcome.beginEditsHeld = (long long) held.beginEdits.size();
    outcome.parameter = held.beginEdits.empty() ? -1 : held.beginEdits.front();
    if (outcome.parameter >= 0 && outcome.parameter < (int) before.size())
        outcome.valueBefore = before[(size_t) outcome.parameter];

    switch (interrupt)
    {
        case DragInterrupt::close:
            fx.dispatch (effEditClose);
            idleEditorFor (fx, display, 0.2);
            outcome.valueAtInterrupt = valueNow();
            pointer.button (false);
            idleEditorFor (fx, display, 0.2);
            // Opened again, with the pointer resting over it.
            outcome.reopenResult = fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window));
            idleEditorFor (fx, display, 0.5);
            pointer.moveTo (x + 4, y);
            waitUntilPointerOverEditor (fx, display, window);
            idleEditorFor (fx, display, 0.3);
            break;

        case DragInterrupt::state:
        {
            const auto valueAtSetChunk = valueNow();
            fx.dispatch (effSetChunk, presetChunk ? 1 : 0, (VstIntPtr) stateBytes.size(),
                         stateBytes.empty() ? nullptr : const_cast<char*> (stateBytes.data()));
            // The restore is applied on the editor's thread: wait, generously, until it has reached
            // the parameter before the rest of the drag.
            for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
                 valueNow() == valueAtSetChunk && std::chrono::steady_clock::now() < deadline;)
                idleEditorFor (fx, display, 0.02);
            idleEditorFor (fx, display, 0.1);
            outcome.valueAtInterrupt = valueNow();
            for (int step = 11; step <= 30; ++step)
                dragTo (step);
            pointer.button (false);
            settle (fx, display);
            break;
        }

        case DragInterrupt::none:
            for (int step = 11; step <= 20; ++step)
                dragTo (step);
            pointer.button (false);
            settle (fx, display);
            outcome.valueAtInterrupt = valueNow();
            break;
    }

    outcome.valueAtEnd = valueNow();
    fx.dispatch (effEditClose);
    idleEditorFor (fx, display, 0.05);

    XDestroyWindow (display, window);
    XCloseDisplay (display);
    XSetErrorHandler (previousHandler);
    outcome.xErrors = xErrors;
    return outcome;
}
