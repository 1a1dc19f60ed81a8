// vst2host: a headless VST2 host for testing plug-ins through their exported entry point.
// Output is one key=value per line on stdout; errors also go to stderr. See printUsage().

#include "EditorClicks.h"
#include "EditorCost.h"
#include "EditorDoubleClick.h"
#include "EditorDrag.h"
#include "EditorOpen.h"
#include "EditorScale.h"
#include "EditorScript.h"
#include "HeldMessageThread.h"
#include "LoadTime.h"
#include "RestoreWaitChanges.h"
#include "OptionText.h"
#include "PeakFrequency.h"
#include "SignalSource.h"
#include "Vst2Plugin.h"
#include "WavFile.h"
#include "XConnectWatch.h"

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include <functional>
#include <locale.h>
#include <pthread.h>

namespace
{
// Process exit statuses. Every run function returns one of these, and main hands it straight back
// to the shell, so a caller can tell a library or entry failure (2) from an entry that returned
// nothing (3) or a bad magic number (4).
enum ExitCode
{
    EXIT_OK = 0,
    EXIT_USAGE = 1,
    EXIT_LOAD = 2,
    EXIT_NO_EFFECT = 3,
    EXIT_BAD_MAGIC = 4,
    EXIT_RUNTIME = 5
};

// Help text for both --help (on stdout) and a usage error (on stderr). editor-cost is described
// here but is not in parseOptions' command list, because main dispatches it before parsing. A
// value option described here is still refused as unknown until it is added to VALUE_OPTIONS and
// to parseOptions' chain.
void printUsage (std::FILE* stream)
{
    std::fputs (
        "usage: vst2host COMMAND PLUGIN.so [options]\n"
        "commands:\n"
        "  info        identity, pins, can-do answers, programs and parameters\n"
        "  render      process a signal and write a 32-bit float WAV (--out)\n"
        "  chunk-save  write the plug-in's state chunk (--state-out FILE)\n"
        "  chunk-load  restore a state chunk (--state-in FILE) and print the parameters\n"
        "  param       set parameters (--set, --string2param) and print them\n"
        "  program     program checks (--program N, --rename TEXT)\n"
        "  soak        load, process and unload repeatedly (--times N)\n"
        "  reprepare   one instance prepared again for each --prepare RATE:BLOCK, an impulse through each\n"
        "  open-close  --times N instances opened, run --blocks K blocks, wait --settle-ms, closed one by\n"
        "              one in one loaded library (each close after --gate, when given); prints the longest and median close and the process's\n"
        "              threads, open files and resident memory before the first cycle, after the first tenth\n"
        "              and at the end (once threads and open files are back to what it held before the first\n"
        "              cycle, at most --wait-ms later), and when it was done (open_close.done_ms, from the\n"
        "              start of main: what the process takes beyond it is its exit)\n"
        "  chunk-stress  --chunks N state saves on a worker thread while a second thread sets every\n"
        "              parameter and a third restores --state-in and --state-mid in turn; checks that in\n"
        "              every saved chunk each element's unmapped_value always comes with the same\n"
        "              mapped_value (chunk_stress.conflicts)\n"
        "  load-time   --times N fresh processes (forked before the library is loaded) each time the library's\n"
        "              load and, for a first and a second instance, the entry, effOpen, rate and block size,\n"
        "              resume and the first block; prints each stage's best, median and worst in ms\n"
        "              (load_time.first.total_ms ...) and the first block's minor page faults\n"
        "              (the first instance's include code pages run for the first time)\n"
        "  editor-cost PLUGIN.so [SECONDS]: CPU seconds of the process over SECONDS (default 10) with audio\n"
        "              running, editor closed and then open in an X window, and the X errors while open\n"
        "options for every command:\n"
        "  --entry NAME          entry symbol (default VSTPluginMain)\n"
        "  --host-version V      answer to audioMasterVersion (default 2400)\n"
        "  --rate R              sample rate (default 48000)\n"
        "  --block N             maximum block size (default 512)\n"
        "  --double              64-bit processing (processDoubleReplacing)\n"
        "  --tempo BPM           time info carries tempo, ppq, bar and 4/4 time signature\n"
        "  --playing             time info says the transport plays\n"
        "  --no-time             answer audioMasterGetTime with no time info\n"
        "  --speaker-in  mono|stereo|empty   effSetSpeakerArrangement for the main buses\n"
        "  --speaker-out mono|stereo|empty\n"
        "  --state-in FILE       effSetChunk with the file's bytes before anything else\n"
        "  --state-out FILE      effGetChunk into the file at the end\n"
        "  --hold-message-thread with --state-in: resume, and answer the plug-in's first audioMasterIOChanged\n"
        "                        from a thread of its own only once effSetChunk, the state_in reads and the\n"
        "                        --set calls are done (hold.held), as a host whose answer takes a lock its\n"
        "                        own thread holds meanwhile; then --settle-ms and the rest as usual\n"
        "  --set-during-wait I=V  with --hold-message-thread: a second host thread waits until the chunk is\n"
        "                        pending (effGetChunk answers with it; give a chunk of a size no other state\n"
        "                        has), then calls setParameter(I, V) while effSetChunk waits (repeatable,\n"
        "                        in order with --string2param-during-wait); during_wait.*\n"
        "  --string2param-during-wait I TEXT  the same with effString2Parameter\n"
        "  --state-during-wait FILE  the chunk that thread saves after its changes, still inside the wait\n"
        "  --await-latency-report  with --hold-message-thread: after letting go, wait up to a minute for the\n"
        "                        plug-in's next audioMasterIOChanged from its own thread (hold.reported_again):\n"
        "                        a restore that changes the latency has landed when it arrives\n"
        "  --preset-chunk        use program chunks (index 1) instead of bank chunks\n"
        "  --program N           effSetProgram\n"
        "  --rename TEXT         effSetProgramName\n"
        "  --set I=V             setParameter(I, V), V normalised 0..1 (repeatable)\n"
        "  --string2param I TEXT effString2Parameter (repeatable)\n"
        "  --can-do TEXT         also ask effCanDo about TEXT (repeatable)\n"
        "  --settle-ms MS        wait after restoring and setting, before processing\n"
        "  --wait-ms MS          wait after processing, before reading state and closing\n"
        "  --params              print all parameters at the end\n"
        "  --log-calls           print every audioMaster call in order (am.call=...)\n"
        "  --keep-library        do not dlclose the plug-in at the end\n"
        "  --exit-unclosed       open-close: at the first close, exit the process instead (after --gate),\n"
        "                        as a host that quits without closing the plug-in\n"
        "  --load-stack KIB      call the entry, and effSetChunk, on a thread of its own with a stack of\n"
        "                        KIB KiB, as hosts that load on small-stack threads do (the time each\n"
        "                        took: load.ms, state_in.ms)\n"
        "  --locale NAME         setlocale(LC_ALL, NAME) before loading, as hosts do for their users (this\n"
        "                        tool's own output keeps the C locale's numbers)\n"
        "  --edit-open           after set-up, ask for the editor once: effEditGetRect, effEditOpen with\n"
        "                        parent 0, idle, effEditClose (editor.*), then go on as usual\n"
        "  --host-window         with --edit-open: the host opens DISPLAY and gives the editor a window\n"
        "  --edit-drag FX,FY     after set-up, open the editor in a window of the host's on DISPLAY and drag\n"
        "                        upwards from (FX, FY), fractions of its width and height, with the display's\n"
        "                        real pointer (XTest); prints editor.drag.* (the begin and end counts: am.*)\n"
        "  --edit-script STEPS   after set-up, open the editor in a window of the host's on DISPLAY and run the\n"
        "                        steps with the display's real pointer and keyboard (tools/vst2host/EditorScript.h)\n"
        "  --drag-interrupt WHAT while the drag holds the button: none (released over the editor), close\n"
        "                        (effEditClose, released, opened again and pressed again), close-other (as\n"
        "                        close, the second press on a second instance's editor open beside it), state\n"
        "                        (effSetChunk of --state-mid FILE, then dragged on and released) or hide (the\n"
        "                        host's window unmapped, released, mapped again, the bare pointer moved over it)\n"
        "  --edit-click FX,FY    after set-up, open the editor in a window of the host's on DISPLAY and click\n"
        "                        there with the display's real pointer (XTest); repeatable, in order\n"
        "                        (editor.clicks.*)\n"
        "  --edit-double-click FX,FY  after set-up, open the editor in a window of the host's on DISPLAY and\n"
        "                        double-click there with the display's real pointer (XTest), each double-click\n"
        "                        followed by a press on --click-fence; repeatable, in order (editor.double_click.*)\n"
        "  --click-fence FX,FY   a control whose press is a gesture on a parameter of its own: once the host\n"
        "                        hears that gesture end, everything the double-click before it did has arrived\n"
        "  --set-early I=V       setParameter(I, V) right after set-up, before any editor opens (repeatable)\n"
        "  --click-chunk-ms MS   MS after the last press, effSetChunk of --state-mid FILE from another thread\n"
        "                        of the host's while this one idles the editor (editor.clicks.set_chunk_ms)\n"
        "  --gate FILE           before each click and before effClose, wait (at most 2 min) until FILE\n"
        "                        exists and remove it: the caller says when to go on (gate.timeouts)\n"
        "  --edit-scale REQUESTS after set-up, open the editor in a window of the host's on DISPLAY that follows\n"
        "                        its size requests, and send host scales (0.25..4), menu picks (menu:FACTOR, one\n"
        "                        of the settings menu's window sizes) and pauses (pause:SECONDS, up to 60), comma\n"
        "                        separated, in order; looks at the editor after each (editor.scale.*)\n"
        "  --scale-storm N[,BURST[,SEED]]  as --edit-scale with N random requests from SEED (default 1), sent\n"
        "                        in bursts of up to BURST (default 8) with no wait between them\n"
        "  --scale-snapshot FILE with --edit-scale or --scale-storm: the host's window as the display showed it\n"
        "                        at the last look, as a binary PPM\n"
        "every session command also prints the process's attempts to reach an X server (after loading\n"
        "and at the end: x.connect_attempts, x.connect_attempt=ADDRESS)\n"
        "render (prints the levels, and the time spent inside the process calls: render.process_ms on the\n"
        "clock, render.process_cpu_ms and render.longest_process_cpu_ms in processor time):\n"
        "  --in SIGNAL           main input: silence | sine:FREQ[:DBFS] | impulse[:FRAME] | noise[:DBFS] | wav:PATH\n"
        "  --sidechain SIGNAL    side-chain input (channels 2-3), default silence\n"
        "  --channels-in 1|2     1 = main signal on channel 0 only, channel 1 silent (default 2)\n"
        "  --out FILE            output WAV (32-bit float, one channel per plug-in output)\n"
        "  --seconds S | --frames N   length (default 1 s)\n"
        "  --peak-hz             also print the strongest frequency of the input (in.peak_hz) and of each output\n"
        "  --block-pattern A,B,..     cycle through these block sizes\n"
        "  --zero-calls N        process calls with 0 frames before the first block\n"
        "  --bypass              effSetBypass(1) after resume\n"
        "soak:\n"
        "  --times N             load/unload cycles (default 20)\n"
        "  --instances M         effects alive at once per cycle (default 1)\n"
        "  --blocks K            blocks of a sine processed per effect (default 8)\n"
        "reprepare:\n"
        "  --prepare RATE:BLOCK  suspend, set rate and block size, resume, pass an impulse (repeatable);\n"
        "                        --state-in FILE is restored before the first, then --settle-ms waited\n"
        "  --state-mid FILE      then effSetChunk while blocks run in real time, wait for the latency\n"
        "                        change (at most --wait-ms, default 3000) and pass another impulse\n"
        "exit codes: 0 ok, 1 usage, 2 file/library/entry error, 3 entry returned no effect,\n"
        "            4 bad magic, 5 runtime error (state file, WAV, ...)\n",
        stream);
}

//==============================================================================
void kv (const std::string& key, const std::string& value)
{
    // Output is one key=value record per line, so line breaks inside a value, such as a plug-in
    // name or a parameter display, are turned into spaces. Otherwise they would start a bogus
    // record for whatever parses stdout.
    std::string clean = value;
    std::replace (clean.begin(), clean.end(), '\n', ' ');
    std::replace (clean.begin(), clean.end(), '\r', ' ');
    std::printf ("%s=%s\n", key.c_str(), clean.c_str());
}

void kv (const std::string& key, long long value)
{
    // Integers go through std::to_string, which does not depend on the locale. That is why only
    // the floating-point path needs formatInCLocale.
    kv (key, std::to_string (value));
}

// printf under the C locale on this thread only, whatever locale the host set for the plug-in.
std::string formatInCLocale (const char* format, ...)
{
    // Created once per process and never freed. uselocale then switches just the calling thread to
    // it, so the plug-in threads and any locale --locale set stay untouched.
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", (locale_t) 0);
    // uselocale returns the thread's previous locale. It is put back before returning, so this
    // function leaves the thread's locale as it found it.
    const auto previous = uselocale (cLocale);
    // Output longer than 255 characters is cut off by vsnprintf. Callers only format single
    // numbers or an "index,value" pair, which stay far below that.
    char buffer[256];
    va_list arguments;
    va_start (arguments, format);
    std::vsnprintf (buffer, sizeof (buffer), format, arguments);
    va_end (arguments);
    uselocale (previous);
    return buffer;
}

void kvDouble (const std::string& key, double value)
{
    // Infinity is spelled out as "inf" or "-inf" so the text does not depend on how printf renders
    // it. Levels::toDb returns -inf for silence, so a silent channel prints peak_dbfs=-inf. Nine
    // significant digits are enough to tell apart any two floats: 0.1f prints as 0.100000001.
    if (std::isinf (value))
        kv (key, value < 0 ? "-inf" : "inf");
    else
        kv (key, formatInCLocale ("%.9g", value));
}

void kvHex (const std::string& key, long long value)
{
    char buffer[32];
    // Casting to unsigned long long makes a negative value print as its two's-complement bits, so
    // -1 becomes 0xffffffffffffffff instead of failing the %llx conversion.
    std::snprintf (buffer, sizeof (buffer), "0x%llx", (unsigned long long) value);
    kv (key, std::string (buffer));
}

// Reports the error both as an "error" record on stdout and as a line on stderr, then passes the
// exit code through. This lets callers write "return fail (...)" and keep the record and the
// status together.
int fail (int code, const std::string& message)
{
    kv ("error", message);
    std::fprintf (stderr, "vst2host: error: %s\n", message.c_str());
    return code;
}

//==============================================================================
struct Options
{
    // The only fields parseOptions always sets from argv[1] and argv[2]. Every other field keeps
    // its default unless its option appears.
    std::string command;
    std::string plugin;
    std::string entry = "VSTPluginMain";
    long long hostVersion = 2400;
    double rate = 48000.0;
    int block = 512;
    bool doublePrecision = false;
    // tempo is always copied into the host settings, but this flag, set only by --tempo, tells the
    // callback whether the tempo counts as valid.
    bool tempoValid = false;
    double tempo = 120.0;
    bool playing = false;
    // Cleared by --no-time so that audioMasterGetTime is answered with no time info.
    bool provideTime = true;
    std::string speakerIn, speakerOut;
    std::string stateIn, stateOut;
    bool presetChunk = false;
    // -1 means no --program was given. parseOptions accepts only 0 and above, and runSession tests
    // "program >= 0".
    int program = -1;
    bool rename = false;
    std::string renameText;
    // Collected in command-line order and applied in that order after any state restore. Values
    // are narrowed from double to float at parse time, because setParameter takes a float.
    std::vector<std::pair<int, float>> sets;
    std::vector<std::pair<int, std::string>> string2params;
    std::vector<std::string> canDos;
    int settleMs = 0;
    int waitMs = 0;
    bool params = false;
    bool logCalls = false;
    bool keepLibrary = false;
    bool exitUnclosed = false;
    // 0 runs the entry and effSetChunk on the calling thread. Otherwise parseOptions only accepts
    // 64 KiB or more for the thread of its own.
    int loadStackKib = 0;
    bool editOpen = false;
    bool hostWindow = false;
    bool holdMessageThread = false;
    std::vector<RestoreWaitChanges::Change> changesDuringWait;
    std::string stateDuringWait;
    bool awaitLatencyReport = false;
    bool editDrag = false;
    float dragX = 0.0f, dragY = 0.0f;
    DragInterrupt dragInterrupt = DragInterrupt::none;
    std::vector<EditorScriptStep> editScript;
    std::vector<std::pair<float, float>> clicks;
    std::vector<std::pair<float, float>> doubleClicks;
    // Either empty or exactly the two fractions parseFractions was asked for. runSession reads [0]
    // and [1] only when double clicks were given, and parseOptions refuses double clicks without a
    // fence.
    std::vector<double> clickFence;
    std::vector<std::pair<int, float>> earlySets;
    // -1 means off. Any value of 0 or more needs --edit-click and --state-mid, which the checks
    // after the loop enforce.
    int clickChunkMs = -1;
    std::string gate;
    std::vector<ScaleRequest> scaleRequests;
    // How many scale requests are sent with no wait between them. It is 1 unless --scale-storm set
    // it, and a later --edit-scale puts it back to 1.
    int scaleBurst = 1;
    unsigned scaleSeed = 1;
    std::string scaleSnapshot;
    std::string locale;

