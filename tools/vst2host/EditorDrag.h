#pragma once

#include "Vst2Plugin.h"

#include <functional>
#include <string>

// What the editor does with a mouse drag a user makes in the host's window, and with the host
// taking the editor away before the release.
enum class DragInterrupt
{
    none,       // the drag goes on and is released over the editor
    close,      // effEditClose while the button is held; released, then the editor is opened again and pressed again
    closeOther, // as close, but the second press goes to the editor of a second instance, open beside it all along
    state,      // effSetChunk (a state or preset loaded) while the button is held; the drag goes on, then is released
    hide        // the host unmaps its window while the button is held, the button is released while it is hidden,
                // the window is mapped again and the pointer moves over it with no button held
};

struct EditorDragOutcome
{
    bool pressed = false;        // the display's pointer could be pressed (X display with XTest)
    long long openResult = 0;
    long long beginEditsHeld = 0; // audioMasterBeginEdit calls seen while the button was held, before the interrupt
    long long endEditsAtInterrupt = -1; // audioMasterEndEdit calls right after the interrupt, before the release
    int parameter = -1;          // the parameter the drag began on
    float valueBefore = -1.0f;   // its value before the press
    float valueAtInterrupt = -1.0f; // its value right after the interrupt (none: after the release; hide: once
                                    // released and shown again, before the pointer moves over the window)
    float valueAtEnd = -1.0f;       // and after the release (none and hide: after the bare pointer moved on)
    long long reopenResult = 0;
    // close and closeOther: the second press, on the reopened editor or on the other instance's, dragged
    // the same way: the begin edits it made and its parameter's value before and after it.
    long long secondBeginEdits = -1;
    float secondValueBefore = -1.0f;
    float secondValueAfter = -1.0f;
    long long xErrors = 0;
};

// The host opens DISPLAY, gives the editor a window of its own, and presses the display's real
// pointer (through the X server's XTest extension) at (fx, fy), fractions of the editor's width
// and height; drags it upwards, then interrupts as asked, and releases. makeOther makes the second
// instance closeOther needs (in the same loaded library).
EditorDragOutcome dragInEditor (const Vst2Effect& fx, float fractionX, float fractionY, DragInterrupt interrupt, const std::string& stateBytes,
                                bool presetChunk, const std::function<AEffect*()>& makeOther);
