#include "EditorDoubleClick.h"
#include "EditorOpen.h"
#include "HostDisplay.h"
#include "OptionText.h"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>

namespace
{
// The host's begin, end and automate calls from the given one on, as "begin 9", "end 9" and
// "automate 9 0.5".
std::vector<std::string> gestureCallsFrom (size_t first)
{
    std::vector<std::string> calls;
    const auto log = HostCallback::get().peekLog();
    for (size_t i = first; i < log.calls.size(); ++i)
    {
        const auto fields = splitFields (log.calls[i], ',');
        if (fields.size() < 4)
            continue;
        if (fields[0] == "begin_edit")
            calls.push_back ("begin " + fields[1]);
        else if (fields[0] == "end_edit")
            calls.push_back ("end " + fields[1]);
        else if (fields[0] == "automate")
            calls.push_back ("automate " + fields[1] + " " + fields[3]);
    }
    return calls;
}

size_t callsSoFar()
{
    return HostCallback::get().peekLog().calls.size();
}

// Idles the editor until the host has heard, from the call given on, the end of a gesture on the
// parameter (any parameter for -1); false after the bound (20 s, generous for a busy machine).
bool waitForEnd (const Vst2Effect& fx, Display* display, size_t first, int parameter)
{
    const auto end = parameter < 0 ? std::string ("end ") : "end " + std::to_string (parameter);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        for (const auto& call : gestureCallsFrom (first))
            if (call.rfind (end, 0) == 0)
                return true;
        idleEditorFor (fx, display, 0.02);
    }
    return false;
}

// Presses and releases the first button clicks times at the pointer's place. The server spaces the
// events (XTest's delay), so they reach the editor as fast as a user's double-click even when this
// thread is kept waiting.
void clickAtPointer (Display* display, int clicks)
{
    for (int i = 0; i < clicks; ++i)
    {
        XTestFakeButtonEvent (display, 1, True, i == 0 ? CurrentTime : 60);
        XTestFakeButtonEvent (display, 1, False, 40);
    }
    XSync (display, False);
}
} // namespace

EditorDoubleClickOutcome doubleClickInEditor (const Vst2Effect& fx, const std::vector<std::pair<float, float>>& points,
                                              std::pair<float, float> fence)
{
    EditorDoubleClickOutcome outcome;
    HostDisplay host;
    if (! host.open (true))
        return outcome;
    Display* display = host.get();
    const auto editor = host.openEditor (fx);
    const auto& window = editor.window;
    outcome.openResult = editor.openResult;
    outcome.pressed = true;

    const auto fencePoint = host.toScreen (window, fence.first, fence.second);
    const auto pressFence = [&] {
        host.moveTo (fencePoint);
        clickAtPointer (display, 1);
    };

    // A first press on the fence tells which parameter its gestures are on.
    host.moveTo (fencePoint);
    host.waitUntilPointerOverEditor (fx, window.id);
    const auto start = callsSoFar();
    pressFence();
    if (waitForEnd (fx, display, start, -1))
        for (const auto& call : gestureCallsFrom (start))
            if (call.rfind ("begin ", 0) == 0)
            {
                outcome.fenceParameter = std::atoi (call.c_str() + 6);
                break;
            }

    for (const auto& [fractionX, fractionY] : points)
    {
        const auto mark = callsSoFar();
        host.moveTo (host.toScreen (window, fractionX, fractionY));
        clickAtPointer (display, 2);
        pressFence();
        outcome.fenced.push_back (outcome.fenceParameter >= 0 && waitForEnd (fx, display, mark, outcome.fenceParameter));

        std::string calls;
        for (const auto& call : gestureCallsFrom (mark))
            calls += (calls.empty() ? "" : ";") + call;
        outcome.calls.push_back (calls);
    }

    host.closeEditor (fx, window.id);
    host.close();
    outcome.xErrors = host.errors();
    return outcome;
}
