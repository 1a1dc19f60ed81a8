/*
 * Holds shared constant vocabularies: single-character symbols built from code points, a list of
 * mixed-case abbreviations, the parameter ID strings and type name of the one node type, and the
 * property identifiers every node carries. Everything here is a read-only global; no function or
 * state lives in this file.
 */
#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// Vocabularies many components spell. They are inline variables so that any table built from
// them at load time, in any source file that includes this header, is built after them; nothing
// writes them afterwards, so any thread may read them without a lock.

namespace QXVSpecialCharacters
{
// charToString builds a one-character String from a code point, so each symbol holds the character
// itself and has a length of one.
inline const juce::String BulletPoint = juce::String::charToString (0x2022);
// Three spaces, not a tab, so the width does not depend on tab stops.
inline const juce::String Indent = "   ";
// This code point lies in Unicode's private-use range, so it shows as the named icon only in a
// font that maps it there.
inline const juce::String WarningIcon = juce::String::charToString (0xE131);
inline const juce::String DegreesSymbol = juce::String::charToString (0x00B0);
inline const juce::String PlusMinusSign = juce::String::charToString (0x00B1);
inline const juce::String InfinitySymbol = juce::String::charToString (0x221E);
inline const juce::String SharpSymbol = juce::String::charToString (0x266F);
inline const juce::String FlatSymbol = juce::String::charToString (0x266D);
// This code point and the next lie above 0xFFFF, so each takes four bytes in UTF-8, yet
// String::length still counts it as one character.
inline const juce::String DoubleSharpSymbol = juce::String::charToString (0x1D12A);
inline const juce::String DoubleFlatSymbol = juce::String::charToString (0x1D12B);
inline const juce::String EmDash = juce::String::charToString (0x2014);
inline const juce::String LightIcon = juce::String::charToString (0x2600);
inline const juce::String SolidStar = juce::String::charToString (0x2605);
inline const juce::String SolidHeart = juce::String::charToString (0x2665);
inline const juce::String MultiplySymbol = juce::String::charToString (0x00D7);
inline const juce::String LeftArrow = juce::String::charToString (0x2190);
inline const juce::String UpArrow = juce::String::charToString (0x2191);
inline const juce::String RightArrow = juce::String::charToString (0x2192);
inline const juce::String DownArrow = juce::String::charToString (0x2193);
inline const juce::String UpRightArrow = juce::String::charToString (0x2197);
inline const juce::String RightLongArrow = juce::String::charToString (0x27F6);
inline const juce::String LeftLongArrow = juce::String::charToString (0x27F5);
inline const juce::String RightLeftArrow = juce::String::charToString (0x2194);
inline const juce::String RightLeftLongArrow = juce::String::charToString (0x27F7);
inline const juce::String UpDownArrow = juce::String::charToString (0x2195);
} // namespace QXVSpecialCharacters

// Thirty entries, each kept in its own mix of upper and lower case ("dB", "kHz"). StringArray
// lookups such as contains compare case-sensitively unless told otherwise, so "db" would not
// match.
inline const juce::StringArray QXVTextCaseSpecialWords { "dB",  "Hz",  "kHz", "ADSR", "LFO", "SFX", "FX",  "FM",  "EQ", "AM",
                                                  "EFX", "HP",  "BP",  "LP",   "HPF", "BPF", "LPF", "WT",  "MP3", "OTT",
                                                  "MIDI", "BPM", "KBD", "PB",  "MW",  "PWM", "LR",  "MS",  "UI", "DC" };

namespace QXVParameters
{
// Nineteen IDs, each spelled as the node type name, then "_Main_", then the parameter's name.
// Inserting or reordering entries shifts the index of every later ID.
inline const juce::StringArray StringID { "QXVOrbitoneNode_Main_InputGain",
                                   "QXVOrbitoneNode_Main_OutputGain",
                                   "QXVOrbitoneNode_Main_DryWet",
                                   "QXVOrbitoneNode_Main_ModDepth",
                                   "QXVOrbitoneNode_Main_ModRate",
                                   "QXVOrbitoneNode_Main_ModShape",
                                   "QXVOrbitoneNode_Main_ModRandomize",
                                   "QXVOrbitoneNode_Main_ModPhaseOffset",
                                   "QXVOrbitoneNode_Main_Frequency",
                                   "QXVOrbitoneNode_Main_FrequencySpread",
                                   "QXVOrbitoneNode_Main_StereoPhaseOffset",
                                   "QXVOrbitoneNode_Main_FMAmount",
                                   "QXVOrbitoneNode_Main_FMRatio",
                                   "QXVOrbitoneNode_Main_FMFilter",
                                   "QXVOrbitoneNode_Main_Depth",
                                   "QXVOrbitoneNode_Main_Feedback",
                                   "QXVOrbitoneNode_Main_DelayTime",
                                   "QXVOrbitoneNode_Main_FeedbackFilterFrequency",
                                   "QXVOrbitoneNode_Main_FeedbackFilterBandWidth" };
} // namespace QXVParameters

namespace QXVNodeDefines
{
// The IDs above spell this name out rather than build on it, so renaming it here does not change
// them.
inline const juce::StringArray NodeTypeString { "QXVOrbitoneNode" };
} // namespace QXVNodeDefines

// juce::Identifier pools its string, so comparing two Identifiers is a pointer comparison rather
// than a text comparison.
inline const std::vector<juce::Identifier> QXVNodeBasePropertyIdentifiers { "Bypassed", "SubPresetName" };
