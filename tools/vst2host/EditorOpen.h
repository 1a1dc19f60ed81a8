#pragma once

#include "Vst2Plugin.h"

// What a host sees when it asks for the editor once: effEditGetRect, effEditOpen, a few idle calls,
// effEditClose.
struct EditorOpenOutcome
{
    long long rectResult = 0;
    int width = 0, height = 0; // 0 when no rectangle came back
    bool hostWindow = false;   // whether the editor was given an X window of the host's
    long long openResult = 0;
    long long closeResult = 0;
    long long xErrors = 0; // X errors raised while the host had its window (counted, not fatal)
};

// With a host window the host opens the display DISPLAY names and makes a plain window as the editor's parent
// (as hosts with a display do); without, the parent is 0, as a host without a display would pass. The editor
// is idled for idleSeconds while open.
EditorOpenOutcome openEditorOnce (const Vst2Effect& fx, bool withHostWindow, double idleSeconds);

// Calls effEditIdle every 10 ms for the given time, reading and dropping the events of the host's
// own display connection (an X Display*, or null without one) meanwhile.
void idleEditorFor (const Vst2Effect& fx, void* display, double seconds);
