/*
 * Reads a script of editor steps separated by ';' and plays it against a plug-in's editor in a
 * host window on the display. parseEditorScript splits the text and gives each field to parseStep,
 * which matches the verb in the verbs table and reads the kind of argument that verb takes; the
 * first bad field stops parsing. runEditorScript opens the display and the editor, then runs the
 * steps in order, idling the editor after each input so it can react and redraw, and prints
 * key=value lines. The pixels a mark step captures stay shared with every later await-change step.
 * When the steps end, the editor, its window and the display are closed in that order.
 */
#include "EditorScript.h"
#include "EditorOpen.h"
#include "HostDisplay.h"
#include "OptionText.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Action = EditorScriptStep::Action;

void print (const std::string& key, const std::string& value) { std::printf ("%s=%s\n", key.c_str(), value.c_str()); }

// What follows a step's verb.
enum class Argument
{
    none,
    point,
    twoPoints,
    text,
    milliseconds,
    path,
    pathAndText,
    count
};

struct Verb
{
    const char* name;
    Action action;
    Argument argument;
};

// Each verb gives its Action and the form of argument parseStep reads after the colon. Names are
// compared exactly, so "Click" or "click " match nothing and the step is rejected.
constexpr Verb verbs[] { { "click", Action::click, Argument::point },           { "rclick", Action::rightClick, Argument::point },
                         { "dclick", Action::doubleClick, Argument::point },    { "drag", Action::drag, Argument::twoPoints },
                         { "type", Action::type, Argument::text },              { "key", Action::key, Argument::text },
                         { "idle", Action::idle, Argument::milliseconds },      { "close", Action::close, Argument::none },
                         { "poll-rect", Action::pollRect, Argument::milliseconds }, { "windows", Action::windows, Argument::none },
                         { "params", Action::params, Argument::none },          { "wait-file", Action::waitFile, Argument::path },
                         { "wait-text", Action::waitText, Argument::pathAndText }, { "await-windows", Action::awaitWindows, Argument::count },
                         { "mark", Action::mark, Argument::none },              { "await-change", Action::awaitChange, Argument::twoPoints },
                         { "snapshot", Action::snapshot, Argument::path } };

// How long a wait step idles the editor for what it waits for: only a broken build takes so long.
constexpr double WAIT_BOUND_SECONDS = 30.0;

// Reads one step; false when its verb is unknown or its argument malformed.
bool parseStep (const std::string& text, EditorScriptStep& step)
{
    // The verb is everything before the first colon, and later colons stay in the argument.
    // Example: "wait-text:/tmp/x|done" gives the verb "wait-text" and the argument "/tmp/x|done".
    // Without a colon the whole text is the verb and the argument is empty.
    const auto colon = text.find (':');
    const auto verb = text.substr (0, colon);
    step.text = text;
    step.argument = colon == std::string::npos ? std::string() : text.substr (colon + 1);
    for (const auto& known : verbs)
    {
        if (verb != known.name)
            continue;
        step.action = known.action;
        switch (known.argument)
        {
            // A verb that takes nothing is accepted only with no colon at all, so "close:" fails
            // even though its argument is empty.
            case Argument::none:         return colon == std::string::npos;
            // A point puts two values in step.points and two points put four; what counts as well
            // formed is parseFractions's rule.
            case Argument::point:        return parseFractions (step.argument, 2, step.points);
            case Argument::twoPoints:    return parseFractions (step.argument, 4, step.points);
            case Argument::text:         return ! step.argument.empty();
            case Argument::milliseconds:
                // atoll reads only the leading digits, so "250ms" reads as 250 and "abc" as 0,
                // which the range check rejects. The range runs from 1 ms to 600000 ms.
                step.milliseconds = std::atoll (step.argument.c_str());
                return step.milliseconds > 0 && step.milliseconds <= 600000;
            case Argument::path:         return ! step.argument.empty();
            // A window count is accepted from 0 to 1000, as toInt bounds it.
            case Argument::count:        return toInt (step.argument, step.count, 0, 1000);
            case Argument::pathAndText:
            {
                // The split is at the first bar, so the expected text may hold more bars but the
                // path cannot. Example: "log.txt|a|b" gives the path "log.txt" and the text "a|b".
                const auto bar = step.argument.find ('|');
                if (bar == std::string::npos)
                    return false;
                step.expectedText = step.argument.substr (bar + 1);
                step.argument = step.argument.substr (0, bar);
                return ! step.argument.empty() && ! step.expectedText.empty();
            }
        }
    }
    // No verb in the table matched.
    return false;
}