    std::string in = "silence";
    std::string sidechain = "silence";
    int channelsIn = 2;
    std::string out;
    double seconds = 1.0;
    // -1 means the length comes from seconds. A --frames value of 0 or more takes precedence in
    // renderWith, whatever --seconds says.
    long long frames = -1;
    // Empty means every block is --block frames long. Otherwise renderWith cycles through these
    // sizes, and maxBlockSize takes the largest of them.
    std::vector<int> blockPattern;
    int zeroCalls = 0;
    bool bypass = false;
    bool peakHz = false;

    int times = 20;
    int instances = 1;
    int blocks = 8;

    // Each (rate, block) pair is one suspend, setup and resume in runReprepare, in command-line
    // order.
    std::vector<std::pair<double, int>> prepares;
    std::string stateMid;

    int chunks = 100000;
};

// Every option that takes the following argument. parseOptions checks an argument against this
// list before it fetches the value, so a value option missing here is rejected as unknown even
// when the chain below handles it.
const std::string VALUE_OPTIONS[] { "--entry", "--host-version", "--rate", "--block", "--tempo", "--speaker-in",
                                    "--speaker-out", "--state-in", "--state-out", "--program", "--rename", "--set",
                                    "--string2param", "--can-do", "--settle-ms", "--wait-ms", "--in", "--sidechain",
                                    "--channels-in", "--out", "--seconds", "--frames", "--block-pattern", "--zero-calls",
                                    "--times", "--instances", "--blocks", "--prepare", "--state-mid",
                                    "--load-stack", "--chunks", "--locale", "--edit-drag", "--drag-interrupt",
                                    "--edit-script", "--edit-click", "--click-chunk-ms", "--gate", "--edit-scale",
                                    "--scale-storm", "--scale-snapshot", "--edit-double-click", "--click-fence", "--set-early",
                                    "--set-during-wait", "--string2param-during-wait", "--state-during-wait" };

// Returns an empty string on success, else what was wrong.
std::string parseOptions (int argc, char** argv, Options& o)
{
    // argv[1] is the command and argv[2] the plug-in path, and both are taken by position. Options
    // therefore start at index 3 and can never come before them.
    if (argc < 3)
        return "missing command or plug-in path";

    o.command = argv[1];
    o.plugin = argv[2];

    // editor-cost is not in this list; main handles it before it calls parseOptions.
    static const char* const commands[] { "info", "render", "chunk-save", "chunk-load", "param", "program", "soak", "reprepare", "chunk-stress", "open-close", "load-time" };
    if (std::find_if (std::begin (commands), std::end (commands), [&] (const char* c) { return o.command == c; })
        == std::end (commands))
        return "unknown command '" + o.command + "'";

    for (int i = 3; i < argc; ++i)
    {
        const std::string a = argv[i];
        // Consumes the next argument as a value by advancing the loop's i. An option that needs
        // two values, such as --string2param, calls it twice. It returns false when the command
        // line ends first.
        auto next = [&] (std::string& value) -> bool
        {
            if (i + 1 >= argc)
                return false;
            value = argv[++i];
            return true;
        };
        // Scratch values for the current argument. v holds the option's value, and w a second
        // value or an error text from parseScaleRequests.
        std::string v, w;
        long long l = 0;
        std::vector<double> point;

        // Flags without a value come first. Anything else must be listed in VALUE_OPTIONS and have
        // a following argument before any of the branches for value options below is reached. The
        // final else catches a name in VALUE_OPTIONS that no branch handles.
        if (a == "--double") o.doublePrecision = true;
        else if (a == "--playing") o.playing = true;
        else if (a == "--no-time") o.provideTime = false;
        else if (a == "--preset-chunk") o.presetChunk = true;
        else if (a == "--params") o.params = true;
        else if (a == "--log-calls") o.logCalls = true;
        else if (a == "--keep-library") o.keepLibrary = true;
        else if (a == "--exit-unclosed") o.exitUnclosed = true;
        else if (a == "--bypass") o.bypass = true;
        else if (a == "--peak-hz") o.peakHz = true;
        else if (a == "--edit-open") o.editOpen = true;
        else if (a == "--host-window") o.hostWindow = true;
        else if (a == "--hold-message-thread") o.holdMessageThread = true;
        else if (a == "--await-latency-report") o.awaitLatencyReport = true;
        else if (std::find (std::begin (VALUE_OPTIONS), std::end (VALUE_OPTIONS), a) == std::end (VALUE_OPTIONS))
            return "unknown option " + a;
        else if (! next (v)) return "option " + a + " needs a value";
        else if (a == "--entry") o.entry = v;
        else if (a == "--host-version") { if (! toLong (v, o.hostVersion)) return "bad --host-version " + v; }
        else if (a == "--rate") { if (! toDouble (v, o.rate) || o.rate < 1000.0 || o.rate > 1536000.0) return "bad --rate " + v; }
        else if (a == "--block") { if (! toInt (v, o.block, 1, 1 << 20)) return "bad --block " + v; }
        else if (a == "--tempo") { if (! toDouble (v, o.tempo) || o.tempo <= 0.0) return "bad --tempo " + v; o.tempoValid = true; }
        else if (a == "--speaker-in" || a == "--speaker-out")
        {
            // "empty" is accepted as well; setSpeakers turns it into an empty arrangement with no
            // channels, rather than leaving that side out.
            if (v != "mono" && v != "stereo" && v != "empty")
                return "bad " + a + " " + v + " (mono|stereo|empty)";
            (a == "--speaker-in" ? o.speakerIn : o.speakerOut) = v;
        }
        else if (a == "--state-in") o.stateIn = v;
        else if (a == "--state-out") o.stateOut = v;
        else if (a == "--program") { if (! toInt (v, o.program, 0, 1 << 20)) return "bad --program " + v; }
        else if (a == "--rename") { o.rename = true; o.renameText = v; }
        else if (a == "--set")
        {
            // Splits INDEX=VALUE at the first '='. With "3=0.75", index 3 (bounded 0..1<<20 by
            // toInt) is paired with 0.75. The upper bound is checked against the effect's real
            // numParams only in runSession, once the plug-in is loaded.
            const auto eq = v.find ('=');
            int index;
            double value;
            if (eq == std::string::npos || ! toInt (v.substr (0, eq), index, 0, 1 << 20) || ! toDouble (v.substr (eq + 1), value))
                return "bad --set " + v + " (INDEX=VALUE)";
            // The value goes on unchanged. A value outside 0..1 is passed to the plug-in as given
            // and not clamped here.
            o.sets.emplace_back (index, (float) value);
        }
        else if (a == "--set-early")
        {
            // Same syntax as --set, but kept in a separate list. runSession applies these right
            // after setup, before any editor opens and before any state restore.
            const auto eq = v.find ('=');
            int index;
            double value;
            if (eq == std::string::npos || ! toInt (v.substr (0, eq), index, 0, 1 << 20) || ! toDouble (v.substr (eq + 1), value))
                return "bad --set-early " + v + " (INDEX=VALUE)";
            o.earlySets.emplace_back (index, (float) value);
        }
        else if (a == "--string2param")
        {
            // Takes two arguments, the index and then the text. For example, "--string2param 2 -6
            // dB" would see "dB" as a third argument, so text with spaces must be quoted as one
            // argument.
            int index;
            if (! toInt (v, index, 0, 1 << 20) || ! next (w))
                return "bad --string2param (INDEX TEXT)";
            o.string2params.emplace_back (index, w);
        }
        else if (a == "--set-during-wait")
        {
            // A change for the thread that runs during the held restore. Number changes and text
            // changes share one list, so their relative order on the command line is kept.
            const auto eq = v.find ('=');
            RestoreWaitChanges::Change change;
            double value;
            if (eq == std::string::npos || ! toInt (v.substr (0, eq), change.index, 0, 1 << 20) || ! toDouble (v.substr (eq + 1), value))
                return "bad --set-during-wait " + v + " (INDEX=VALUE)";
            change.value = (float) value;
            o.changesDuringWait.push_back (change);
        }
        else if (a == "--string2param-during-wait")
        {
            // isText marks this change for effString2Parameter. The text is read from the argument
            // after the index.
            RestoreWaitChanges::Change change;
            change.isText = true;
            if (! toInt (v, change.index, 0, 1 << 20) || ! next (change.text))
                return "bad --string2param-during-wait (INDEX TEXT)";
            o.changesDuringWait.push_back (change);
        }
        else if (a == "--state-during-wait") o.stateDuringWait = v;
        else if (a == "--can-do") o.canDos.push_back (v);
        else if (a == "--settle-ms") { if (! toInt (v, o.settleMs, 0, 600000)) return "bad --settle-ms " + v; }
        else if (a == "--wait-ms") { if (! toInt (v, o.waitMs, 0, 600000)) return "bad --wait-ms " + v; }
        else if (a == "--in") o.in = v;
        else if (a == "--sidechain") o.sidechain = v;
        else if (a == "--channels-in") { if (! toInt (v, o.channelsIn, 1, 2)) return "bad --channels-in " + v + " (1|2)"; }
        else if (a == "--out") o.out = v;
        else if (a == "--seconds") { if (! toDouble (v, o.seconds) || o.seconds < 0.0 || o.seconds > 3600.0) return "bad --seconds " + v; }
        else if (a == "--frames") { if (! toLong (v, l) || l < 0) return "bad --frames " + v; o.frames = l; }
        else if (a == "--block-pattern")
        {
            // Clearing first means that a repeated --block-pattern replaces the earlier list
            // instead of adding to it.
            o.blockPattern.clear();
            for (const auto& field : splitFields (v, ','))
            {
                int size;
                if (! toInt (field, size, 1, 1 << 20))
                    return "bad --block-pattern " + v;
                o.blockPattern.push_back (size);
            }
        }
        else if (a == "--zero-calls") { if (! toInt (v, o.zeroCalls, 0, 1000000)) return "bad --zero-calls " + v; }
        else if (a == "--times") { if (! toInt (v, o.times, 1, 100000)) return "bad --times " + v; }
        else if (a == "--instances") { if (! toInt (v, o.instances, 1, 64)) return "bad --instances " + v; }
        else if (a == "--blocks") { if (! toInt (v, o.blocks, 0, 1000000)) return "bad --blocks " + v; }
        else if (a == "--prepare")
        {
            // RATE:BLOCK, split at the first colon, for example "44100:256". The block limit here
            // is 1<<16, smaller than the 1<<20 that --block allows.
            const auto colon = v.find (':');
            double rate = 0.0;
            int block = 0;
            if (colon == std::string::npos || ! toDouble (v.substr (0, colon), rate) || rate < 1000.0 || rate > 1536000.0
                || ! toInt (v.substr (colon + 1), block, 1, 1 << 16))
                return "bad --prepare " + v + " (RATE:BLOCK)";
            o.prepares.emplace_back (rate, block);
        }
        else if (a == "--state-mid") o.stateMid = v;
        else if (a == "--load-stack") { if (! toInt (v, o.loadStackKib, 64, 1 << 20)) return "bad --load-stack " + v + " (KiB, at least 64)"; }
        else if (a == "--locale") o.locale = v;
        else if (a == "--chunks") { if (! toInt (v, o.chunks, 1, 10000000)) return "bad --chunks " + v; }
        else if (a == "--edit-drag")
        {
            // parseFractions fills point with the two numbers. Only the last --edit-drag counts,
            // because each one overwrites dragX and dragY.
            if (! parseFractions (v, 2, point))
                return "bad --edit-drag " + v + " (FX,FY, fractions 0..1)";
            o.editDrag = true;
            o.dragX = (float) point[0];
            o.dragY = (float) point[1];
        }
        else if (a == "--edit-script")
        {
            // parseEditorScript appends to editScript and returns a non-empty description on
            // failure. The if-initialiser keeps that text scoped to the check.
            if (const auto problem = parseEditorScript (v, o.editScript); ! problem.empty())
                return "bad --edit-script: " + problem;
        }
        else if (a == "--edit-click")
        {
            if (! parseFractions (v, 2, point))
                return "bad --edit-click " + v + " (FX,FY, fractions 0..1)";
            o.clicks.emplace_back ((float) point[0], (float) point[1]);
        }
        else if (a == "--edit-double-click")
        {
            if (! parseFractions (v, 2, point))
                return "bad --edit-double-click " + v + " (FX,FY, fractions 0..1)";
            o.doubleClicks.emplace_back ((float) point[0], (float) point[1]);
        }
        else if (a == "--click-fence")
        {
            // Parsed straight into clickFence, so a later --click-fence replaces an earlier one.
            if (! parseFractions (v, 2, o.clickFence))
                return "bad --click-fence " + v + " (FX,FY, fractions 0..1)";
        }
        else if (a == "--click-chunk-ms") { if (! toInt (v, o.clickChunkMs, 0, 600000)) return "bad --click-chunk-ms " + v; }
        else if (a == "--gate") o.gate = v;
        else if (a == "--drag-interrupt")
        {
            // The word on the command line maps one-to-one to DragInterrupt. The "state" choice
            // also needs --edit-drag and --state-mid, which the checks after the loop enforce.
            if (v == "none") o.dragInterrupt = DragInterrupt::none;
            else if (v == "close") o.dragInterrupt = DragInterrupt::close;
            else if (v == "close-other") o.dragInterrupt = DragInterrupt::closeOther;
            else if (v == "state") o.dragInterrupt = DragInterrupt::state;
            else if (v == "hide") o.dragInterrupt = DragInterrupt::hide;
            else return "bad --drag-interrupt " + v + " (none|close|close-other|state|hide)";
        }
        else if (a == "--edit-scale")
        {
            // The requests replace any earlier list, including one that --scale-storm generated,
            // because whichever of the two comes last decides what is sent.
            if (! parseScaleRequests (v, o.scaleRequests, w))
                return "bad --edit-scale: " + w;
            // Sent one at a time, whatever a --scale-storm before it asked.
            o.scaleBurst = 1;
            o.scaleSeed = 1;
        }
        else if (a == "--scale-snapshot") o.scaleSnapshot = v;
        else if (a == "--scale-storm")
        {
            // N[,BURST[,SEED]], for example "40,4,7" for 40 random requests in bursts of up to 4
            // with seed 7. Fields left out keep burst 8 and seed 1. More than three fields is an
            // error.
            const auto fields = splitFields (v, ',');
            int count = 0, burst = 8, seed = 1;
            constexpr int most = std::numeric_limits<int>::max();
            if (fields.size() > 3 || ! toInt (fields[0], count, 1, 100000) || (fields.size() > 1 && ! toInt (fields[1], burst, 1, most))
                || (fields.size() > 2 && ! toInt (fields[2], seed, 0, most)))
                return "bad --scale-storm " + v + " (N[,BURST[,SEED]])";
            // The requests are made here from the seed, so the same N and SEED give the same
            // sequence every run. The seed is also stored for scaleEditor.
            o.scaleRequests = makeScaleStorm (count, (unsigned) seed);
            o.scaleBurst = burst;
            o.scaleSeed = (unsigned) seed;
        }
        else return "unknown option " + a;
    }

    // Cross-option rules can only be checked once every argument has been seen, because options
    // may come in any order.
    if (o.command == "render" && o.out.empty())
        return "render needs --out FILE";
    if (o.command == "chunk-save" && o.stateOut.empty())
        return "chunk-save needs --state-out FILE";
    if (o.holdMessageThread && o.stateIn.empty())
        return "--hold-message-thread needs --state-in FILE";
    // These options act only inside the held restore, so without --hold-message-thread they would
    // have no effect and are refused.
    if ((! o.changesDuringWait.empty() || ! o.stateDuringWait.empty() || o.awaitLatencyReport) && ! o.holdMessageThread)
        return "--set-during-wait, --string2param-during-wait, --state-during-wait and --await-latency-report need --hold-message-thread";
    if (o.command == "chunk-load" && o.stateIn.empty())
        return "chunk-load needs --state-in FILE";
    if (o.dragInterrupt == DragInterrupt::state && (! o.editDrag || o.stateMid.empty()))
        return "--drag-interrupt state needs --edit-drag and --state-mid FILE";
    if (o.clickChunkMs >= 0 && (o.clicks.empty() || o.stateMid.empty()))
        return "--click-chunk-ms needs --edit-click and --state-mid FILE";
    if (! o.doubleClicks.empty() && o.clickFence.empty())
        return "--edit-double-click needs --click-fence FX,FY";

    // An empty string means success, which is why main tests problem.empty().
    return {};
}

// The largest block any process call will use. It is given to setup and the host settings, and
// used to size renderWith's buffers, so no call exceeds what the plug-in was told. For the pattern
// 128,1024,256 it is 1024.
int maxBlockSize (const Options& o)
{
    return o.blockPattern.empty() ? o.block : *std::max_element (o.blockPattern.begin(), o.blockPattern.end());
}

void sleepMs (int ms)
{
    // Zero or less skips the call, so the unset defaults of --settle-ms and --wait-ms cost
    // nothing.
    if (ms > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (ms));
}

// The processor time the whole process has used so far, every thread's together.
double processCpuMs()
{
    // CLOCK_PROCESS_CPUTIME_ID counts every thread of the process, including threads the plug-in
    // starts. For example, 2 s plus 500000 ns gives 2000.5 ms.
    timespec now {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

// Runs the call here, or with a stack of stackKib KiB on a thread of its own (as in hosts that load
// plug-ins on small-stack worker threads) and waits for it. Prints the milliseconds it took under
// timeKey ("load.ms") and the processor time the process spent meanwhile, on whichever thread, under
// the matching ".cpu_ms" key: a busy machine stretches the one, hardly the other.
bool runWithStack (int stackKib, const std::string& timeKey, std::function<void()> call)
{
    // Both clocks start before the thread is created, so the thread's creation and join are
    // counted in the printed times too.
    const auto start = std::chrono::steady_clock::now();
    const auto cpuStart = processCpuMs();
    // Without a stack size, the call runs on the calling thread, which is the main thread when
    // reached from runSession.
    if (stackKib <= 0)
    {
        call();
    }
    else
    {
        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        // The size in bytes, for example 256 KiB gives 262144. The parser's lower bound of 64 KiB
        // keeps the request above the minimum most systems accept.
        pthread_attr_setstacksize (&attributes, (size_t) stackKib * 1024);
        pthread_t thread;
        // A lambda with no captures converts to the plain function pointer pthread_create needs.
        // The std::function itself travels through the void* argument.
        const auto body = [] (void* argument) -> void* {
            (*static_cast<std::function<void()>*> (argument))();
            return nullptr;
        };
        // call lives in this frame and is passed by address. That is valid only because
        // pthread_join below waits for the thread before this function returns.
        const bool started = pthread_create (&thread, &attributes, body, &call) == 0;
        pthread_attr_destroy (&attributes);
        if (! started)
        {
            fail (EXIT_RUNTIME, "cannot start a thread with a " + std::to_string (stackKib) + " KiB stack");
            return false;
        }
        // Blocks until the call has finished on its own thread, so the caller sees its results
        // (for example the effect pointer) as if the call had run here.
        pthread_join (thread, nullptr);
    }
    kvDouble (timeKey, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    // "load.ms" -> "load.cpu_ms"
    kvDouble (timeKey.substr (0, timeKey.size() - 3) + ".cpu_ms", processCpuMs() - cpuStart);
    return true;
}

// Returns nullptr both when the entry gave no effect and when the stack thread could not start. In
// the second case fail has already printed an error.
AEffect* createEffect (const Vst2Library& library, int stackKib)
{
    AEffect* effect = nullptr;
    if (! runWithStack (stackKib, "load.ms", [&] { effect = library.createEffect(); }))
        return nullptr;
    return effect;
}

bool readFile (const std::string& path, std::string& bytes)
{
    // The whole file is read in binary mode, so a state chunk's bytes arrive unchanged. A file
    // that cannot be opened returns false; an empty file gives an empty string and true.
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return false;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    bytes.assign ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile (const std::string& path, const void* data, size_t size)
{
    // Truncates any existing file. It returns false if the file cannot be opened or the write
    // fails, and the stream is closed when it goes out of scope.
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    return out && out.write (static_cast<const char*> (data), (std::streamsize) size);
}

// FNV-1a, so tests can compare chunks without reading the files.
std::string hashBytes (const void* data, size_t size)
{
    // Each byte is XORed into the hash and the result multiplied by the prime, 64 bits wide. Equal
    // chunks give equal hashes, and for zero bytes the result is the starting value.
    unsigned long long h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i)
    {
        h ^= static_cast<const unsigned char*> (data)[i];
        h *= 1099511628211ull;
    }
    char buffer[24];
    // Always 16 lower-case hex digits with leading zeros, so the hashes compare as plain strings.
    std::snprintf (buffer, sizeof (buffer), "%016llx", h);
    return buffer;
}

const char* categoryName (VstIntPtr category)
{
    // Twelve names for categories 0 to 11. A negative value, or 12 and above, prints "invalid"
    // instead of reading past the array.
    static const char* const names[] { "unknown", "effect", "synth", "analysis", "mastering", "spacializer",
                                       "roomfx", "surroundfx", "restoration", "offline", "shell", "generator" };
    return category >= 0 && category < (VstIntPtr) std::size (names) ? names[category] : "invalid";
}

//==============================================================================
void printPins (const Vst2Effect& fx, bool input)
{
    // The pin count is read from the AEffect at call time, so a count that
    // effSetSpeakerArrangement changed is reflected.
    const int count = input ? fx.raw()->numInputs : fx.raw()->numOutputs;
    const std::string prefix = input ? "input." : "output.";

    for (int i = 0; i < count; ++i)
    {
        VstPinProperties pin {};
        const auto result = fx.dispatch (input ? effGetInputProperties : effGetOutputProperties, i, 0, &pin);
        // The last byte of each label field is forced to zero, so a plug-in that fills a field
        // without a terminator cannot make kv read past it.
        pin.label[kVstMaxLabelLen - 1] = 0;
        pin.shortLabel[kVstMaxShortLabelLen - 1] = 0;
        const auto p = prefix + std::to_string (i);
        kv (p + ".result", result);
        kv (p + ".label", pin.label);
        kv (p + ".short_label", pin.shortLabel);
        kvHex (p + ".flags", pin.flags);
        kv (p + ".arrangement", pin.arrangementType);
    }
}

void printParameter (const Vst2Effect& fx, int i)
{
    // Each parameter's name, label and display text come from separate effGet... calls, while its
    // value comes from getParameter. The display therefore shows the plug-in's own formatting of
    // that value.
    const auto p = "param." + std::to_string (i);
    kv (p + ".name", fx.getString (effGetParamName, i));
    kv (p + ".label", fx.getString (effGetParamLabel, i));
    kv (p + ".display", fx.getString (effGetParamDisplay, i));
    kvDouble (p + ".value", fx.getParameter (i));
    kv (p + ".automatable", fx.dispatch (effCanBeAutomated, i));
}

void printParameters (const Vst2Effect& fx)
{
    // The count is printed first and then drives the loop, so a reader can check that parameters 0
    // to count-1 all appear.
    kv ("param.count", fx.raw()->numParams);
    for (int i = 0; i < fx.raw()->numParams; ++i)
        printParameter (fx, i);
}

void printInfo (const Options& o, const Vst2Effect& fx)
{
    // Prints identity strings, flags, can-do answers, speakers, pins, programs and parameters, in
    // that order. The caller runs it after the restore and after any --set or --string2param, so
    // it reflects that state.
    const AEffect* e = fx.raw();

    kv ("vst_version", fx.dispatch (effGetVstVersion));
    kv ("effect_name", fx.getString (effGetEffectName));
    kv ("product", fx.getString (effGetProductString));
    kv ("vendor", fx.getString (effGetVendorString));
    kv ("vendor_version", fx.dispatch (effGetVendorVersion));
    const auto category = fx.dispatch (effGetPlugCategory);
    kv ("category", category);
    kv ("category_name", categoryName (category));
    kv ("tail_size", fx.dispatch (effGetTailSize));
    kv ("midi_in_channels", fx.dispatch (effGetNumMidiInputChannels));
    kv ("midi_out_channels", fx.dispatch (effGetNumMidiOutputChannels));
    kv ("current_midi_program", fx.dispatch (effGetCurrentMidiProgram));
    kv ("keys_required", fx.dispatch (effKeysRequired));
    kv ("flags.has_editor", (e->flags & effFlagsHasEditor) != 0);
    kv ("flags.can_replacing", (e->flags & effFlagsCanReplacing) != 0);
    kv ("flags.program_chunks", (e->flags & effFlagsProgramChunks) != 0);
    kv ("flags.is_synth", (e->flags & effFlagsIsSynth) != 0);
    kv ("flags.no_sound_in_stop", (e->flags & effFlagsNoSoundInStop) != 0);
    kv ("flags.can_double_replacing", (e->flags & effFlagsCanDoubleReplacing) != 0);

    // A fixed set of questions asked every time, followed by any --can-do texts in command-line
    // order. A text asked twice prints the same key twice.
    std::vector<std::string> canDos { "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent",
                                      "receiveVstTimeInfo", "bypass" };
    canDos.insert (canDos.end(), o.canDos.begin(), o.canDos.end());
    for (auto& c : canDos)
        kv ("can_do." + c, fx.dispatch (effCanDo, 0, 0, const_cast<char*> (c.c_str())));

    VstSpeakerArrangement* speakerIn = nullptr;
    VstSpeakerArrangement* speakerOut = nullptr;
    // The plug-in writes two pointers into the host's variables: the address of speakerIn goes in
    // the value argument and that of speakerOut in ptr. Both start as nullptr.
    const auto gotSpeakers = fx.dispatch (effGetSpeakerArrangement, 0, (VstIntPtr) &speakerIn, &speakerOut);
    kv ("speakers.result", gotSpeakers);
    // The arrangements are read only when the call reports success and both pointers were filled;
    // otherwise only speakers.result is printed.
    if (gotSpeakers != 0 && speakerIn != nullptr && speakerOut != nullptr)
    {
        kv ("speakers.in.type", speakerIn->type);
        kv ("speakers.in.channels", speakerIn->numChannels);
        kv ("speakers.out.type", speakerOut->type);
        kv ("speakers.out.channels", speakerOut->numChannels);
    }

    printPins (fx, true);
    printPins (fx, false);

    kv ("program", fx.dispatch (effGetProgram));
    kv ("program_name", fx.getString (effGetProgramName));
    // numPrograms comes from the AEffect, so zero programs prints none. Each name is fetched by
    // index, without changing the current program.
    for (int i = 0; i < e->numPrograms; ++i)
    {
        // Zeroed first, so a plug-in that writes nothing gives an empty name. 256 bytes leaves
        // room beyond the short names the VST2 limits allow.
        char name[256] {};
        const auto result = fx.dispatch (effGetProgramNameIndexed, i, 0, name);
        kv ("program." + std::to_string (i) + ".result", result);
        kv ("program." + std::to_string (i) + ".name", name);
    }

    printParameters (fx);
}

void printIdentity (const AEffect* e, const Vst2Effect& fx)
{
    // Readable form of the magic check. runSession prints this before it tests the magic, so even
    // a rejected effect shows what it carried.
    kv ("magic", e->magic == kEffectMagic ? "VstP" : "invalid");
    // The cast to unsigned makes a negative magic print as 8 hex digits instead of being
    // sign-extended to 16 by kvHex.
    kvHex ("magic_hex", (unsigned) e->magic);
    kv ("unique_id", fx.uniqueIdText());
    kv ("unique_id_int", e->uniqueID);
    kv ("version", e->version);
    kvHex ("version_hex", e->version);
    kv ("num_programs", e->numPrograms);
    kv ("num_params", e->numParams);
    kv ("num_inputs", e->numInputs);
    kv ("num_outputs", e->numOutputs);
    kvHex ("flags", e->flags);
    kv ("initial_delay", e->initialDelay);
}

void printLog (bool everyCall)
{
    // The log is taken as it stands at this call, so a call made later is not reported here.
    const auto log = HostCallback::get().takeLog();

    for (const auto& [opcode, count] : log.counts)
    {
        const char* name = HostCallback::opcodeName (opcode);
        // Opcodes without a known name are printed by number, for example am.opcode_77, so every
        // count still appears.
        kv (std::string ("am.") + (name != nullptr ? name : "opcode_" + std::to_string (opcode)), count);
    }

    // The counts come before the events so a reader can check the length of each list that
    // follows.
    kv ("am.automate.count", (long long) log.automations.size());
    kv ("am.begin_edit.count", (long long) log.beginEdits.size());
    kv ("am.end_edit.count", (long long) log.endEdits.size());
    kv ("am.io_changed.count", (long long) log.ioChangedDelays.size());
    for (const auto& [thread, count] : log.threadCounts)
        kv ("am.thread." + thread, count);
    for (const auto& call : log.audioThreadCalls)
        kv ("am.audio_thread.call", call);
    for (const auto& thread : log.ioChangedThreads)
        kv ("am.io_changed.thread", thread);

    for (const auto& a : log.automations)
    {
        kv ("am.automate.event", formatInCLocale ("%d,%.9g", a.index, (double) a.value));
    }
    for (auto index : log.beginEdits)
        kv ("am.begin_edit.event", index);
    for (auto index : log.endEdits)
        kv ("am.end_edit.event", index);
    for (auto delay : log.ioChangedDelays)
        kv ("am.io_changed.initial_delay", delay);
    for (const auto& [text, answer] : log.canDoQueries)
        kv ("am.can_do." + text, answer);

    // The full call trace only appears with --log-calls, because it can run to many lines.
    if (everyCall)
        for (const auto& call : log.calls)
            kv ("am.call", call);
}

//==============================================================================
struct Levels
{
    // Running totals over every sample added. A Levels that gets several channels describes them
    // as one signal.
    double peak = 0.0;
    double sumSquares = 0.0;
    long long count = 0;
    long long nonFinite = 0;
    // -1 until a sample above 1e-6 is seen, and it stays -1 for a silent signal. peakIndex does
    // the same until a sample above 0.
    long long firstNonZero = -1;
    long long peakIndex = -1;

    void add (const std::vector<float>& samples)
    {
        // Indices restart at 0 for each vector added. When several channels go into one Levels,
        // peakIndex and firstNonZero are frame positions within a channel, not across them.
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const double v = samples[i];
            // NaN and infinity are counted and left out of the peak and the sum of squares. count
            // still includes them below, so the RMS is spread over every sample.
            if (! std::isfinite (v))
            {
                ++nonFinite;
                continue;
            }
            const double a = std::abs (v);
            // Strictly greater, so the first of several equal peaks keeps its index.
            if (a > peak)
            {
                peak = a;
                peakIndex = (long long) i;
            }
            // For a combined Levels this keeps the earliest such frame over all channels added. A
            // later channel with an earlier non-zero frame replaces the value.
            if (a > 1.0e-6 && (firstNonZero < 0 || (long long) i < firstNonZero))
                firstNonZero = (long long) i;
            sumSquares += v * v;
        }
        // Used as the RMS divisor. For 48000 frames of a -6 dBFS sine it is 48000 per channel.
        count += (long long) samples.size();
    }

    // Gain to dBFS: 0.5 gives about -6.02 and 1.0 gives 0. Zero gives -infinity, which kvDouble
    // prints as -inf.
    static double toDb (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity(); }

    void print (const std::string& prefix) const
    {
        kvDouble (prefix + ".peak_dbfs", toDb (peak));
        // RMS is the square root of the mean square. With no samples, 0 is used and prints as
        // -inf.
        kvDouble (prefix + ".rms_dbfs", toDb (count > 0 ? std::sqrt (sumSquares / (double) count) : 0.0));
        kv (prefix + ".peak_index", peakIndex);
        kv (prefix + ".first_nonzero", firstNonZero);
        kv (prefix + ".nonfinite", nonFinite);
    }
};

template <typename Sample>
int renderWith (const Options& o, Vst2Effect& fx, SignalSource& mainIn, SignalSource& sideIn)
{
    // Runs the whole render in Sample precision, float or double, and converts the outputs to
    // float for the WAV. runSession has already resumed the effect and chosen the precision from
    // --double.
    AEffect* e = fx.raw();
    const int numIn = std::max (0, e->numInputs);
    const int numOut = std::max (0, e->numOutputs);
    const int maxBlock = maxBlockSize (o);
    // A single-entry pattern makes the fixed-size case and the --block-pattern case the same loop.
    const std::vector<int> pattern = o.blockPattern.empty() ? std::vector<int> { o.block } : o.blockPattern;
    // With --seconds 1 at 48000 Hz this gives 48000 frames; llround rounds a fractional length to
    // the nearest frame.
    const long long total = o.frames >= 0 ? o.frames : std::llround (o.seconds * o.rate);

    // Sized for the largest block, so any pattern entry fits without reallocating. The pointer
    // arrays below stay valid because the buffers are never resized afterwards.
    std::vector<std::vector<Sample>> inBuffers ((size_t) numIn, std::vector<Sample> ((size_t) maxBlock));
    std::vector<std::vector<Sample>> outBuffers ((size_t) numOut, std::vector<Sample> ((size_t) maxBlock));
    std::vector<Sample*> inPtrs, outPtrs;
    for (auto& b : inBuffers)
        inPtrs.push_back (b.data());
    for (auto& b : outBuffers)
        outPtrs.push_back (b.data());
    // A float buffer between the signal sources and the plug-in's buffers. SignalSource::fill
    // writes floats, which are then copied, and widened when Sample is double.
    std::vector<float> scratch ((size_t) maxBlock);

    WavData result;
    result.sampleRate = (int) std::lround (o.rate);
    std::vector<float> inputChannel0;
    // Every output channel holds the full length up front, so each block is written in place at
    // its position.
    result.channels.assign ((size_t) numOut, std::vector<float> ((size_t) total));

    // The time spent inside the process calls (on the clock, and as this thread's processor time,
    // which some kernels count only in whole ticks), and the longest call: what the effect costs a
    // host's audio thread, apart from this tool's signal making and copying.
    double processNs = 0.0, processCpuNs = 0.0, longestProcessCpuNs = 0.0;
    // This thread's CPU time in nanoseconds. It counts only the calling thread, so work the
    // plug-in hands to its own threads is not included in process_cpu_ms.
    const auto threadCpuNs = []
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec * 1.0e9 + (double) now.tv_nsec;
    };
    // Times one process call on the wall clock and in thread CPU time. It adds both to their
    // totals and keeps the longest CPU time of any single call, zero-frame calls included.
    auto process = [&] (int frames)
    {
        setInProcess (true);
        const auto start = threadCpuNs();
        const auto clockStart = std::chrono::steady_clock::now();
        // Chosen at compile time, so each instantiation calls exactly one process entry: the
        // double one only in renderWith<double>.
        if constexpr (std::is_same_v<Sample, double>)
            e->processDoubleReplacing (e, inPtrs.data(), outPtrs.data(), frames);
        else
            e->processReplacing (e, inPtrs.data(), outPtrs.data(), frames);
        processNs += std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - clockStart).count();
        const auto spent = threadCpuNs() - start;
        processCpuNs += spent;
        longestProcessCpuNs = std::max (longestProcessCpuNs, spent);
        setInProcess (false);
    };

    // The zero-frame calls come before the first real block and are made with the position at 0.
    HostCallback::get().samplePosition = 0;
    // --zero-calls N sends N calls with 0 frames. The buffers are not filled for them.
    for (int i = 0; i < o.zeroCalls; ++i)
        process (0);
    kv ("render.zero_calls", o.zeroCalls);

    long long position = 0;
    long long blocks = 0;

    while (position < total)
    {
        // Block sizes cycle through the pattern and the last block is cut short to what remains.
        // With 48000 frames and a 512 pattern there are 94 blocks, the last one 384 frames.
        const int n = (int) std::min<long long> (pattern[(size_t) (blocks % (long long) pattern.size())], total - position);

        // Channels 0-1 main, 2-3 side-chain; a mono main input leaves channel 1 silent, as a host does.
        for (int c = 0; c < numIn; ++c)
        {
            // The whole scratch buffer is cleared, so channels that no source feeds, such as
            // channel 1 in mono or channels from 4 up, stay silent.
            std::fill (scratch.begin(), scratch.end(), 0.0f);
            // The side chain's two channels are fetched as source channels 0 and 1, which is why c
            // - 2 is used for them.
            if (c == 0 || (c == 1 && o.channelsIn == 2))
                mainIn.fill (c, scratch.data(), position, n);
            else if (c == 2 || c == 3)
                sideIn.fill (c - 2, scratch.data(), position, n);
            // Only n frames are copied. The rest of the plug-in's buffer keeps data from an
            // earlier, longer block, beyond the frame count passed in this call.
            std::copy (scratch.begin(), scratch.begin() + n, inBuffers[(size_t) c].begin());
            // Channel 0's input is kept only for --peak-hz, where it is analysed after the loop.
            if (c == 0 && o.peakHz)
                inputChannel0.insert (inputChannel0.end(), scratch.begin(), scratch.begin() + n);
        }
        // Outputs are cleared before each call, so a plug-in that writes nothing leaves silence
        // instead of the previous block's samples.
        for (auto& b : outBuffers)
            std::fill (b.begin(), b.end(), (Sample) 0);

        HostCallback::get().samplePosition = position;
        process (n);

        // Only the n frames processed are copied, at this block's position. In the double case
        // each sample is narrowed to float.
        for (int c = 0; c < numOut; ++c)
            for (int i = 0; i < n; ++i)
                result.channels[(size_t) c][(size_t) (position + i)] = (float) outBuffers[(size_t) c][(size_t) i];

        position += n;
        ++blocks;
    }

    kv ("render.frames", total);
    kv ("render.blocks", blocks);
    kv ("render.channels", numOut);
    kvDouble ("render.process_ms", processNs / 1.0e6);
    kvDouble ("render.process_cpu_ms", processCpuNs / 1.0e6);
    kvDouble ("render.longest_process_cpu_ms", longestProcessCpuNs / 1.0e6);

    // Levels for each channel are printed as out.chN, and all channels together as plain "out".
    Levels all;
    for (int c = 0; c < numOut; ++c)
    {
        Levels ch;
        ch.add (result.channels[(size_t) c]);
        ch.print ("out.ch" + std::to_string (c));
        all.add (result.channels[(size_t) c]);
    }
    all.print ("out");

    if (o.peakHz)
    {
        kvDouble ("in.peak_hz", peakFrequency (inputChannel0, o.rate));
        for (int c = 0; c < numOut; ++c)
            kvDouble ("out.ch" + std::to_string (c) + ".peak_hz", peakFrequency (result.channels[(size_t) c], o.rate));
    }

    std::string error;
    // The WAV is written after all levels are printed, so a failed write still leaves the
    // measurements on stdout before the error.
    if (! writeFloatWavFile (o.out, result, error))
        return fail (EXIT_RUNTIME, error);
    kv ("out.file", o.out);

    return EXIT_OK;
}

bool setSpeakers (const Options& o, Vst2Effect& fx)
{
    // With neither --speaker-in nor --speaker-out the call is skipped entirely, and the result
    // counts as success.
    if (o.speakerIn.empty() && o.speakerOut.empty())
        return true;

    // Fills the caller's arrangement and returns its address, or nullptr for a side not asked for,
    // which is passed to the plug-in as nullptr.
    auto make = [] (const std::string& name, VstSpeakerArrangement& arr) -> VstSpeakerArrangement*
    {
        if (name.empty())
            return nullptr;
        arr = VstSpeakerArrangement {};
        // Anything other than mono or stereo is "empty", the only other word parseOptions accepts,
        // and gives no channels.
        arr.type = name == "mono" ? kSpeakerArrMono : name == "stereo" ? kSpeakerArrStereo : kSpeakerArrEmpty;
        arr.numChannels = name == "mono" ? 1 : name == "stereo" ? 2 : 0;
        for (int i = 0; i < arr.numChannels; ++i)
            arr.speakers[i].type = arr.numChannels == 1 ? kSpeakerM : (i == 0 ? kSpeakerL : kSpeakerR);
        return &arr;
    };

    VstSpeakerArrangement in {}, out {};
    auto* inPtr = make (o.speakerIn, in);
    auto* outPtr = make (o.speakerOut, out);
    // The input arrangement travels in the value argument as an integer and the output one in ptr.
    const auto result = fx.dispatch (effSetSpeakerArrangement, 0, (VstIntPtr) inPtr, outPtr);
    kv ("speakers.set_result", result);
    kv ("num_inputs.after_speakers", fx.raw()->numInputs);
    kv ("num_outputs.after_speakers", fx.raw()->numOutputs);
    // runSession ignores this result. set_result and the pin counts after the call are printed
    // either way.
    return result != 0;
}

int saveChunk (const Options& o, Vst2Effect& fx)
{
    void* data = nullptr;
    // Index 1 asks for the current program's chunk, and 0 for the whole bank's chunk. The plug-in
    // returns the size and points data at memory it keeps.
    const auto size = fx.dispatch (effGetChunk, o.presetChunk ? 1 : 0, 0, &data);
    kv ("state_out.bytes", size);

    // A size of zero or less, or a null pointer, is an error: there would be nothing to hash or
    // write.
    if (size <= 0 || data == nullptr)
        return fail (EXIT_RUNTIME, "plug-in returned no state chunk");

    // The hash comes from the plug-in's memory before the write, so it is printed even when the
    // file cannot be written.
    kv ("state_out.hash", hashBytes (data, (size_t) size));
    if (! writeFile (o.stateOut, data, (size_t) size))
        return fail (EXIT_RUNTIME, "cannot write state file: " + o.stateOut);
    kv ("state_out.file", o.stateOut);
    return EXIT_OK;
}

void printXConnectAttempts (const std::string& key)
{
    // Prints how many attempts were recorded, then each address. Called once after load and once
    // at the end.
    const auto attempts = getXConnectAttempts();
    kv (key, (long long) attempts.size());
    for (const auto& address : attempts)
        kv ("x.connect_attempt", address);
}

void printEditorOpen (const EditorOpenOutcome& outcome)
{
    kv ("editor.rect_result", outcome.rectResult);
    kv ("editor.width", outcome.width);
    kv ("editor.height", outcome.height);
    kv ("editor.host_window", outcome.hostWindow);
    kv ("editor.open_result", outcome.openResult);
    kv ("editor.close_result", outcome.closeResult);
    kv ("editor.x_errors", outcome.xErrors);
}

//==============================================================================
int runSession (const Options& o)
{
    // The order of steps in runSession matters. Signals and state files are read before the
    // library loads, so bad input fails without touching the plug-in. Parameters are set after any
    // restore, the render follows the settle wait, and the chunk is saved after suspend.
    SignalSource mainIn, sideIn;
    std::string error;
    std::string stateBytes;

    if (o.command == "render")
    {
        // A malformed signal is a usage error; a WAV that cannot be read is a runtime one.
        for (auto [source, spec] : { std::make_pair (&mainIn, &o.in), std::make_pair (&sideIn, &o.sidechain) })
            if (! source->parse (*spec, o.rate, error))
                return fail (spec->rfind ("wav:", 0) == 0 && spec->size() > 4 ? EXIT_RUNTIME : EXIT_USAGE, error);
        // Printed only for render, the only command that uses the signal sources.
        kv ("in.main", mainIn.getSpec());
        kv ("in.sidechain", sideIn.getSpec());
        kv ("in.channels", o.channelsIn);
    }

    // The state file is read before loading, so a missing file ends the run with exit code 5
    // before any plug-in code runs.
    if (! o.stateIn.empty() && ! readFile (o.stateIn, stateBytes))
        return fail (EXIT_RUNTIME, "cannot read state file: " + o.stateIn);
    std::string midBytes;
    // The mid-run state is only needed for a drag interrupt or a timed chunk after clicks; other
    // commands leave it unread.
    if ((o.editDrag || o.clickChunkMs >= 0) && ! o.stateMid.empty() && ! readFile (o.stateMid, midBytes))
        return fail (EXIT_RUNTIME, "cannot read state file: " + o.stateMid);

    Vst2Library library;
    if (! library.load (o.plugin, o.entry, error))
        return fail (EXIT_LOAD, error);
    kv ("load", "ok");

    // On the stack thread when --load-stack is given. The load times go out as load.ms and
    // load.cpu_ms.
    AEffect* effect = createEffect (library, o.loadStackKib);
    // With no effect there is nothing to close. The calls the entry made are still printed, and
    // --keep-library decides between release and the library's own clean-up.
    if (effect == nullptr)
    {
        kv ("effect", "none");
        printLog (o.logCalls);
        kv ("result", "no-effect");
        if (o.keepLibrary)
            library.release();
        return EXIT_NO_EFFECT;
    }
    kv ("effect", "ok");

    Vst2Effect fx (effect);
    printIdentity (effect, fx);
    // Identity has been printed first, so the output still shows what the entry returned.
    if (effect->magic != kEffectMagic)
        return fail (EXIT_BAD_MAGIC, "effect has a bad magic number");

    // The X connection count after effOpen shows whether the plug-in reached for a display just by
    // loading and opening.
    fx.open();
    kv ("initial_delay.after_open", effect->initialDelay);
    printXConnectAttempts ("x.connect_attempts.after_load");
    // The maximum block size comes from maxBlockSize, so a block pattern's largest entry is what
    // the plug-in hears.
    fx.setup (o.rate, maxBlockSize (o), o.doublePrecision);
    setSpeakers (o, fx);

    // An index beyond numParams is reported as refused and skipped. Unlike --set, it does not turn
    // the run into a usage failure.
    for (const auto& [index, value] : o.earlySets)
    {
        if (index >= effect->numParams)
        {
            kv ("set_early.refused", index);
            continue;
        }
        fx.setParameter (index, value);
        kvDouble ("set_early." + std::to_string (index), fx.getParameter (index));
    }

    // 0.2 is passed to openEditorOnce for this one-shot open.
    if (o.editOpen)
        printEditorOpen (openEditorOnce (fx, o.hostWindow, 0.2));

    if (o.editDrag)
    {
        // The factory lets the close-other interrupt create a second instance from the same
        // library.
        const auto drag = dragInEditor (fx, o.dragX, o.dragY, o.dragInterrupt, midBytes, o.presetChunk,
                                        [&library] { return library.createEffect(); });
        kv ("editor.drag.pressed", drag.pressed);
        kv ("editor.drag.open_result", drag.openResult);
        kv ("editor.drag.begin_edits_held", drag.beginEditsHeld);
        kv ("editor.drag.parameter", drag.parameter);
        kvDouble ("editor.drag.value_before", drag.valueBefore);
        kvDouble ("editor.drag.value_at_interrupt", drag.valueAtInterrupt);
        kvDouble ("editor.drag.value_at_end", drag.valueAtEnd);
        kv ("editor.drag.reopen_result", drag.reopenResult);
        kv ("editor.drag.end_edits_at_interrupt", drag.endEditsAtInterrupt);
        kv ("editor.drag.second_begin_edits", drag.secondBeginEdits);
        kvDouble ("editor.drag.second_value_before", drag.secondValueBefore);
        kvDouble ("editor.drag.second_value_after", drag.secondValueAfter);
        kv ("editor.drag.x_errors", drag.xErrors);
    }

    // scaleEditor returns ready key/value pairs, printed in the order it gives them.
    if (! o.scaleRequests.empty())
        for (const auto& [key, value] : scaleEditor (fx, o.scaleRequests, o.scaleBurst, o.scaleSeed, o.scaleSnapshot))
            kv (key, value);

    if (! o.editScript.empty())
    {
        const auto script = runEditorScript (fx, o.editScript);
        kv ("editor.script.ran", script.ran);
        kv ("editor.script.open_result", script.openResult);
        kv ("editor.script.x_errors", script.xErrors);
    }

    if (! o.doubleClicks.empty())
    {
        // The fence point is narrowed to float here; parseOptions guarantees clickFence holds two
        // values whenever double clicks were given.
        const auto doubles = doubleClickInEditor (fx, o.doubleClicks, { (float) o.clickFence[0], (float) o.clickFence[1] });
        kv ("editor.double_click.pressed", doubles.pressed);
        kv ("editor.double_click.open_result", doubles.openResult);
        kv ("editor.double_click.fence_parameter", doubles.fenceParameter);
        // The fenced flag and the call list are printed in pairs, one pair per double click, in
        // click order.
        for (size_t i = 0; i < doubles.calls.size(); ++i)
        {
            kv ("editor.double_click.fenced", doubles.fenced[i] ? 1 : 0);
            kv ("editor.double_click.calls", doubles.calls[i]);
        }
        kv ("editor.double_click.x_errors", doubles.xErrors);
    }

    if (! o.clicks.empty())
    {
        // The clicks wait on the gate file when --gate is given. A chunk timed by --click-chunk-ms
        // uses the mid-run state.
        const auto clicks = clickInEditor (fx, o.clicks, o.gate, o.clickChunkMs, midBytes, o.presetChunk);
        kv ("editor.clicks.pressed", clicks.pressed);
        kv ("editor.clicks.open_result", clicks.openResult);
        kv ("editor.clicks.count", clicks.clicks);
        kv ("editor.clicks.gate_timeouts", clicks.gateTimeouts);
        if (o.clickChunkMs >= 0)
        {
            kvDouble ("editor.clicks.set_chunk_ms", clicks.setChunkMs);
            kv ("editor.clicks.set_chunk_result", clicks.setChunkResult);
        }
        kv ("editor.clicks.x_errors", clicks.xErrors);
    }

    // Stays true unless --state-during-wait was given and the file could not be written. The
    // failure is reported later, after the restore's output.
    bool stateDuringWaitWritten = true;

    // The plug-in reports its latency once resumed, from its own message thread, which the host's
    // answer then holds.
    std::unique_ptr<HeldMessageThread> held;
    // Set up before resume, so the plug-in's first latency report after resuming is caught and
    // held. Resuming here means render's later resume comes on an effect that is already resumed.
    if (o.holdMessageThread)
    {
        held = std::make_unique<HeldMessageThread>();
        fx.resume();
        kv ("hold.held", held->waitUntilHeld (30000) ? 1 : 0);
    }

    if (! o.stateIn.empty())
    {
        std::unique_ptr<RestoreWaitChanges> duringWait;
        // Only made when something has to happen during the wait. It is given the same bytes and
        // chunk kind as the restore.
        if (! o.changesDuringWait.empty() || ! o.stateDuringWait.empty())
            duringWait = std::make_unique<RestoreWaitChanges> (fx, stateBytes, o.presetChunk, o.changesDuringWait);
        VstIntPtr result = 0;
        // The restore runs on the stack thread when --load-stack is given, and is timed as
        // state_in.ms. An empty file is passed as a null pointer with size 0.
        runWithStack (o.loadStackKib, "state_in.ms", [&] {
            result = fx.dispatch (effSetChunk, o.presetChunk ? 1 : 0, (VstIntPtr) stateBytes.size(),
                                  stateBytes.empty() ? nullptr : stateBytes.data());
        });
        if (duringWait != nullptr)
        {
            const auto outcome = duringWait->finish();
            kv ("during_wait.pending_seen", outcome.pendingSeen ? 1 : 0);
            kv ("during_wait.polls", outcome.polls);
            for (const auto& [index, value] : outcome.valuesAfter)
                kvDouble ("during_wait.set." + std::to_string (index), value);
            kv ("during_wait.inside", outcome.insideWait ? 1 : 0);
            // True when no file was asked for, and otherwise the result of writing what the helper
            // saved during the wait.
            stateDuringWaitWritten = o.stateDuringWait.empty()
                                     || writeFile (o.stateDuringWait, outcome.savedMeanwhile.data(), outcome.savedMeanwhile.size());
        }
        kv ("state_in.bytes", (long long) stateBytes.size());
        kv ("state_in.hash", hashBytes (stateBytes.data(), stateBytes.size()));
        kv ("state_in.result", result);
        // Read at once, as a host does when the call returns.
        for (int i = 0; i < effect->numParams; ++i)
        {
            kvDouble ("state_in.param." + std::to_string (i) + ".value", fx.getParameter (i));
            kv ("state_in.param." + std::to_string (i) + ".display", fx.getString (effGetParamDisplay, i));
        }
    }

    // The "program" command always prints before and after, even with neither --program nor
    // --rename.
    if (o.program >= 0 || o.rename || o.command == "program")
    {
        kv ("program.before", fx.dispatch (effGetProgram));
        kv ("program.name.before", fx.getString (effGetProgramName));
        if (o.program >= 0)
        {
            kv ("program.set_result", fx.dispatch (effSetProgram, 0, o.program));
            kv ("program.after", fx.dispatch (effGetProgram));
        }
        if (o.rename)
        {
            kv ("program.rename_result", fx.dispatch (effSetProgramName, 0, 0, const_cast<char*> (o.renameText.c_str())));
            kv ("program.name.after", fx.getString (effGetProgramName));
        }
        for (int i = 0; i < effect->numPrograms; ++i)
        {
            char name[256] {};
            fx.dispatch (effGetProgramNameIndexed, i, 0, name);
            kv ("program." + std::to_string (i) + ".name", name);
        }
    }

    // From here on, a failure sets code and stops the remaining changes and measurements. The
    // suspend, close and unload below still run, so the effect is always shut down in order.
    int code = EXIT_OK;
    if (! stateDuringWaitWritten)
        code = fail (EXIT_RUNTIME, "cannot write state file: " + o.stateDuringWait);

    // Out-of-range indices are refused rather than passed on: the effect is still closed properly.
    for (const auto& [index, value] : o.sets)
        if (index >= effect->numParams)
            code = fail (EXIT_USAGE, "parameter index out of range: " + std::to_string (index));
    for (const auto& [index, text] : o.string2params)
        if (index >= effect->numParams)
            code = fail (EXIT_USAGE, "parameter index out of range: " + std::to_string (index));

    // Every index is checked first, so one bad index means no --set or --string2param is applied,
    // not just the bad one.
    for (const auto& [index, value] : o.sets)
    {
        if (code != EXIT_OK)
            break;
        fx.setParameter (index, value);
        kvDouble ("set." + std::to_string (index), fx.getParameter (index));
    }

    for (const auto& [index, text] : o.string2params)
    {
        if (code != EXIT_OK)
            break;
        const auto p = "string2param." + std::to_string (index);
        kv (p + ".result", fx.dispatch (effString2Parameter, index, 0, const_cast<char*> (text.c_str())));
        kvDouble (p + ".value", fx.getParameter (index));
        kv (p + ".display", fx.getString (effGetParamDisplay, index));
    }

    // The held latency report is let go only after the restore, the reads and the sets. This
    // matches the order the --hold-message-thread help describes.
    if (held != nullptr)
    {
        held->letGo();
        if (o.awaitLatencyReport)
            kv ("hold.reported_again", held->waitForNextReport (60000) ? 1 : 0);
    }

    // The settle wait, info, render and the --wait-ms wait are all skipped once code records a
    // failure.
    if (code == EXIT_OK)
        sleepMs (o.settleMs);

    if (code == EXIT_OK && o.command == "info")
        printInfo (o, fx);

    // The input signals were parsed at the start of runSession; the initial delay is read again
    // after resume because plug-ins can change it there.
    if (code == EXIT_OK && o.command == "render")
    {
        fx.resume();
        kv ("initial_delay.after_resume", effect->initialDelay);
        if (o.bypass)
            kv ("bypass.result", fx.dispatch (effSetBypass, 0, 1));
        // --double selects the double-precision render. Its return value becomes the run's code,
        // so a failed WAV write ends with 5.
        code = o.doublePrecision ? renderWith<double> (o, fx, mainIn, sideIn) : renderWith<float> (o, fx, mainIn, sideIn);
    }

    if (code == EXIT_OK)
        sleepMs (o.waitMs);
    // Suspended even after a failure, so every run goes through suspend before close.
    fx.suspend();

    // The chunk is saved after suspend and before close, so --state-out reflects every change made
    // in this run.
    if (code == EXIT_OK && ! o.stateOut.empty())
        code = saveChunk (o, fx);

    if (code == EXIT_OK && (o.params || o.command == "param" || o.command == "chunk-load"))
        printParameters (fx);

    kv ("initial_delay.end", effect->initialDelay);
    // effClose waits for the caller: the gate file must appear, with a two-minute limit, and the
    // result is printed as opened or timed out.
    if (! o.gate.empty())
        kv ("gate.before_close", waitForGate (o.gate, fx, nullptr) ? "opened" : "timed out");
    // Only effClose is timed here; the log, the unload and the X count come after.
    const auto closeStart = std::chrono::steady_clock::now();
    fx.close();
    kvDouble ("close.ms", std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - closeStart).count());
    printLog (o.logCalls);

