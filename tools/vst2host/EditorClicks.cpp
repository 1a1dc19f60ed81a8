#include "EditorClicks.h"
#include "EditorOpen.h"
#include "HostDisplay.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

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
    HostDisplay host;
    if (! host.open (true))
        return outcome;
    Display* display = host.get();
    const auto editor = host.openEditor (fx);
    const auto& window = editor.window;
    outcome.openResult = editor.openResult;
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
        host.moveTo (host.toScreen (window, fractionX, fractionY));
        host.waitUntilPointerOverEditor (fx, window.id);
        idleEditorFor (fx, display, 0.2);
        host.button (true);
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
        host.button (false);
        ++outcome.clicks;
        idleEditorFor (fx, display, 0.5);
    }
    if (loader.joinable())
    {
        while (! loaded.load())
            idleEditorFor (fx, display, 0.01);
        loader.join();
    }

    host.closeEditor (fx, window.id);
    host.close();
    outcome.xErrors = host.errors();
    return outcome;
}
