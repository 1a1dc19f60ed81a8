#pragma once

#include <juce_core/juce_core.h>

enum class QXVTextCase : int
{
    None = 0,
    Lower = 1,
    Upper = 2,
    Capitalized = 3,
    CapitalizedKeepSpecialWords = 4,
    Sentence = 5,
    SentenceKeepSpecialWords = 6
};

// Letter-case conversions for names shown in the interface; optionally restores the spelling of
// technical words (dB, Hz, LFO ...) listed in QXVTextCaseSpecialWords.
class QXVStringHelpers
{
public:
    static juce::String convertCase (const juce::String& text, QXVTextCase textCase);
    static juce::String toCapitalizedCase (const juce::String& text, bool keepSpecialWords, bool trim);
    static juce::String toSentenceCase (const juce::String& text, bool keepSpecialWords, bool trim);

private:
    static juce::String _restoreSpecialWords (const juce::String& text);
};
