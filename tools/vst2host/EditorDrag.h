#pragma once

#include "Vst2Plugin.h"

#include <string>

// What the editor does with a mouse drag a user makes in the host's window, and with the host
// taking the editor away before the release.
enum class DragInterrupt
{
    none,  // the drag goes on and is released over the editor
    close, // effEditClose while the button is held; released, then the editor is opened again
    state  // effSetChunk (a state or preset loaded) while the button is held; the drag goes on, then is released
};

struct EditorDragOutcome
{
    bool pressed = false;        // the display's pointer could be pressed (X display with XTest)
    long long openResult = 0;
    long long beginEditsHeld = 0; // audioMasterBeginEdit calls seen while the button was held, before the interrupt
    int parameter = -1;          // the parameter the drag began on
    float valueBefore = -1.0f;   // its value before the press
    float valueAtInterrupt = -1.0f; // its value right after the interrupt (none: after the release)
    float valueAtEnd = -1.0f;       // and after the release
    long long reopenResult = 0;
    long long xErrors = 0;
};

// The host opens DISPLAY, gives the editor a window of its own, and presses the display's real
// pointer (through the X server's XTest extension) at (fx, fy), fractions of the editor's width
// and height; drags it upwards, then interrupts as asked, and releases.
EditorDragOutcome dragInEditor (const Vst2Effect& fx, float fractionX, float fractionY, DragInterrupt interrupt, const std::string& stateBytes,
                                bool presetChunk);
