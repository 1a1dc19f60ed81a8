#pragma once

// The layout of an effect panel's top bar (the preset bar).
enum class QXVEffectPanelType : int
{
    FullTopBar = 0,    // the full top bar
    CompactTopBar = 1  // previous / name / next, random and save only
};

// Which submenus the top bar's settings menu shows. Passed by value to the preset bar.
struct QXVFXGlobalOptionsConfig
{
    bool showPlaybackBehaviorMenu = true;
    bool showInternalBpmMenu = true;
};
