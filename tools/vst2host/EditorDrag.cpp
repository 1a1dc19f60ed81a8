#include "EditorDrag.h"
#include "EditorOpen.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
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

long long endEditsSoFar()
{
    return (long long) HostCallback::get().peekLog().endEdits.size();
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

struct ScreenPoint
{
    int x = 0, y = 0;
};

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

// A window of the host's at (left, 0) with the effect's editor in it, mapped and idled until shown.
Window openEditorIn (const Vst2Effect& fx, Display* display, int left, int width, int height, long long& openResult)
{
    const Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), left, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
    XMapWindow (display, window);
    XSync (display, False);
    openResult = fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window));
    idleEditorFor (fx, display, 0.5);
    return window;
}

// The root position of (fx, fy), fractions of the window's size.
ScreenPoint rootPosition (Display* display, Window window, float fractionX, float fractionY, int width, int height)
{
    ScreenPoint p;
    Window child = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), (int) (fractionX * (float) width), (int) (fractionY * (float) height), &p.x,
                           &p.y, &child);
    return p;
}
} // namespace

EditorDragOutcome dragInEditor (const Vst2Effect& fx, float fractionX, float fractionY, DragInterrupt interrupt, const std::string& stateBytes,
                                bool presetChunk, const std::function<AEffect*()>& makeOther)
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

    // The second instance's editor is open beside the first from the start.
    std::unique_ptr<Vst2Effect> other;
    Window otherWindow = 0;
    if (interrupt == DragInterrupt::closeOther && makeOther)
    {
        if (auto* effect = makeOther())
        {
            other = std::make_unique<Vst2Effect> (effect);
            other->open();
            const auto& settings = HostCallback::get().settings;
            other->setup (settings.sampleRate, settings.blockSize, false);
            long long ignored = 0;
            otherWindow = openEditorIn (*other, display, width + 20, width, height, ignored);
        }
    }

    const Window window = openEditorIn (fx, display, 0, width, height, outcome.openResult);
    const auto [x, y] = rootPosition (display, window, fractionX, fractionY, width, height);
    const Pointer pointer { display };
    const auto dragTo = [&, x = x, y = y] (int step) {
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

    // A press and drag like the first, at the same place of another editor (or of the same one
    // opened again): what the host heard of it.
    const auto pressAgain = [&] (const Vst2Effect& target, Window targetWindow) {
        const auto [ax, ay] = rootPosition (display, targetWindow, fractionX, fractionY, width, height);
        pointer.moveTo (ax, ay);
        waitUntilPointerOverEditor (target, display, targetWindow);
        idleEditorFor (target, display, 0.3);
        const auto begins = beginEditsSoFar();
        outcome.secondValueBefore = outcome.parameter >= 0 ? target.getParameter (outcome.parameter) : -1.0f;
        pointer.button (true);
        for (int step = 1; step <= 10; ++step)
        {
            pointer.moveTo (ax, ay - 3 * step);
            idleEditorFor (target, display, 0.02);
        }
        pointer.button (false);
        settle (target, display);
        outcome.secondBeginEdits = beginEditsSoFar() - begins;
        outcome.secondValueAfter = outcome.parameter >= 0 ? target.getParameter (outcome.parameter) : -1.0f;
    };

    switch (interrupt)
    {
        case DragInterrupt::close:
        case DragInterrupt::closeOther:
            fx.dispatch (effEditClose);
            idleEditorFor (fx, display, 0.2);
            outcome.endEditsAtInterrupt = endEditsSoFar();
            outcome.valueAtInterrupt = valueNow();
            pointer.button (false);
            idleEditorFor (fx, display, 0.2);
            if (interrupt == DragInterrupt::close)
            {
                // Opened again, and pressed again once the pointer rests over it.
                outcome.reopenResult = fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window));
                idleEditorFor (fx, display, 0.5);
                pointer.moveTo (x + 4, y);
                waitUntilPointerOverEditor (fx, display, window);
                idleEditorFor (fx, display, 0.3);
                outcome.valueAtEnd = valueNow();
                pressAgain (fx, window);
            }
            else
            {
                outcome.valueAtEnd = valueNow();
                if (other != nullptr)
                    pressAgain (*other, otherWindow);
            }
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
            outcome.endEditsAtInterrupt = endEditsSoFar();
            outcome.valueAtInterrupt = valueNow();
            for (int step = 11; step <= 30; ++step)
                dragTo (step);
            pointer.button (false);
            settle (fx, display);
            outcome.valueAtEnd = valueNow();
            break;
        }

        case DragInterrupt::hide:
            // What a desktop switch or a minimise does to the host's window.
            XUnmapWindow (display, window);
            XSync (display, False);
            idleEditorFor (fx, display, 0.3);
            outcome.endEditsAtInterrupt = endEditsSoFar();
            pointer.button (false);
            idleEditorFor (fx, display, 0.3);
            XMapWindow (display, window);
            XSync (display, False);
            waitUntilPointerOverEditor (fx, display, window);
            idleEditorFor (fx, display, 0.3);
            outcome.valueAtInterrupt = valueNow();
            // The bare pointer crosses the window.
            for (int step = 11; step <= 30; ++step)
                dragTo (step);
            settle (fx, display);
            outcome.valueAtEnd = valueNow();
            break;

        case DragInterrupt::none:
            for (int step = 11; step <= 20; ++step)
                dragTo (step);
            pointer.button (false);
            settle (fx, display);
            outcome.valueAtInterrupt = valueNow();
            outcome.valueAtEnd = valueNow();
            break;
    }

    fx.dispatch (effEditClose);
    idleEditorFor (fx, display, 0.05);
    XDestroyWindow (display, window);
    if (other != nullptr)
    {
        other->dispatch (effEditClose);
        idleEditorFor (*other, display, 0.05);
        XDestroyWindow (display, otherWindow);
        other->close();
    }

    XCloseDisplay (display);
    XSetErrorHandler (previousHandler);
    outcome.xErrors = xErrors;
    return outcome;
}