// The windows of this process that are on screen: top-level windows carrying its process number.
int countOwnWindows (const HostDisplay& host)
{
    Display* display = host.get();
    // Only windows whose client set the _NET_WM_PID property are counted. The editor's own windows
    // share this process's id, so they count as well.
    const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    int own = 0;
    for (const auto window : host.viewableChildren (DefaultRootWindow (display)))
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Asks for one 32-bit item. Xlib hands back format-32 data as an array of long, which is
        // why it is read as an unsigned long. Any data returned must be freed with XFree.
        if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success
            && data != nullptr)
        {
            if (items == 1 && format == 32 && (pid_t) *reinterpret_cast<unsigned long*> (data) == ::getpid())
                ++own;
            XFree (data);
        }
    }
    return own;
}

// How many pixels of two pictures of one area differ by more than a little in any channel.
size_t countDiffering (const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    // Pictures of different sizes count as wholly different: the larger size is returned. An empty
    // capture compared with a mark therefore meets any threshold drawn from that mark.
    if (a.size() != b.size())
        return std::max (a.size(), b.size());
    size_t differing = 0;
    // Looks at the three low bytes of each pixel, and a pixel counts once, on its first channel
    // that differs by more than 32 of 255. Example: 0x102030 against 0x102060 differs by 48 in the
    // low byte and counts.
    for (size_t i = 0; i < a.size(); ++i)
        for (const int shift : { 0, 8, 16 })
            if (std::abs ((int) ((a[i] >> shift) & 0xff) - (int) ((b[i] >> shift) & 0xff)) > 32)
            {
                ++differing;
                break;
            }
    return differing;
}

void writePpm (const std::string& path, const std::vector<unsigned long>& pixels, int width, int height)
{
    // Writes a P6 header with width, height and a maximum of 255, then three bytes per pixel: bits
    // 16-23, then 8-15, then 0-7. Write failures are not reported.
    std::ofstream file (path, std::ios::binary);
    file << "P6\n" << width << " " << height << "\n255\n";
    for (const auto pixel : pixels)
        for (const int shift : { 16, 8, 0 })
            file.put ((char) ((pixel >> shift) & 0xff));
}

bool fileExists (const std::string& path)
{
    // Any path that stat succeeds on counts, a directory included.
    struct stat info {};
    return ::stat (path.c_str(), &info) == 0;
}

bool fileHolds (const std::string& path, const std::string& text)
{
    // Reads the whole file on every check. A missing file reads as empty, so it holds nothing and
    // idleUntil simply tries again.
    std::ifstream file (path, std::ios::binary);
    const std::string bytes { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
    return bytes.find (text) != std::string::npos;
}

// A key named as X names it, with "Shift+" before the name for Shift held around it.
void pressNamedKey (const HostDisplay& host, const std::string& name)
{
    const std::string shiftPrefix = "Shift+";
    // rfind at position 0 tests for a prefix. Only Shift is recognised; the rest of the name goes
    // to XStringToKeysym as written.
    const bool shifted = name.rfind (shiftPrefix, 0) == 0;
    host.key (XStringToKeysym ((shifted ? name.substr (shiftPrefix.size()) : name).c_str()), shifted);
}
} // namespace

