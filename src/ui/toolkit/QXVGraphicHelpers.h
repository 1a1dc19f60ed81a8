#pragma once

#include <juce_core/juce_core.h>

// Drawing and text helpers shared by the interface.
class QXVGraphicHelpers
{
public:
    // Replaces the accidental symbols shown in the interface by their plain spellings
    // ("♯" -> "#", "♭" -> "b", double sharp -> "##", double flat -> "bb"), for hosts and text entry.
    static juce::String getEscapedMusicNoteString (const juce::String& text);
};