    // release leaves the plug-in's code mapped, while unload lets the library go.
    if (o.keepLibrary)
        library.release();
    else
        library.unload();
    printXConnectAttempts ("x.connect_attempts");

    kv ("result", code == EXIT_OK ? "ok" : "failed");
    return code;
}

// Each cycle loads the library, opens M instances, runs a sine through each, closes them all and
// unloads again. Only the final cycle's log is printed.
int runSoak (const Options& o)
{
    SignalSource sine;
    std::string error;
    // The result is not checked: "sine:440" is a fixed, valid spec.
    sine.parse ("sine:440", o.rate, error);

    Vst2Library library;
    std::vector<float> scratch ((size_t) o.block);

    for (int iteration = 0; iteration < o.times; ++iteration)
    {
        // The library is loaded again in every cycle, so any load-time state in the plug-in is
        // built and torn down o.times times.
        if (! library.load (o.plugin, o.entry, error))
            return fail (EXIT_LOAD, error);

        std::vector<Vst2Effect> effects;
        // All instances exist at the same time before any of them processes, which is what
        // --instances tests.
        for (int k = 0; k < o.instances; ++k)
        {
            AEffect* e = createEffect (library, o.loadStackKib);
            if (e == nullptr)
                return fail (EXIT_NO_EFFECT, "entry returned no effect in cycle " + std::to_string (iteration));
            if (e->magic != kEffectMagic)
                return fail (EXIT_BAD_MAGIC, "effect has a bad magic number");
            effects.emplace_back (e);
            effects.back().open();
            effects.back().setup (o.rate, o.block, false);
            effects.back().resume();
        }

        for (auto& fx : effects)
        {
            AEffect* e = fx.raw();
            std::vector<std::vector<float>> ins ((size_t) std::max (0, e->numInputs), std::vector<float> ((size_t) o.block));
            std::vector<std::vector<float>> outs ((size_t) std::max (0, e->numOutputs), std::vector<float> ((size_t) o.block));
            std::vector<float*> inPtrs, outPtrs;
            for (auto& b : ins)
                inPtrs.push_back (b.data());
            for (auto& b : outs)
                outPtrs.push_back (b.data());

            // Each block starts where the previous one ended (b * block), so the sine continues
            // across blocks. Every input channel is filled by channel index.
            for (int b = 0; b < o.blocks; ++b)
            {
                for (size_t c = 0; c < ins.size(); ++c)
                    sine.fill ((int) c, ins[c].data(), (long long) b * o.block, o.block);
                setInProcess (true);
                e->processReplacing (e, inPtrs.data(), outPtrs.data(), o.block);
                setInProcess (false);
            }
        }

        // Closed without a suspend first, unlike runSession and runOpenClose, and before the
        // library goes away.
        for (auto& fx : effects)
            fx.close();

        if (o.keepLibrary)
            library.release();
        else
            library.unload();

        // Printed after each cycle, so a crash shows how many cycles completed.
        kv ("soak.cycle", iteration + 1);
    }

    printLog (o.logCalls);
    kv ("soak.completed", o.times);
    kv ("result", "ok");
    return EXIT_OK;
}
// Passes a unit impulse through blocks of the prepared size and prints where it arrives in the
// output, counted from the impulse, and the latency the plug-in reports. A lead-in of 0.1 s of
// silence lets an output fade after a restore finish first.
// One block's worth of input and output channels for an effect, processed as the audio thread.
struct BlockBuffers
{
    // Inputs start as silence and outputs have the block size. The pointer arrays are built only
    // after both vectors exist, so they point at the buffers' final storage.
    BlockBuffers (AEffect* effect, int blockSize)
        : e (effect), block (blockSize),
          ins ((size_t) std::max (0, effect->numInputs), std::vector<float> ((size_t) blockSize, 0.0f)),
          outs ((size_t) std::max (0, effect->numOutputs), std::vector<float> ((size_t) blockSize))
    {
        for (auto& b : ins)
            inPtrs.push_back (b.data());
        for (auto& b : outs)
            outPtrs.push_back (b.data());
    }

