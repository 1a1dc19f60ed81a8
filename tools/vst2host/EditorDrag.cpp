#include "EditorDrag.h"
#include "EditorOpen.h"
#include "HostDisplay.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace
{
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

// Idles until the editor has written no value for a while (bounded generously, for a busy machine):
// after a release, once the gesture's end is heard, it shows what the bare pointer did after it.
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

// Whether the host has heard the end of every gesture begun.
bool everyGestureEnded()
{
    return endEditsSoFar() >= beginEditsSoFar();
}

// Idles until the condition holds; false after the bound (20 s, generous for a busy machine).
bool idleUntil (const Vst2Effect& fx, Display* display, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        idleEditorFor (fx, display, 0.02);
    }
    return true;
}
} // namespace

EditorDragOutcome dragInEditor (const Vst2Effect& fx, float fractionX, float fractionY, DragInterrupt interrupt, const std::string& stateBytes,
                                bool presetChunk, const std::function<AEffect*()>& makeOther)
{
    EditorDragOutcome outcome;
    HostDisplay host;
    if (! host.open (true))
        return outcome;
    Display* display = host.get();

    // The second instance's editor is open beside the first from the start.
    std::unique_ptr<Vst2Effect> other;
    HostWindow otherWindow;
    if (interrupt == DragInterrupt::closeOther && makeOther)
    {
        if (auto* effect = makeOther())
        {
            other = std::make_unique<Vst2Effect> (effect);
            other->open();
            const auto& settings = HostCallback::get().settings;
            other->setup (settings.sampleRate, settings.blockSize, false);
            otherWindow = host.openEditor (*other, HostDisplay::editorSize (fx).first + 20).window;
        }
    }

    const auto editor = host.openEditor (fx);
    const auto& window = editor.window;
    outcome.openResult = editor.openResult;
    const auto press = host.toScreen (window, fractionX, fractionY);
    // The pointer, held or not, moved to 3 pixels a step above origin, and the target idled to hear it.
    const auto dragTo = [&] (const Vst2Effect& target, ScreenPoint origin, int step) {
        host.moveTo ({ origin.x, origin.y - 3 * step });
        idleEditorFor (target, display, 0.02);
    };
    const auto valueNow = [&] { return outcome.parameter >= 0 ? fx.getParameter (outcome.parameter) : -1.0f; };

    std::vector<float> before;
    for (int i = 0; i < fx.raw()->numParams; ++i)
        before.push_back (fx.getParameter (i));

    host.moveTo (press);
    host.waitUntilPointerOverEditor (fx, window.id);
    idleEditorFor (fx, display, 0.1);
    host.button (true);
    outcome.pressed = true;
    for (int step = 1; step <= 10; ++step)
        dragTo (fx, press, step);

    // The editor hears the press on its own thread: wait until the host has heard the drag begin.
    idleUntil (fx, display, [] { return beginEditsSoFar() > 0 && automationsSoFar() > 0; });
    settle (fx, display);
    const auto held = HostCallback::get().peekLog();
    outcome.beginEditsHeld = (long long) held.beginEdits.size();
    outcome.parameter = held.beginEdits.empty() ? -1 : held.beginEdits.front();
    if (outcome.parameter >= 0 && outcome.parameter < (int) before.size())
        outcome.valueBefore = before[(size_t) outcome.parameter];

    // A press and drag like the first, at the same place of another editor (or of the same one
    // opened again): what the host heard of it.
    const auto pressAgain = [&] (const Vst2Effect& target, const HostWindow& targetWindow) {
        const auto again = host.toScreen (targetWindow, fractionX, fractionY);
        host.moveTo (again);
        host.waitUntilPointerOverEditor (target, targetWindow.id);
        idleEditorFor (target, display, 0.3);
        const auto begins = beginEditsSoFar();
        const auto automations = automationsSoFar();
        outcome.secondValueBefore = outcome.parameter >= 0 ? target.getParameter (outcome.parameter) : -1.0f;
        host.button (true);
        for (int step = 1; step <= 10; ++step)
            dragTo (target, again, step);
        host.button (false);
        // As for the first press: the editor may hear it late. It hears the release after every move.
        idleUntil (target, display, [&] { return beginEditsSoFar() > begins && automationsSoFar() > automations && everyGestureEnded(); });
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
            host.button (false);
            idleEditorFor (fx, display, 0.2);
            if (interrupt == DragInterrupt::close)
            {
                // Opened again, and pressed again once the pointer rests over it.
                outcome.reopenResult = fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window.id));
                idleEditorFor (fx, display, 0.5);
                host.moveTo ({ press.x + 4, press.y });
                host.waitUntilPointerOverEditor (fx, window.id);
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
                dragTo (fx, press, step);
            host.button (false);
            // The release comes after every move: once the gesture's end is heard, all of them are.
            idleUntil (fx, display, everyGestureEnded);
            settle (fx, display);
            outcome.valueAtEnd = valueNow();
            break;
        }

        case DragInterrupt::hide:
            // What a desktop switch or a minimise does to the host's window.
            XUnmapWindow (display, window.id);
            XSync (display, False);
            // The editor hears of it on its own thread: wait for the end of its gesture.
            idleUntil (fx, display, [] { return endEditsSoFar() >= beginEditsSoFar(); });
            outcome.endEditsAtInterrupt = endEditsSoFar();
            host.button (false);
            idleEditorFor (fx, display, 0.3);
            XMapWindow (display, window.id);
            XSync (display, False);
            host.waitUntilPointerOverEditor (fx, window.id);
            idleEditorFor (fx, display, 0.3);
            outcome.valueAtInterrupt = valueNow();
            // The bare pointer crosses the window.
            for (int step = 11; step <= 30; ++step)
                dragTo (fx, press, step);
            settle (fx, display);
            outcome.valueAtEnd = valueNow();
            break;

        case DragInterrupt::none:
            for (int step = 11; step <= 20; ++step)
                dragTo (fx, press, step);
            host.button (false);
            idleUntil (fx, display, everyGestureEnded);
            settle (fx, display);
            outcome.valueAtInterrupt = valueNow();
            // The bare pointer goes back down across the knob.
            for (int step = 19; step >= 0; --step)
                dragTo (fx, press, step);
            settle (fx, display);
            outcome.valueAtEnd = valueNow();
            break;
    }

    host.closeEditor (fx, window.id);
    if (other != nullptr)
    {
        host.closeEditor (*other, otherWindow.id);
        other->close();
    }

    host.close();
    outcome.xErrors = host.errors();
    return outcome;
}
