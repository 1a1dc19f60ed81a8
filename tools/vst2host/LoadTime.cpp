// "load-time": how long a host waits for the plug-in, from its entry to the first processed block.
// Whatever the plug-in builds once per process is paid by the first instance only, so every run
// forks a child that has never loaded the library; the parent only collects the figures.
#include "LoadTime.h"
#include "Vst2Plugin.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Indices 0 to 4 match the lap numbers that timeInstance records; "total" at index 5 is their sum.
constexpr const char* STAGES[] { "entry", "open", "setup", "resume", "first_block", "total" };
constexpr int STAGE_COUNT = (int) std::size (STAGES);

// Milliseconds of each stage, and the minor page faults of the first block.
struct InstanceTimes
{
    std::array<double, STAGE_COUNT> ms {};
    double firstBlockFaults = 0.0;
};

// Sent to the parent as raw bytes through a pipe, so it holds only plain values. ok is 1 only when
// both instances were timed.
struct RunTimes
{
    double libraryMs = 0.0;
    InstanceTimes first, second;
    int ok = 0;
};

double nowMs()
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

long minorFaults()
{
    rusage usage {};
    // RUSAGE_THREAD counts only this thread's faults, leaving out those of any threads the plug-in
    // starts.
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// One instance from the entry to its first block; the effect stays open.
bool timeInstance (const Vst2Library& library, double sampleRate, int blockSize, InstanceTimes& t, AEffect*& effect)
{
    auto mark = nowMs();
    // Each lap stores the time since the previous mark and then restarts the mark, so stages do
    // not overlap.
    auto lap = [&] (int stage)
    {
        const auto now = nowMs();
        t.ms[(size_t) stage] = now - mark;
        mark = now;
    };

    // The effect is handed back even when the magic check fails; the caller checks the magic again
    // before closing it.
    effect = library.createEffect();
    lap (0);
    if (effect == nullptr || effect->magic != kEffectMagic)
        return false;

    Vst2Effect fx (effect);
    fx.open();
    lap (1);
    fx.setup (sampleRate, blockSize, false);
    lap (2);
    fx.resume();
    lap (3);

    // The host's buffers are touched before the clock starts: only the plug-in's faults count.
    std::vector<std::vector<float>> ins ((size_t) std::max (0, effect->numInputs), std::vector<float> ((size_t) blockSize));
    std::vector<std::vector<float>> outs ((size_t) std::max (0, effect->numOutputs), std::vector<float> ((size_t) blockSize));
    std::vector<float*> inPtrs, outPtrs;
    for (auto& b : ins)
    {
        // Writing every sample makes the buffers' pages resident before faults are counted.
        for (int i = 0; i < blockSize; ++i)
            b[(size_t) i] = 0.25f * (float) std::sin (0.05 * i);
        inPtrs.push_back (b.data());
    }
    for (auto& b : outs)
        outPtrs.push_back (b.data());

    // The mark restarts after the buffers are filled, so first_block holds only processReplacing.
    mark = nowMs();
    const auto faultsBefore = minorFaults();
    setInProcess (true);
    effect->processReplacing (effect, inPtrs.data(), outPtrs.data(), blockSize);
    setInProcess (false);
    t.firstBlockFaults = (double) (minorFaults() - faultsBefore);
    lap (4);
    // total sums the five stages and leaves out the buffer preparation between resume and the
    // first block.
    t.ms[5] = t.ms[0] + t.ms[1] + t.ms[2] + t.ms[3] + t.ms[4];
    return true;
}

// In the child: load, time two instances, close them, hand the figures to the parent.
[[noreturn]] void runChild (int fd, const std::string& pluginPath, const std::string& entry, double sampleRate, int blockSize)
{
    RunTimes run;
    Vst2Library library;
    std::string error;
    const auto start = nowMs();
    // library_ms is taken only on a successful load; on failure it stays 0 and so does ok.
    if (library.load (pluginPath, entry, error))
    {
        run.libraryMs = nowMs() - start;
        AEffect* first = nullptr;
        AEffect* second = nullptr;
        // The second instance is made only when the first succeeded.
        if (timeInstance (library, sampleRate, blockSize, run.first, first)
            && timeInstance (library, sampleRate, blockSize, run.second, second))
            run.ok = 1;
        // Instances are closed newest first; one that never came or failed the magic check is
        // skipped.
        for (auto* e : { second, first })
            if (e != nullptr && e->magic == kEffectMagic)
                Vst2Effect (e).close();
        library.release();
    }
    else
    {
        std::fprintf (stderr, "vst2host: error: %s\n", error.c_str());
    }
    const auto written = write (fd, &run, sizeof (run));
    // _exit does not flush stdio, so the buffers are flushed by hand before it.
    std::fflush (nullptr);
    // _exit skips atexit handlers and static destructors in the forked copy. The status is 0 only
    // when the whole record reached the pipe and both instances were timed.
    _exit (written == (ssize_t) sizeof (run) && run.ok == 1 ? 0 : 1);
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const auto n = v.size();
    // {3, 1, 2} gives 2; {4, 1, 3, 2} gives the mean of 2 and 3, which is 2.5.
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void printFigure (const std::string& key, const std::vector<double>& values)
{
    std::printf ("%s.best=%.3f\n%s.median=%.3f\n%s.worst=%.3f\n", key.c_str(), *std::min_element (values.begin(), values.end()),
                 key.c_str(), median (values), key.c_str(), *std::max_element (values.begin(), values.end()));
}
} // namespace

int runLoadTime (const std::string& pluginPath, const std::string& entry, double sampleRate, int blockSize, int runs)
{
    std::vector<RunTimes> results;
    for (int r = 0; r < runs; ++r)
    {
        int fds[2];
        if (pipe (fds) != 0)
            return 5;
        // Flushing before fork keeps output buffered so far from being written a second time by
        // the child.
        std::fflush (nullptr);
        const pid_t child = fork();
        if (child < 0)
            return 5;
        if (child == 0)
        {
            close (fds[0]);
            runChild (fds[1], pluginPath, entry, sampleRate, blockSize);
        }
        // With the parent's write end closed, a child that dies before writing leaves read at
        // end-of-file instead of blocking.
        close (fds[1]);
        RunTimes run;
        const auto got = read (fds[0], &run, sizeof (run));
        close (fds[0]);
        int status = 0;
        waitpid (child, &status, 0);
        // A run counts only when the full record arrived, the record says both instances were
        // timed, and the child exited normally with status 0.
        if (got != (ssize_t) sizeof (run) || run.ok != 1 || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        {
            std::printf ("error=load-time run %d failed\n", r + 1);
            std::fprintf (stderr, "vst2host: error: load-time run %d failed\n", r + 1);
            return 5;
        }
        results.push_back (run);
    }

    std::printf ("load_time.runs=%d\nload_time.rate=%g\nload_time.block=%d\n", runs, sampleRate, blockSize);
    // Picks one figure from every run, in run order, for printFigure.
    auto collect = [&] (auto pick)
    {
        std::vector<double> v;
        for (const auto& run : results)
            v.push_back (pick (run));
        return v;
    };
    printFigure ("load_time.library_ms", collect ([] (const RunTimes& run) { return run.libraryMs; }));
    for (int which = 0; which < 2; ++which)
    {
        const std::string prefix = which == 0 ? "load_time.first." : "load_time.second.";
        for (int s = 0; s < STAGE_COUNT; ++s)
            printFigure (prefix + STAGES[s] + "_ms",
                         collect ([&] (const RunTimes& run) { return (which == 0 ? run.first : run.second).ms[(size_t) s]; }));
        printFigure (prefix + "first_block_faults",
                     collect ([&] (const RunTimes& run) { return (which == 0 ? run.first : run.second).firstBlockFaults; }));
    }
    std::printf ("result=ok\n");
    return 0;
}
