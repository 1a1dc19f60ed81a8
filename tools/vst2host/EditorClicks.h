#pragma once

#include "Vst2Plugin.h"

#include <string>
#include <utility>
#include <vector>

// A host whose user clicks through the editor: the buttons of a notification card, say.
struct EditorClicksOutcome
{
    bool pressed = false; // the display's pointer could be pressed (X display with XTest)
    long long openResult = 0;
    int clicks = 0;          // clicks made
    int gateTimeouts = 0;    // gates that did not open in time (the click was made all the same)
    double setChunkMs = -1.0; // how long effSetChunk took, when one was sent after the last click
    long long setChunkResult = 0;
    long long xErrors = 0;
};

// Waits until the file exists, then removes it: a test says when the host may go on. The editor is
// idled meanwhile when display is an X Display*. False after the bound (two minutes).
bool waitForGate (const std::string& gate, const Vst2Effect& fx, void* display);

// The host opens DISPLAY, gives the editor a window of its own and clicks the display's real
// pointer (XTest) at each point, given as fractions of the editor's width and height, waiting for
// the gate (when not empty) before each click. chunkAfterMs after the last press (when not
// negative; the plug-in's buttons act on the press) it sends effSetChunk with stateBytes from a
// thread of its own and times the call, as a host loading a project while the editor works would.
// Then it closes the editor.
EditorClicksOutcome clickInEditor (const Vst2Effect& fx, const std::vector<std::pair<float, float>>& points, const std::string& gate,
                                   int chunkAfterMs, const std::string& stateBytes, bool presetChunk);
