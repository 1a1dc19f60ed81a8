#pragma once

#include "Vst2Plugin.h"

#include <string>
#include <vector>

// A user's session with the editor, step by step, in a window of the host's on DISPLAY, with the
// display's real pointer and keyboard (XTest). Steps, separated by ';':
//   click:FX,FY        press and release at (FX, FY), fractions of the editor's width and height
//   rclick:FX,FY       the same with the right button (a menu's click)
//   drag:FX,FY,TX,TY   press at the first point, move to the second in steps, release
//   type:TEXT          type the text (ASCII letters, digits and punctuation)
//   key:NAME           press and release a key named as X names it (Return, Escape, Tab, BackSpace)
//   idle:MS            idle the editor for MS milliseconds
//   close              effEditClose, as a host does when its project closes
//   poll-rect:MS       ask for the editor's size (effEditGetRect) every 10 ms for MS milliseconds,
//                      as hosts do while laying out their windows
//   windows            print the windows of this process that are on screen (script.windows=N)
//   params             print every parameter's value (script.param.I=V)
// Every step is printed as it runs (script.step=...). The host's window stays until the script
// ends; the editor is closed then, unless a close step did.
struct EditorScriptStep
{
    enum class Action
    {
        click,
        rightClick,
        drag,
        type,
        key,
        idle,
        close,
        pollRect,
        windows,
        params
    };
    Action action = Action::idle;
    std::string text;            // the step as written
    std::string argument;        // type: the text; key: the key's name
    std::vector<double> points;  // click and rclick: FX,FY; drag: FX,FY,TX,TY
    long long milliseconds = 0;  // idle and poll-rect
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
