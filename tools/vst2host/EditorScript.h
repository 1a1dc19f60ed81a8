#pragma once

#include "Vst2Plugin.h"

#include <string>
#include <vector>

// A user's session with the editor, step by step, in a window of the host's on DISPLAY, with the
// display's real pointer and keyboard (XTest). Steps, separated by ';':
//   click:FX,FY        press and release at (FX, FY), fractions of the editor's width and height
//   rclick:FX,FY       the same with the right button (a menu's click)
//   dblclick:FX,FY     two quick clicks there
//   drag:FX,FY,TX,TY   press at the first point, move to the second in steps, release
//   type:TEXT          type the text (ASCII letters, digits and punctuation)
//   key:NAME           press and release a key named as X names it (Return, Escape, Tab, BackSpace)
//   idle:MS            idle the editor for MS milliseconds
//   close              effEditClose, as a host does when its project closes
//   poll-rect:MS       ask for the editor's size (effEditGetRect) every 10 ms for MS milliseconds,
//                      as hosts do while laying out their windows
//   snap:FILE          write the host's window as the display shows it into FILE (a binary PPM)
//   windows            print the windows of this process that are on screen (script.windows=N)
//   params             print every parameter's value (script.param.I=V)
// Every step is printed as it runs (script.step=...). The host's window stays until the script ends.
struct EditorScriptOutcome
{
    bool ran = false; // the display and XTest were there
    long long openResult = 0;
    long long xErrors = 0;
};

EditorScriptOutcome runEditorScript (const Vst2Effect& fx, const std::vector<std::string>& steps);

// Splits "a;b;c" into its steps; an empty string when a step is malformed, else the reason.
std::string parseEditorScript (const std::string& text, std::vector<std::string>& steps);