    // Always processes a full block of the size given at construction, on the calling thread,
    // bracketed by setInProcess.
    void process()
    {
        setInProcess (true);
        e->processReplacing (e, inPtrs.data(), outPtrs.data(), block);
        setInProcess (false);
    }

    // inPtrs and outPtrs point into this object's own ins and outs. A copy would keep pointing at
    // the original's buffers, so BlockBuffers is used only where it is built.
    AEffect* e;
    int block;
    std::vector<std::vector<float>> ins, outs;
    std::vector<float*> inPtrs, outPtrs;
};

void passImpulse (AEffect* e, int block, double rate, const std::string& prefix)
{
    // The lead-in is a little over 0.1 s, rounded up to a whole number of blocks so the impulse
    // falls on a block's first frame. At 48000 Hz with 512-frame blocks: 4800 / 512 = 9, plus 1 is
    // 10 blocks, so 5120 frames.
    const long long leadIn = ((long long) (rate * 0.1) / block + 1) * block;
    // The lead-in plus four blocks plus another 0.1 s gives room for a delayed impulse. With the
    // numbers above, 5120 + 2048 + 4800 = 11968, processed as 24 blocks of 512.
    const long long frames = leadIn + (long long) block * 4 + (long long) (rate * 0.1);
    BlockBuffers buffers (e, block);
    auto& ins = buffers.ins;
    auto& outs = buffers.outs;

    long long arrival = -1;
    double peak = 0.0;
    // The impulse's arrival is the output's largest sample.
    for (long long position = 0; position < frames; position += block)
    {
        for (size_t c = 0; c < ins.size(); ++c)
        {
            std::fill (ins[c].begin(), ins[c].end(), 0.0f);
            // The impulse goes only into the first two inputs, so a side chain on channels 2 and
            // up stays silent.
            if (position == leadIn && c < 2)
                ins[c][0] = 1.0f;
        }
        buffers.process();
        // Only output 0 is searched. With no outputs the loop does nothing, and impulse_at stays
        // -1 with a peak of 0.
        for (int i = 0; i < block && ! outs.empty(); ++i)
        {
            const double v = std::abs (outs[0][(size_t) i]);
            if (v > peak)
            {
                peak = v;
                // Counted from the impulse: a peak 64 frames into the block at 5120 gives 64. An
                // output peak before the impulse gives a negative number.
                arrival = position + i - leadIn;
            }
        }
    }
    kv (prefix + ".initial_delay", e->initialDelay);
    kv (prefix + ".impulse_at", arrival);
    kvDouble (prefix + ".peak", peak);
}

