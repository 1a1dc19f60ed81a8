#pragma once

#include "Vst2Plugin.h"

#include <string>
#include <vector>

// A user's session with the editor, step by step, in a window of the host's on DISPLAY, with the
// display's real pointer and keyboard (XTest). Steps, separated by ';':
//   click:FX,FY        press and release at (FX, FY), fractions of the editor's width and height,
//                      the release 40 ms after the press as the server times them
//   rclick:FX,FY       the same with the right button (a menu's click)
//   dclick:FX,FY       a double-click there: two presses and releases in quick succession
//   drag:FX,FY,TX,TY   press at the first point, move to the second in steps, release
//   type:TEXT          type the text (ASCII letters, digits and punctuation)
//   key:NAME           press and release a key named as X names it (Return, Escape, Tab, BackSpace,
//                      Down, End); "Shift+NAME" holds Shift around it
//   idle:MS            idle the editor for MS milliseconds
//   close              effEditClose, as a host does when its project closes
//   poll-rect:MS       ask for the editor's size (effEditGetRect) every 10 ms for MS milliseconds,
//                      as hosts do while laying out their windows
//   windows            print the windows of this process that are on screen (script.windows=N)
//   await-windows:N    idle the editor until N windows of this process are on screen (at most 30 s);
//                      prints script.await_windows=N, or "missing, M" with the count at the bound
//   mark               remember what the display shows of the editor's window
//   await-change:FX,FY,TX,TY  idle the editor until at least a quarter of the pixels of that area
//                      (fractions of the editor, from the first corner to the second) differ from the
//                      mark, as a card or field the steps before opened covers it (at most 30 s);
//                      prints script.await_change=seen or unchanged
//   snapshot:PATH      write what the display shows of the editor's window as a binary PPM
//   params             print every parameter's value (script.param.I=V)
//   wait-file:PATH     idle the editor until a file stands at PATH (at most 30 s); prints
//                      script.wait_file=found or missing
//   wait-text:PATH|TEXT  idle the editor until the file at PATH holds TEXT (at most 30 s); prints
//                      script.wait_text=found or missing
// Every step is printed as it runs (script.step=...). The host's window stays until the script
// ends; the editor is closed then, unless a close step did.
struct EditorScriptStep
{
    enum class Action
    {
        click,
        rightClick,
        doubleClick,
        drag,
        type,
        key,
        idle,
        close,
        pollRect,
        windows,
        params,
        waitFile,
        waitText,
        awaitWindows,
        mark,
        awaitChange,
        snapshot
    };
    Action action = Action::idle;
    std::string text;            // the step as written
    std::string argument;        // type: the text; key: the key's name; wait-file, wait-text and snapshot: PATH
    std::string expectedText;    // wait-text: TEXT
    std::vector<double> points;  // click, rclick and dclick: FX,FY; drag and await-change: FX,FY,TX,TY
    long long milliseconds = 0;  // idle and poll-rect
    int count = 0;               // await-windows
};

struct EditorScriptOutcome
{
    bool ran = false; // the display and XTest were there
    long long openResult = 0;
    long long xErrors = 0;
};

EditorScriptOutcome runEditorScript (const Vst2Effect& fx, const std::vector<EditorScriptStep>& steps);

// Reads "a;b;c" into its steps; an empty string when every step is well formed, else the reason.
std::string parseEditorScript (const std::string& text, std::vector<EditorScriptStep>& steps);