std::string parseEditorScript (const std::string& text, std::vector<EditorScriptStep>& steps)
{
    // Cleared first, so after a failure only the steps before the bad one remain.
    steps.clear();
    for (const auto& written : splitFields (text, ';'))
    {
        EditorScriptStep step;
        if (! parseStep (written, step))
            return "bad step '" + written + "'";
        steps.push_back (step);
    }
    return {};
}

EditorScriptOutcome runEditorScript (const Vst2Effect& fx, const std::vector<EditorScriptStep>& steps)
{
    EditorScriptOutcome outcome;
    HostDisplay host;
    // Without a display the outcome comes back with ran false, and no editor is opened.
    if (! host.open (true))
        return outcome;
    outcome.ran = true;
    Display* display = host.get();
    // The window's id and size are taken once, here. Every fraction, capture and snapshot later
    // uses this size, so a resize by the editor is not followed.
    const auto editor = host.openEditor (fx);
    const auto& window = editor.window;
    outcome.openResult = editor.openResult;
    bool editorClosed = false;
    // What the display showed of the editor's window at the last mark.
    std::vector<unsigned long> marked;
    const auto wholeEditor = [&] { return host.capture (window.id, 0, 0, window.width, window.height); };

    // The pointer moves first and the editor idles for 0.1 s so it sees the hover before the
    // press. Button 1 is the left button and 3 the right; a count of 2 makes a double-click.
    const auto click = [&] (double fractionX, double fractionY, unsigned int button, int count) {
        host.moveTo (host.toScreen (window, fractionX, fractionY));
        idleEditorFor (fx, display, 0.1);
        host.click (button, count);
    };

    // Idles the editor until the condition holds or the bound passes; whether it held.
    const auto idleUntil = [&] (const auto& condition) {
        // The condition is checked before each 20 ms idle, so one that already holds returns true
        // at once, without idling.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (WAIT_BOUND_SECONDS);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            idleEditorFor (fx, display, 0.02);
        }
        return true;
    };

    for (const auto& step : steps)
    {
        // Printed before the step runs, so the output shows which step was running if the run
        // stalls.
        print ("script.step", step.text);
        const auto& points = step.points;
        switch (step.action)
        {
            case Action::click:
                click (points[0], points[1], 1, 1);
                // After an input the editor idles for 0.2 s, or 0.3 s after a right-click or a
                // key, so it can react before the next step.
                idleEditorFor (fx, display, 0.2);
                break;

            case Action::rightClick:
                click (points[0], points[1], 3, 1);
                idleEditorFor (fx, display, 0.3);
                break;

            case Action::doubleClick:
                click (points[0], points[1], 1, 2);
                idleEditorFor (fx, display, 0.2);
                break;

            case Action::drag:
            {
                const auto from = host.toScreen (window, points[0], points[1]);
                const auto to = host.toScreen (window, points[2], points[3]);
                host.moveTo (from);
                idleEditorFor (fx, display, 0.1);
                host.button (true);
                // Twenty moves at 20 ms each, about 0.4 s in all. Integer steps from x=100 to
                // x=200 give 105, 110 and so on up to 200, so the last move lands exactly on the
                // target.
                for (int i = 1; i <= 20; ++i)
                {
                    host.moveTo ({ from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20 });
                    idleEditorFor (fx, display, 0.02);
                }
                host.button (false);
                idleEditorFor (fx, display, 0.2);
                break;
            }

            case Action::type:
                for (const auto character : step.argument)
                {
                    host.type (character);
                    idleEditorFor (fx, display, 0.02);
                }
                idleEditorFor (fx, display, 0.2);
                break;

            case Action::key:
                pressNamedKey (host, step.argument);
                idleEditorFor (fx, display, 0.3);
                break;

            case Action::idle:
                idleEditorFor (fx, display, (double) step.milliseconds / 1000.0);
                break;

            case Action::close:
                // Prints what effEditClose returned. Later steps still run against the window, and
                // the end of the script then destroys only the window.
                print ("script.close_result", std::to_string (fx.dispatch (effEditClose)));
                idleEditorFor (fx, display, 0.05);
                editorClosed = true;
                break;

            case Action::pollRect:
            {
                // An answer counts only when the dispatch returns nonzero and sets the pointer.
                // Each poll also spends 10 ms idling, so 500 ms yields at most about 50 answers.
                const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (step.milliseconds);
                long long answered = 0;
                while (std::chrono::steady_clock::now() < end)
                {
                    ERect* polled = nullptr;
                    if (fx.dispatch (effEditGetRect, 0, 0, &polled) != 0 && polled != nullptr)
                        ++answered;
                    idleEditorFor (fx, display, 0.01);
                }
                print ("script.rect_answers", std::to_string (answered));
                break;
            }

            case Action::windows:
                print ("script.windows", std::to_string (countOwnWindows (host)));
                break;

            case Action::params:
                // numParams is read from the plug-in's AEffect on each run of this step.
                for (int i = 0; i < fx.raw()->numParams; ++i)
                {
                    char value[64];
                    std::snprintf (value, sizeof (value), "%.6f", (double) fx.getParameter (i));
                    print ("script.param." + std::to_string (i), value);
                }
                break;

            case Action::waitFile:
                print ("script.wait_file", idleUntil ([&] { return fileExists (step.argument); }) ? "found" : "missing");
                break;

            case Action::waitText:
                print ("script.wait_text", idleUntil ([&] { return fileHolds (step.argument, step.expectedText); }) ? "found" : "missing");
                break;

            case Action::awaitWindows:
                // On a timeout the windows are counted again for the message, so the number shown
                // can differ from the last check.
                print ("script.await_windows", idleUntil ([&] { return countOwnWindows (host) == step.count; })
                                                   ? std::to_string (step.count)
                                                   : "missing, " + std::to_string (countOwnWindows (host)));
                break;

            case Action::mark:
                marked = wholeEditor();
                break;

            case Action::awaitChange:
            {
                // The area in the editor's pixels, corners in either order.
                const int left = (int) (std::min (points[0], points[2]) * window.width);
                // Fractions are scaled by the window size and truncated. Example: 0.25 to 0.75 of
                // a window 400 pixels wide gives x from 100 to 300.
                const int top = (int) (std::min (points[1], points[3]) * window.height);
                const int right = (int) (std::max (points[0], points[2]) * window.width);
                const int bottom = (int) (std::max (points[1], points[3]) * window.height);
                std::vector<unsigned long> before;
                // The area is taken from the mark only when the mark has exactly the window's
                // size. Otherwise before stays empty, and the step prints unchanged without
                // waiting.
                if (marked.size() == (size_t) (window.width * window.height))
                    for (int y = top; y < bottom; ++y)
                        for (int x = left; x < right; ++x)
                            before.push_back (marked[(size_t) (y * window.width + x)]);
                // A quarter of the area, and at least one pixel. Example: a 200 by 100 area holds
                // 20000 pixels, so 5000 must differ.
                const auto enough = std::max<size_t> (1, before.size() / 4);
                const auto now = [&] { return host.capture (window.id, left, top, right - left, bottom - top); };
                // Each check captures the area afresh and compares it with the marked pixels.
                const bool changed = ! before.empty() && idleUntil ([&] { return countDiffering (now(), before) >= enough; });
                print ("script.await_change", changed ? "seen" : "unchanged");
                break;
            }

            case Action::snapshot:
                // Captures the whole window at the size it had when the editor opened.
                writePpm (step.argument, wholeEditor(), window.width, window.height);
                break;
        }
    }

    // The editor never outlives its window: the window and the display go next.
    if (editorClosed)
        host.destroyWindow (window.id);
    else
        host.closeEditor (fx, window.id);
    // The X error count is read only after the display closes, so errors raised while tearing down
    // are included.
    host.close();
    outcome.xErrors = host.errors();
    return outcome;
}