// Opens one effect, optionally restores a state, then suspends, sets up and resumes it for each
// --prepare and measures an impulse after each. With --state-mid it then restores that state while
// blocks run and measures again.
int runReprepare (const Options& o)
{
    std::string error, stateBytes;
    if (! o.stateMid.empty() && ! readFile (o.stateMid, stateBytes))
        return fail (EXIT_RUNTIME, "cannot read state file: " + o.stateMid);

    Vst2Library library;
    if (! library.load (o.plugin, o.entry, error))
        return fail (EXIT_LOAD, error);
    AEffect* e = library.createEffect();
    if (e == nullptr)
        return fail (EXIT_NO_EFFECT, "entry returned no effect");
    Vst2Effect fx (e);
    fx.open();

    // A project restore before the host prepares.
    if (! o.stateIn.empty())
    {
        std::string restored;
        if (! readFile (o.stateIn, restored))
            return fail (EXIT_RUNTIME, "cannot read state file: " + o.stateIn);
        // Chunk index 0 (bank) is always used here, whatever --preset-chunk says.
        kv ("state_in.result", fx.dispatch (effSetChunk, 0, (VstIntPtr) restored.size(), restored.data()));
        sleepMs (o.settleMs);
    }

    int index = 0;
    // Each prepare goes through suspend, setup and resume, with an impulse measured under the new
    // rate and block, printed as prepare.0, prepare.1 and so on.
    for (const auto& [rate, block] : o.prepares)
    {
        fx.suspend();
        fx.setup (rate, block, false);
        // The host's answers to the plug-in follow the new rate and block size, so they match what
        // setup just told it.
        HostCallback::get().settings.sampleRate = rate;
        HostCallback::get().settings.blockSize = block;
        fx.resume();
        passImpulse (e, block, rate, "prepare." + std::to_string (index++));
    }

    if (! o.stateMid.empty() && ! o.prepares.empty())
    {
        // The real-time restore uses the last prepared rate and block, since that is how the
        // effect is set up now.
        const auto [rate, block] = o.prepares.back();
        const auto delayBefore = e->initialDelay;
        // The latency and the count of IO-changed reports are recorded before the restore, so the
        // loop below can tell when both have changed.
        const auto ioChangesBefore = HostCallback::get().peekLog().ioChangedDelays.size();
        kv ("state_mid.result", fx.dispatch (effSetChunk, 0, (VstIntPtr) stateBytes.size(), stateBytes.data()));

        // Blocks keep coming in real time while the plug-in applies the state on its own thread.
        BlockBuffers silence (e, block);
        // One block's duration, so blocks are paced as an audio thread would deliver them. 512
        // frames at 48000 Hz is 10666 µs.
        const auto blockTime = std::chrono::microseconds ((long long) (1.0e6 * block / rate));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (o.waitMs > 0 ? o.waitMs : 3000);
        // Keeps processing until the reported delay has changed and a new IO-changed report has
        // arrived, or until the deadline. The deadline is --wait-ms, or 3000 ms when that is 0.
        while (std::chrono::steady_clock::now() < deadline
               && (e->initialDelay == delayBefore || HostCallback::get().peekLog().ioChangedDelays.size() == ioChangesBefore))
        {
            silence.process();
            std::this_thread::sleep_for (blockTime);
        }
        // The output fades back in after the change: let it open before the impulse.
        for (int i = 0; i < (int) (0.2 * rate / block) + 2; ++i)
        {
            // (int)(0.2 * rate / block) + 2 blocks of silence: at 48000 Hz with 512-frame blocks,
            // 18 + 2 = 20 blocks, about 0.21 s.
            silence.process();
            std::this_thread::sleep_for (blockTime);
        }
        passImpulse (e, block, rate, "state_mid");
    }

    fx.close();
    printLog (o.logCalls);
    kv ("result", "ok");
    return EXIT_OK;
}

