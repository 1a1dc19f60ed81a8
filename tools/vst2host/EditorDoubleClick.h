#pragma once

#include "Vst2Plugin.h"

#include <string>
#include <utility>
#include <vector>

// What the host heard of each double-click a user made in the editor.
struct EditorDoubleClickOutcome
{
    bool pressed = false; // the display's pointer could be pressed (X display with XTest)
    long long openResult = 0;
    int fenceParameter = -1; // the parameter whose gesture a press on the fence begins; -1 when none was heard
    // Per double-click, in order: the host's begin, end and automate calls from its first press until
    // the fence's gesture after it ended ("begin 9;automate 9 0.5;end 9;..."), and whether that end came.
    std::vector<std::string> calls;
    std::vector<bool> fenced;
    long long xErrors = 0;
};

// The host opens DISPLAY, gives the editor a window of its own and double-clicks the display's real
// pointer (XTest) at each point, fractions of the editor's width and height: two presses whose
// timing the X server keeps, whatever this thread's own. After each it presses once at the fence, a
// control whose press is a gesture on a parameter of its own, and idles the editor until it hears
// that gesture end: the editor handles its events in order, so by then everything the double-click
// did has reached the host. Then it closes the editor.
EditorDoubleClickOutcome doubleClickInEditor (const Vst2Effect& fx, const std::vector<std::pair<float, float>>& points,
                                              std::pair<float, float> fence);
