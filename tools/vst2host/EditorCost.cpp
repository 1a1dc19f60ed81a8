// "editor-cost": what the plug-in's open editor costs a host. Audio runs in real time on a thread
// of its own the whole time; the process's CPU time is taken over equal spans with the editor
// closed and then open (embedded in a plain X window of the host, the host calling the editor's
// idle as hosts do), and the X errors raised while it is open are counted.
#include "EditorCost.h"
#include "EditorOpen.h"
#include "HostDisplay.h"
#include "Vst2Plugin.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6 + (double) usage.ru_stime.tv_sec
           + (double) usage.ru_stime.tv_usec * 1e-6;
}
} // namespace

int runEditorCost (const std::string& pluginPath, double seconds)
{
    XInitThreads();
    // Counts the X errors of the whole run; the span with the editor open reports its own.
    HostDisplay host;

    std::string error;
    Vst2Library library;
    if (! library.load (pluginPath, "VSTPluginMain", error))
    {
        std::fprintf (stderr, "error: %s\n", error.c_str());
        return 1;
    }
    Vst2Effect fx (library.createEffect());
    if (fx.raw() == nullptr)
    {
        std::fprintf (stderr, "error: no effect\n");
        return 1;
    }

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    fx.open();
    fx.setup (rate, block, false);
    fx.resume();

    // A 220 Hz tone at -6 dB, in real time.
    std::atomic<bool> running { true };
    std::thread audio ([&] {
        const int ins = std::max (fx.raw()->numInputs, 2), outs = std::max (fx.raw()->numOutputs, 2);
        std::vector<std::vector<float>> in ((size_t) ins, std::vector<float> (block)), out ((size_t) outs, std::vector<float> (block));
        std::vector<float*> inPointers, outPointers;
        for (auto& channel : in)
            inPointers.push_back (channel.data());
        for (auto& channel : out)
            outPointers.push_back (channel.data());
        double phase = 0.0;
        auto next = std::chrono::steady_clock::now();
        while (running)
        {
            for (int i = 0; i < block; ++i, phase += 220.0 / rate)
                in[0][(size_t) i] = in[1][(size_t) i] = 0.5f * (float) std::sin (2.0 * M_PI * phase);
            setInProcess (true);
            fx.raw()->processReplacing (fx.raw(), inPointers.data(), outPointers.data(), block);
            setInProcess (false);
            next += std::chrono::microseconds ((long long) (1e6 * block / rate));
            std::this_thread::sleep_until (next);
        }
    });

    // With the editor closed the host has nothing to idle: it only waits.
    std::this_thread::sleep_for (std::chrono::seconds (1));
    const double closedStart = processCpuSeconds();
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    const double closed = processCpuSeconds() - closedStart;

    const bool hasDisplay = host.open (false);
    Display* display = host.get();
    double open = -1.0;
    long long errors = -1;
    if (hasDisplay)
    {
        // A second in all for the editor to show before the span: half in the opening.
        const auto window = host.openEditor (fx).window.id;
        idleEditorFor (fx, display, 0.5);

        host.resetErrors();
        const double openStart = processCpuSeconds();
        idleEditorFor (fx, display, seconds);
        open = processCpuSeconds() - openStart;
        errors = host.errors();

        host.closeEditor (fx, window);
        host.close();
    }

    running = false;
    audio.join();
    fx.suspend();
    fx.close();
    library.release();

    std::printf ("seconds=%g\ncpu.closed=%.3f\ncpu.open=%.3f\ncpu.editor=%.3f\nx_errors.open=%lld\n", seconds, closed, open, open - closed, errors);
    return hasDisplay ? 0 : 1;
}