// When main began, so that a caller timing the whole process can tell the exit's own share.
const auto PROCESS_START = std::chrono::steady_clock::now();

// What the process holds: threads, open descriptors and resident memory.
struct ProcessUsage
{
    // A snapshot of the process from /proc: threads, open descriptors and resident memory in kB.
    long long threads = 0, descriptors = 0, residentKb = 0;

    // Counts the directory's entries, skipping names that start with '.', which leaves "." and
    // "..". A folder that cannot be opened counts 0.
    static long long countEntries (const char* folder)
    {
        long long count = 0;
        if (DIR* dir = opendir (folder))
        {
            while (const dirent* entry = readdir (dir))
                if (entry->d_name[0] != '.')
                    ++count;
            closedir (dir);
        }
        return count;
    }

    static ProcessUsage now()
    {
        ProcessUsage usage;
        usage.threads = countEntries ("/proc/self/task");
        usage.descriptors = countEntries ("/proc/self/fd") - 1; // the listing's own
        // VmRSS stays 0 if the status file cannot be read or has no such line.
        std::ifstream status ("/proc/self/status");
        // atoll skips the spaces after "VmRSS:" and stops at " kB", so a line with "  10240 kB"
        // gives 10240.
        for (std::string line; std::getline (status, line);)
            if (line.rfind ("VmRSS:", 0) == 0)
                usage.residentKb = std::atoll (line.c_str() + 6);
        return usage;
    }

