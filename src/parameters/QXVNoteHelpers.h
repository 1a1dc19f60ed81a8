#pragma once

#include "frame/QXVMusicalTime.h"

// Note names with octave numbers, middle C (MIDI 60) written C3 and MIDI 0 written C-2.
namespace QXVNoteHelpers
{
// True when the text (trimmed, any case) is a note name whose MIDI number lies in minNote..maxNote.
bool is_valid_note_string (const juce::String& text, int minNote, int maxNote);

// MIDI number of a note name; 0 when the text is no note name.
int get_midi_note_from_note (const juce::String& text);

// Sharp spelling of a MIDI note with its octave ("C#3" for 61), in plain characters.
juce::String get_note_name (int midiNote);

// Replaces the accidental symbols shown in the interface by their plain spellings
// ("♯" -> "#", "♭" -> "b", double sharp -> "##", double flat -> "bb"), for hosts and text entry.
juce::String get_plain_accidentals (const juce::String& text);
} // namespace QXVNoteHelpers
