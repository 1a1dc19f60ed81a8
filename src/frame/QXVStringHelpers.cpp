/*
 * Converts display text between letter cases. convertCase picks one of three paths: the toolkit's
 * whole-string lower or upper case, or a capitalized or sentence form that first lowercases
 * everything and then uppercases chosen letters. When asked to keep special words, it then matches
 * each space-separated word against QXVTextCaseSpecialWords and puts back the list's spelling.
 */
#include "QXVStringHelpers.h"
#include "QXVSharedDefines.h"

#include <cctype>
#include <cwctype>

namespace
{
// The C library's classes, on the code point; code points past ASCII go through the wide variants.
bool isSpaceChar (juce::juce_wchar c) { return c < 128 ? std::isspace ((int) c) != 0 : std::iswspace ((wint_t) c) != 0; }
// Punctuation starts a new word when capitalizing, so "low-pass" becomes "Low-Pass".
bool isPunctChar (juce::juce_wchar c) { return c < 128 ? std::ispunct ((int) c) != 0 : std::iswpunct ((wint_t) c) != 0; }
bool isAlphaChar (juce::juce_wchar c) { return c < 128 ? std::isalpha ((int) c) != 0 : std::iswalpha ((wint_t) c) != 0; }
} // namespace

juce::String QXVStringHelpers::convertCase (const juce::String& text, QXVTextCase textCase)
{
    switch (textCase)
    {
        case QXVTextCase::Lower: return text.toLowerCase();
        case QXVTextCase::Upper: return text.toUpperCase();
        case QXVTextCase::Capitalized: return toCapitalizedCase (text, false, true);
        case QXVTextCase::CapitalizedKeepSpecialWords: return toCapitalizedCase (text, true, true);
        case QXVTextCase::Sentence: return toSentenceCase (text, false, true);
        case QXVTextCase::SentenceKeepSpecialWords: return toSentenceCase (text, true, true);
        case QXVTextCase::None:
        default: return text;
    }
}

juce::String QXVStringHelpers::toCapitalizedCase (const juce::String& text, bool keepSpecialWords, bool trim)
{
    auto lower = text.toLowerCase();
    if (trim)
        lower = lower.trim();

    juce::String result;
    result.preallocateBytes (lower.getNumBytesAsUTF8());

    bool capitalizeNext = true;
    // capitalizeNext starts true so the first character is uppercased. Any character that is
    // neither space nor punctuation clears it, so "2nd" stays "2nd" because the '2' takes the
    // capital.
    for (auto c : lower)
    {
        if (isSpaceChar (c) || isPunctChar (c))
        {
            capitalizeNext = true;
        }
        else if (capitalizeNext)
        {
            c = juce::CharacterFunctions::toUpperCase (c);
            capitalizeNext = false;
        }
        result += juce::String::charToString (c);
    }

    if (keepSpecialWords)
    {
        // Trimmed before the split so leading or trailing spaces do not become empty tokens at the
        // ends.
        if (trim)
            result = result.trim();
        result = _restoreSpecialWords (result);
    }

    return trim ? result.trim() : result;
}

juce::String QXVStringHelpers::toSentenceCase (const juce::String& text, bool keepSpecialWords, bool)
{
    auto result = text.toLowerCase().trim();
    if (result.isEmpty())
        return result;

    juce::String capitalized;
    bool done = false;
    for (auto c : result)
    {
        // Only the first alphabetic character is raised. Leading digits and punctuation are
        // skipped, so "(lfo) rate" becomes "(Lfo) rate".
        if (! done && isAlphaChar (c))
        {
            c = juce::CharacterFunctions::toUpperCase (c);
            done = true;
        }
        capitalized += juce::String::charToString (c);
    }
    result = capitalized;

    if (keepSpecialWords)
        result = _restoreSpecialWords (result.trim());

    return result.trim();
}

juce::String QXVStringHelpers::_restoreSpecialWords (const juce::String& text)
{
    // Split at single spaces so that repeated spaces survive the join as empty tokens.
    juce::StringArray tokens;
    // Matching is on whole tokens. A word that touches punctuation, such as "(Lfo)", never equals
    // a listed word and keeps its case.
    tokens.addTokens (text, " ", "");

    for (auto& token : tokens)
    {
        for (const auto& word : QXVTextCaseSpecialWords)
        {
            if (token.equalsIgnoreCase (word))
            {
                // The list's first case-insensitive match wins and replaces the token with the
                // list's spelling.
                token = word;
                break;
            }
        }
    }
    return tokens.joinIntoString (" ");
}