    void print (const std::string& prefix) const
    {
        kv (prefix + ".threads", threads);
        kv (prefix + ".fds", descriptors);
        kv (prefix + ".rss_kb", residentKb);
    }
};

// Loads the library once and opens, runs and closes o.times instances one after another. It
// snapshots the process at the start, after about a tenth of the cycles and at the end, and prints
// close times and when it was done.
int runOpenClose (const Options& o)
{
    SignalSource sine;
    std::string error;
    sine.parse ("sine:440", o.rate, error);

    Vst2Library library;
    if (! library.load (o.plugin, o.entry, error))
        return fail (EXIT_LOAD, error);

    // A tenth of the cycles, at least 1: 20 cycles give 2 and 5 cycles give 1. With a single cycle
    // the loop never reaches it, and no baseline is printed.
    const int baselineCycle = std::max (1, o.times / 10);
    std::optional<ProcessUsage> start;
    int gateTimeouts = 0;
    std::vector<double> closeMs;
    // Room for one entry per cycle, so no reallocation happens between timed closes.
    closeMs.reserve ((size_t) std::max (0, o.times));
    for (int cycle = 0; cycle < o.times; ++cycle)
    {
        // Taken before the first instance is created, so it is the level the end wait compares
        // against.
        if (cycle == 0)
        {
            start = ProcessUsage::now();
            start->print ("open_close.start");
        }
        if (cycle == baselineCycle)
            ProcessUsage::now().print ("open_close.baseline");

        // A new instance in every cycle from the same loaded library, never more than one alive at
        // a time.
        AEffect* e = library.createEffect();
        if (e == nullptr)
            return fail (EXIT_NO_EFFECT, "entry returned no effect in cycle " + std::to_string (cycle));
        Vst2Effect fx (e);
        fx.open();
        fx.setup (o.rate, o.block, false);
        fx.resume();
        BlockBuffers buffers (e, o.block);
        for (int b = 0; b < o.blocks; ++b)
        {
            for (size_t c = 0; c < buffers.ins.size(); ++c)
                sine.fill ((int) c, buffers.ins[c].data(), (long long) b * o.block, o.block);
            buffers.process();
        }
        sleepMs (o.settleMs);
        // A gate that times out is counted and the cycle goes on to close. It never ends the run.
        if (! o.gate.empty() && ! waitForGate (o.gate, fx, nullptr))
            ++gateTimeouts;
        // Ends the process at the first cycle, after its gate, with the instance open and the
        // library loaded. Only the gate count and the result are printed.
        if (o.exitUnclosed)
        {
            kv ("gate.timeouts", gateTimeouts);
            kv ("result", "ok");
            std::exit (EXIT_OK);
        }

        // This start is the close timer, which hides the usage snapshot of the same name inside
        // the loop. Only suspend and close are timed.
        const auto start = std::chrono::steady_clock::now();
        fx.suspend();
        fx.close();
        const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        closeMs.push_back (ms);
    }

    // What the instances started and left to end on its own (a transfer's grace, the toolkit's own
    // threads) has ended once the process holds no more threads and open files than before the first.
    const auto endBound = std::chrono::steady_clock::now() + std::chrono::milliseconds (o.waitMs);
    // Polls every 10 ms until threads and descriptors are back to the start levels, or until
    // --wait-ms passes. With --wait-ms 0 no poll happens at all.
    for (auto usage = ProcessUsage::now(); std::chrono::steady_clock::now() < endBound; usage = ProcessUsage::now())
    {
        if (start.has_value() && usage.threads <= start->threads && usage.descriptors <= start->descriptors)
            break;
        sleepMs (10);
    }
    ProcessUsage::now().print ("open_close.end");
    // The median is the usual cost of a close; the longest also shows a close that waited on
    // something, or one the machine held up.
    const auto longest = std::max_element (closeMs.begin(), closeMs.end());
    // The cycle index is 0-based, so a value of 3 means the fourth close.
    kvDouble ("open_close.longest_close_ms", longest != closeMs.end() ? *longest : 0.0);
    kv ("open_close.longest_close_cycle", (long long) (longest - closeMs.begin()));
    // The sum divided by the cycle count, at least 1.
    kvDouble ("open_close.mean_close_ms", std::accumulate (closeMs.begin(), closeMs.end(), 0.0) / std::max (1, o.times));
    std::sort (closeMs.begin(), closeMs.end());
    // After sorting, index size/2 is the upper middle for an even count: with four closes, the
    // third smallest.
    kvDouble ("open_close.median_close_ms", closeMs.empty() ? 0.0 : closeMs[closeMs.size() / 2]);
    kv ("open_close.cycles", o.times);
    if (! o.gate.empty())
        kv ("gate.timeouts", gateTimeouts);
    // Released, not unloaded. done_ms is taken after this, so anything left for the process's exit
    // falls outside it.
    library.release();
    // Measured from PROCESS_START, so done_ms covers everything main did, including the library
    // load.
    kvDouble ("open_close.done_ms", std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - PROCESS_START).count());
    kv ("result", "ok");
    return EXIT_OK;
}

