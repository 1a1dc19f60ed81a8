#include "EditorClicks.h"
#include "EditorOpen.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace
{
std::atomic<long long> xErrors { 0 };

int countError (Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

// Idles until the editor's window is on screen under the pointer: a press that came before would
// land on the host's window instead (bounded generously, for a busy machine).
void waitUntilPointerOverEditor (const Vst2Effect& fx, Display* display, Window hostWindow)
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
            return;
        idleEditorFor (fx, display, 0.02);
    }
}
} // namespace

bool waitForGate (const std::string& gate, const Vst2Effect& fx, void* display)
{
    if (gate.empty())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (2);
    while (::access (gate.c_str(), F_OK) != 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (display != nullptr)
            idleEditorFor (fx, display, 0.02);
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    std::remove (gate.c_str());
    return true;
}

EditorClicksOutcome clickInEditor (const Vst2Effect& fx, const std::vector<std::pair<float, float>>& points, const std::string& gate,
                                   int chunkAfterMs, const std::string& stateBytes, bool presetChunk)
{
    EditorClicksOutcome outcome;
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
    outcome.pressed = true;

    // With the editor open, the host's idle calls run the plug-in's message loop: a click's work
    // runs inside them, on this thread. The chunk goes from a thread of the host's own, as a host
    // whose project loads beside its user interface sends it.
    std::thread loader;
    std::atomic<bool> loaded { false };
    for (const auto& [fractionX, fractionY] : points)
    {
        if (! waitForGate (gate, fx, display))
            ++outcome.gateTimeouts;
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (display, window, root, (int) (fractionX * (float) width), (int) (fractionY * (float) height), &x, &y, &child);
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XSync (display, False);
        waitUntilPointerOverEditor (fx, display, window);
        idleEditorFor (fx, display, 0.2);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XSync (display, False);
        // The plug-in's buttons act on the press: the chunk's time runs from it.
        if (chunkAfterMs >= 0 && outcome.clicks + 1 == (int) points.size())
            loader = std::thread ([&] {
                std::this_thread::sleep_for (std::chrono::milliseconds (chunkAfterMs));
                const auto start = std::chrono::steady_clock::now();
                outcome.setChunkResult = fx.dispatch (effSetChunk, presetChunk ? 1 : 0, (VstIntPtr) stateBytes.size(),
                                                      stateBytes.empty() ? nullptr : const_cast<char*> (stateBytes.data()));
                outcome.setChunkMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
                loaded = true;
            });
        idleEditorFor (fx, display, 0.05);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
        ++outcome.clicks;
        idleEditorFor (fx, display, 0.5);
    }
    if (loader.joinable())
    {
        while (! loaded.load())
            idleEditorFor (fx, display, 0.01);
        loader.join();
    }

    fx.dispatch (effEditClose);
    idleEditorFor (fx, display, 0.05);
    XDestroyWindow (display, window);
    XCloseDisplay (display);
    XSetErrorHandler (previousHandler);
    outcome.xErrors = xErrors;
    return outcome;
}