// The elements of a saved chunk that carry both attributes, as (tag, first value, second value).
// The chunk's text is XML as JUCE writes it: attributes in double quotes, no line breaks.
void collectPairs (const char* text, size_t length, const std::string& first, const std::string& second,
                   std::vector<std::tuple<std::string, std::string, std::string>>& pairs)
{
    // Each match of " first=\"" is widened to its enclosing element, from the '<' before it to the
    // '>' after it. For <PARAM id="g" unmapped_value="0.5" mapped_value="3"/> this gives ("PARAM",
    // "0.5", "3").
    const std::string_view all (text, length);
    // The leading space keeps " mapped_value=\"" from matching inside " unmapped_value=\"", where
    // "mapped_value" is preceded by "un".
    const auto firstKey = " " + first + "=\"";
    const auto secondKey = " " + second + "=\"";
    for (size_t at = all.find (firstKey); at != std::string_view::npos; at = all.find (firstKey, at + 1))
    {
        // A match with no '<' before it or no '>' after it is skipped.
        const auto open = all.rfind ('<', at);
        const auto close = all.find ('>', at);
        if (open == std::string_view::npos || close == std::string_view::npos)
            continue;
        // The element runs from '<' up to, but not including, '>', so a self-closing element keeps
        // its '/' at the end.
        const auto element = all.substr (open, close - open);
        const auto tagEnd = element.find (' ');
        // A missing attribute gives an empty string, so an element with only the first attribute
        // records an empty second value.
        const auto valueOf = [&] (const std::string& key) -> std::string {
            const auto start = element.find (key);
            if (start == std::string_view::npos)
                return {};
            const auto from = start + key.size();
            return std::string (element.substr (from, element.find ('"', from) - from));
        };
        // The tag is the text between '<' and the first space, which exists because firstKey
        // itself starts with a space.
        pairs.emplace_back (std::string (element.substr (1, tagEnd - 1)), valueOf (firstKey), valueOf (secondKey));
    }
}

// Runs three threads on one effect: one sets every parameter in turn, one restores two chunks in
// turn, and this thread saves chunks. It then checks, over all saved chunks, that each tag and
// first value always came with the same second value.
int runChunkStress (const Options& o)
{
    std::string error, stateA, stateB;
    // Checked here rather than in parseOptions, since only this command needs both files.
    if (o.stateIn.empty() || o.stateMid.empty())
        return fail (EXIT_USAGE, "chunk-stress needs --state-in FILE and --state-mid FILE");
    if (! readFile (o.stateIn, stateA) || ! readFile (o.stateMid, stateB))
        return fail (EXIT_RUNTIME, "cannot read state files");

    Vst2Library library;
    if (! library.load (o.plugin, o.entry, error))
        return fail (EXIT_LOAD, error);
    AEffect* e = library.createEffect();
    if (e == nullptr)
        return fail (EXIT_NO_EFFECT, "entry returned no effect");
    Vst2Effect fx (e);
    fx.open();
    fx.setup (o.rate, o.block, false);

    // The pointer effGetChunk returns is the plug-in's until its next chunk call: the host makes
    // its own chunk calls one at a time, as hosts do, and copies the chunk before the next.
    std::mutex chunkCalls;
    // stop ends both worker loops. sets and restores count their work for the report.
    std::atomic<bool> stop { false };
    std::atomic<long long> sets { 0 }, restores { 0 };

    // Parameters are set without the chunk mutex, so they run against the saves and restores. The
    // value alternates between 0.2 and 0.8 with (round + i) parity, so each parameter flips every
    // round.
    std::thread automation ([&] {
        for (int round = 0; ! stop.load(); ++round)
            for (int i = 0; i < e->numParams && ! stop.load(); ++i, ++sets)
                fx.setParameter (i, (round + i) % 2 == 0 ? 0.2f : 0.8f);
    });
    // stateA and stateB alternate with each round, under the mutex that orders chunk calls, with a
    // 1 ms pause so the saver can get the lock.
    std::thread restorer ([&] {
        for (int round = 0; ! stop.load(); ++round, ++restores)
        {
            const auto& state = round % 2 == 0 ? stateA : stateB;
            {
                const std::lock_guard<std::mutex> lock (chunkCalls);
                fx.dispatch (effSetChunk, 0, (VstIntPtr) state.size(), const_cast<char*> (state.data()));
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // tag -> first value -> every second value seen with it
    std::map<std::string, std::map<std::string, std::set<std::string>>> seen;
    // A chunk without any matching element is counted, so a run where nothing was checked shows up
    // instead of passing quietly.
    long long pairsChecked = 0, chunksWithoutPairs = 0;
    std::vector<std::tuple<std::string, std::string, std::string>> pairs;
    std::string copy;
    // Every save happens on this thread; o.chunks sets how many.
    for (int n = 0; n < o.chunks; ++n)
    {
        {
            const std::lock_guard<std::mutex> lock (chunkCalls);
            void* data = nullptr;
            const auto size = fx.dispatch (effGetChunk, 0, 0, &data);
            // The chunk is copied while the lock is still held, skipping its first 8 bytes. A
            // chunk of 8 bytes or fewer becomes an empty copy.
            copy.assign (size > 8 && data != nullptr ? static_cast<const char*> (data) + 8 : "", size > 8 ? (size_t) size - 8 : 0);
        }
        pairs.clear();
        collectPairs (copy.data(), copy.size(), "unmapped_value", "mapped_value", pairs);
        // The parsing and bookkeeping below work on the copy, outside the lock, so they do not
        // hold up the restorer.
        if (pairs.empty())
            ++chunksWithoutPairs;
        for (const auto& [tag, first, second] : pairs)
            seen[tag][first].insert (second);
        pairsChecked += (long long) pairs.size();
    }
    // Both workers check stop between steps, so they end within one step and are joined before the
    // effect is closed.
    stop = true;
    automation.join();
    restorer.join();

    // One conflict per tag and first value seen with more than one second value. Each is printed
    // as "tag first".
    long long conflicts = 0;
    for (const auto& [tag, values] : seen)
        for (const auto& [first, seconds] : values)
            if (seconds.size() > 1)
            {
                ++conflicts;
                kv ("chunk_stress.conflict", tag + " " + first);
            }

    kv ("chunk_stress.chunks", o.chunks);
    kv ("chunk_stress.pairs_checked", pairsChecked);
    kv ("chunk_stress.chunks_without_pairs", chunksWithoutPairs);
    kv ("chunk_stress.sets", sets.load());
    kv ("chunk_stress.restores", restores.load());
    kv ("chunk_stress.conflicts", conflicts);
    fx.close();
    kv ("result", "ok");
    return EXIT_OK;
}
} // namespace

int main (int argc, char** argv)
{
    // Line-buffered, so a crash inside the plug-in still leaves everything printed before it.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    // Records the main thread as the host thread before any plug-in code can call back.
    HostCallback::get().setHostThread();

    // editor-cost takes its own positional arguments and skips option parsing entirely; SECONDS
    // defaults to 10.
    if (argc >= 3 && std::strcmp (argv[1], "editor-cost") == 0)
        return runEditorCost (argv[2], argc >= 4 ? std::atof (argv[3]) : 10.0);

    // --help is only recognised as the first argument; anywhere else it is an unknown option.
    if (argc >= 2 && (std::strcmp (argv[1], "--help") == 0 || std::strcmp (argv[1], "-h") == 0))
    {
        printUsage (stdout);
        return EXIT_OK;
    }

    // On a parse error the usage text goes to stderr, followed by the error record, and the exit
    // code is 1.
    Options options;
    const auto problem = parseOptions (argc, argv, options);
    if (! problem.empty())
    {
        printUsage (stderr);
        return fail (EXIT_USAGE, problem);
    }

    // The locale is set after parsing and before any plug-in loads. It affects the plug-in's
    // formatting, while kvDouble keeps the C locale for this tool's numbers.
    if (! options.locale.empty())
    {
        if (std::setlocale (LC_ALL, options.locale.c_str()) == nullptr)
            return fail (EXIT_USAGE, "locale not available: " + options.locale);
        kv ("host.locale", std::setlocale (LC_ALL, nullptr));
    }

    // The host callback's settings are filled before any command runs, so even the entry's first
    // callbacks see the chosen version, rate, block size and time info.
    auto& settings = HostCallback::get().settings;
    settings.hostVersion = (VstIntPtr) options.hostVersion;
    settings.sampleRate = options.rate;
    settings.blockSize = maxBlockSize (options);
    settings.provideTime = options.provideTime;
    settings.tempoValid = options.tempoValid;
    settings.tempo = options.tempo;
    settings.playing = options.playing;
    kv ("host.version", options.hostVersion);

    // Commands with their own run functions go first. info, render, chunk-save, chunk-load, param
    // and program all share runSession.
    if (options.command == "reprepare")
        return runReprepare (options);
    if (options.command == "chunk-stress")
        return runChunkStress (options);
    if (options.command == "open-close")
        return runOpenClose (options);
    if (options.command == "load-time")
        return runLoadTime (options.plugin, options.entry, options.rate, options.block, options.times);
    return options.command == "soak" ? runSoak (options) : runSession (options);
}
