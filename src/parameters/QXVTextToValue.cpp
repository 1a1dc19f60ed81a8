/*
 * Implements the mapping converters: each class prints a value with or without its unit, names the
 * unit, and parses typed text back into a value clamped to its range. Every numeric parser goes
 * through readNumber, which copies only the leading number and passes it to
 * QXVStoredNumber::fromText, so trailing units never reach the number reader. Unreadable text
 * returns NO_VALUE. The tempo-division converters index the shared division string lists and
 * compare names without regard to case or blanks. Index 0 and the bipolar centre are shown and
 * read as plain "0".
 */
#include "QXVTextToValue.h"
#include "QXVNoteHelpers.h"
#include "frame/QXVMusicalTime.h"
#include "frame/QXVSharedDefines.h"
#include "frame/QXVStoredNumber.h"

#include <cmath>
#include <limits>

// A quiet NaN, so callers must test it with std::isnan; it compares unequal even to itself.
const float QXVTextToValueBase::NO_VALUE = std::numeric_limits<float>::quiet_NaN();

std::optional<double> QXVTextToValueBase::readNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    // Only the accepted characters are collected, so "2.5 kHz" hands just "2.5" to fromText.
    juce::String number;
    if (*p == '-' || *p == '+')
        number += juce::String::charToString (p.getAndAdvance());

    // Digits on either side of the point count, so ".5" and "5." are numbers while "-", "." or
    // "+." alone give nothing.
    int digits = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        number += juce::String::charToString (p.getAndAdvance());
        ++digits;
    }

    if (*p == '.')
    {
        number += juce::String::charToString (p.getAndAdvance());
        while (juce::CharacterFunctions::isDigit (*p))
        {
            number += juce::String::charToString (p.getAndAdvance());
            ++digits;
        }
    }

    if (digits == 0)
        return std::nullopt;

    if (*p == 'e' || *p == 'E')
    {
        // The exponent is scanned on a copy of the pointer and appended only when digits follow,
        // so "3e" or "3e-" still reads as 3 and "1.5e3 ms" as 1500.
        auto exponent = p;
        juce::String exponentText = juce::String::charToString (exponent.getAndAdvance());
        if (*exponent == '-' || *exponent == '+')
            exponentText += juce::String::charToString (exponent.getAndAdvance());
        if (juce::CharacterFunctions::isDigit (*exponent))
        {
            while (juce::CharacterFunctions::isDigit (*exponent))
                exponentText += juce::String::charToString (exponent.getAndAdvance());
            number += exponentText;
        }
    }

    return QXVStoredNumber::fromText (number);
}

juce::String QXVTextToValueBase::rounded (double value)
{
    // NaN and infinity give an empty string before the cast to int64, which cannot hold them;
    // std::round sends 2.5 to "3" and -2.5 to "-3".
    if (! std::isfinite (value))
        return {};
    const auto whole = (juce::int64) std::round (value);
    return juce::String (whole);
}

namespace
{
float clampToRange (const juce::NormalisableRange<double>& range, double value)
{
    // Clamping happens in double before narrowing to float.
    return (float) juce::jlimit (range.start, range.end, value);
}

int roundToIndex (float value)
{
    // NaN or infinity gives -1; other values round to the nearest index, limited to -1 … 1e6.
    if (! std::isfinite (value))
        return -1;
    return (int) juce::jlimit (-1.0f, 1.0e6f, std::round (value));
}

// Lower case without blanks, so that "2 BAR", "2bar" and "2 Bar" compare equal.
juce::String normalisedDivisionText (const juce::String& text)
{
    juce::String result;
    for (auto c : text.toLowerCase())
        if (! juce::CharacterFunctions::isWhitespace (c))
            result += juce::String::charToString (c);
    return result;
}

// count lets a caller search only the first entries of names; the first match wins.
int findDivision (const juce::StringArray& names, int count, const juce::String& text)
{
    const auto wanted = normalisedDivisionText (text);
    for (int i = 0; i < count; ++i)
        if (normalisedDivisionText (names[i]) == wanted)
            return i;
    return -1;
}

juce::String divisionText (const juce::String& name, bool withUnit)
{
    // Without the unit, the text from the first "Bar" on is cut, so "2 Bar" keeps "2 " with its
    // trailing blank; names without "Bar" stay whole.
    if (withUnit || ! name.containsIgnoreCase ("Bar"))
        return name;
    return name.substring (0, name.indexOfIgnoreCase ("Bar"));
}

juce::String divisionUnit (const juce::String& name)
{
    // Anything not counted in bars is named "Note".
    return name.containsIgnoreCase ("Bar") ? "Bar" : "Note";
}
} // namespace

//==============================================================================
juce::String QXVTextToValue_Hz::operator() (float value, bool withUnit) const
{
    // Values this close to zero, -0.0 included, become plain 0 so the text carries no minus sign.
    if (std::abs (value) <= 1.1754944e-38f)
        value = 0.0f;

    const auto magnitude = std::abs (value);
    juce::String number;
    bool kilo = false;

    // Precision falls as magnitude grows: 4.567 prints with two decimals, 45.67 with one, 456.7 as
    // "457", 4567 as 4.567 with two decimals plus " kHz", 12345 as 12.345 with one.
    if (magnitude < 10.0f)
        number = QXVStoredNumber::toFixedText (value, 2);
    else if (magnitude < 100.0f)
        number = QXVStoredNumber::toFixedText (value, 1);
    else if (magnitude < 1000.0f)
        number = rounded (value);
    else if (magnitude < 10000.0f)
        number = QXVStoredNumber::toFixedText (value / 1000.0f, 2), kilo = true;
    else
        number = QXVStoredNumber::toFixedText (value / 1000.0f, 1), kilo = true;

    if (! withUnit)
        return number;
    return number + (kilo ? " kHz" : " Hz");
}

juce::String QXVTextToValue_Hz::operator() (float value) const
{
    // The switch at 1000 matches the kHz band of the display.
    return value < 1000.0f ? "Hertz" : "KiloHertz";
}

float QXVTextToValue_Hz::operator() (const juce::String& text) const
{
    // Any k marks kilohertz: every k is removed and the number scaled, so "2.5k" and "2.5 kHz"
    // both give 2500 before clamping.
    if (text.containsAnyOf ("kK"))
    {
        const auto number = readNumber (text.removeCharacters ("kK"));
        return number ? clampToRange (mRange, *number * 1000.0) : NO_VALUE;
    }
    const auto number = readNumber (text);
    return number ? clampToRange (mRange, *number) : NO_VALUE;
}

//==============================================================================
QXVTextToValue_Decibel::QXVTextToValue_Decibel (juce::NormalisableRange<double> range)
    : mRange (std::move (range)),
      mMinusInfinityThreshold (mRange.start > -24.0 ? -60.0f : (float) (int) mRange.start)
{
}

juce::String QXVTextToValue_Decibel::operator() (float value, bool withUnit) const
{
    juce::String number;
    // The threshold is -60 for ranges starting above -24, otherwise the range start truncated
    // toward zero: a range from -96.5 gives -96, and anything at or below it shows as minus
    // infinity.
    if (value <= mMinusInfinityThreshold)
    {
        number = "-" + QXVSpecialCharacters::InfinitySymbol;
    }
    else
    {
        number = QXVStoredNumber::toFixedText (value, 1);
        // Small negatives round to "-0.0"; they are shown unsigned.
        if (number == "-0.0")
            number = "0.0";
    }
    return withUnit ? number + " dB" : number;
}

juce::String QXVTextToValue_Decibel::operator() (float) const
{
    return "Decibels";
}

float QXVTextToValue_Decibel::operator() (const juce::String& text) const
{
    // The displayed "-∞ dB" (or a typed "-inf") must read back as the bottom of the range.
    if (text.contains (QXVSpecialCharacters::InfinitySymbol) || text.containsIgnoreCase ("inf"))
        return (float) mRange.start;

    const auto number = readNumber (text);
    return number ? clampToRange (mRange, *number) : NO_VALUE;
}

//==============================================================================
juce::String QXVTextToValue_Percent::operator() (float value, bool withUnit) const
{
    // The value is a fraction: 0.256 shows "26%", and the parser divides by 100, so "26" reads
    // back as 0.26.
    const auto number = rounded ((double) value * 100.0);
    return withUnit ? number + "%" : number;
}

juce::String QXVTextToValue_Percent::operator() (float) const
{
    return "Percent";
}

float QXVTextToValue_Percent::operator() (const juce::String& text) const
{
    const auto number = readNumber (text);
    return number ? clampToRange (mRange, *number / 100.0) : NO_VALUE;
}

//==============================================================================
juce::String QXVTextToValue_PercentScaled::operator() (float value, bool withUnit) const
{
    // Percent of the span: in a range of -12 … 12, the value 0 shows "50%".
    const auto number = rounded (((double) value - mRange.start) * 100.0 / (mRange.end - mRange.start));
    return withUnit ? number + "%" : number;
}

juce::String QXVTextToValue_PercentScaled::operator() (float) const
{
    return "Percent";
}

float QXVTextToValue_PercentScaled::operator() (const juce::String& text) const
{
    const auto number = readNumber (text);
    if (! number)
        return NO_VALUE;
    // The percentage is limited to 0 … 100 first, so the result never leaves the range; "50" in
    // -12 … 12 gives -12 + 24·0.5 = 0.
    const auto percent = juce::jlimit (0.0, 100.0, *number);
    return (float) (mRange.start + (mRange.end - mRange.start) * percent / 100.0);
}

//==============================================================================
juce::String QXVTextToValue_Degrees::operator() (float value, bool withUnit) const
{
    // 0.25 cycles show "90°", and "90" parses back to 0.25.
    const auto number = rounded ((double) value * 360.0);
    return withUnit ? number + QXVSpecialCharacters::DegreesSymbol : number;
}

juce::String QXVTextToValue_Degrees::operator() (float) const
{
    return "Degrees";
}

float QXVTextToValue_Degrees::operator() (const juce::String& text) const
{
    const auto number = readNumber (text);
    return number ? clampToRange (mRange, *number / 360.0) : NO_VALUE;
}

//==============================================================================
juce::String QXVTextToValue_Time::operator() (float value, bool withUnit) const
{
    // Below one second the text is in milliseconds: 0.005 s prints 5.00, 0.05 s prints 50.0, 0.5 s
    // prints "500"; 2.5 s prints "2.50 sec".
    const auto magnitude = std::abs (value);
    const auto milliseconds = (double) value * 1000.0;

    if (magnitude < 1.0f)
    {
        juce::String number;
        if (magnitude < 0.01f)
            number = QXVStoredNumber::toFixedText (milliseconds, 2);
        else if (magnitude < 0.1f)
            number = QXVStoredNumber::toFixedText (milliseconds, 1);
        else
            number = rounded (milliseconds);
        return withUnit ? number + " ms" : number;
    }

    // Without the unit, every value from one second on uses two decimals, whatever its size.
    if (! withUnit)
        return QXVStoredNumber::toFixedText (value, 2);

    if (magnitude < 10.0f)
        return QXVStoredNumber::toFixedText (value, 2) + " sec";
    if (magnitude < 100.0f)
        return QXVStoredNumber::toFixedText (value, 1) + " sec";
    return rounded (value) + " sec";
}

juce::String QXVTextToValue_Time::operator() (float value) const
{
    return value < 1.0f ? "Milliseconds" : "Seconds";
}

float QXVTextToValue_Time::operator() (const juce::String& text) const
{
    const auto number = readNumber (text);
    if (! number)
        return NO_VALUE;

    // A bare number is milliseconds; the "sec" the display writes from one second on means seconds.
    const auto lower = text.toLowerCase();
    // An "s" without "ms" means seconds: "2.5 sec" gives 2.5, while "250 ms" and a bare "250" both
    // give 0.25.
    const bool inSeconds = ! lower.contains ("ms") && lower.contains ("s");
    return clampToRange (mRange, inSeconds ? *number : *number / 1000.0);
}

//==============================================================================
juce::String QXVTextToValue_FreqRatio::operator() (float value, bool) const
{
    // With an interval of 1 the value rounds to whole steps printed without decimals; otherwise
    // one decimal is kept, so 1.5 shows "2.5".
    const double ratio = _isWholeSteps() ? std::round ((double) value) : (double) value;
    auto format = [this] (double number) { return _isWholeSteps() ? rounded (number) : QXVStoredNumber::toFixedText (number, 1); };

    // Positive steps n show n + 1, negative steps show 1/(1 − n): 3 is "4", -7 is "1/8".
    if (ratio > 0.0)
        return format (ratio + 1.0);
    if (ratio < 0.0)
        return "1/" + format (1.0 - ratio);
    return "1";
}

juce::String QXVTextToValue_FreqRatio::operator() (float) const
{
    return "Frequency Ratio";
}

float QXVTextToValue_FreqRatio::operator() (const juce::String& text) const
{
    const auto trimmed = text.trim();
    std::optional<double> value;

    // Text made only of '1' characters reads as zero steps.
    if (trimmed.isNotEmpty() && trimmed.containsOnly ("1"))
    {
        value = 0.0;
    }
    else if (trimmed.contains ("1/"))
    {
        // "1/8" has its '1' and '/' removed, leaving 8, so the value is 1 − 8 = -7.
        if (const auto x = readNumber (trimmed.removeCharacters ("1/")))
            value = 1.0 - *x;
    }
    else if (trimmed.contains ("/"))
    {
        // A fraction written without the leading one, such as "/4", reads the same way: 1 − 4 =
        // -3.
        if (const auto x = readNumber (trimmed.removeCharacters ("/")))
            value = 1.0 - *x;
    }
    else if (const auto x = readNumber (trimmed))
    {
        // A plain ratio maps back by one: "4" gives 3 steps.
        value = *x - 1.0;
    }

    if (! value)
        return NO_VALUE;
    // With whole steps the parsed value is rounded first, so "2.6" gives 2 steps.
    return clampToRange (mRange, _isWholeSteps() ? std::round (*value) : *value);
}

//==============================================================================
juce::String QXVTextToValue_LFOShapes::operator() (float value, bool) const
{
    // Index 0 and any unknown index, including the -1 for NaN, show as Sine.
    switch (roundToIndex (value))
    {
        case 1: return "Triangle";
        case 2: return "Ramp";
        case 3: return "Square";
        default: return "Sine";
    }
}

juce::String QXVTextToValue_LFOShapes::operator() (float) const
{
    return "LFO Shapes";
}

float QXVTextToValue_LFOShapes::operator() (const juce::String& text) const
{
    // Keywords are checked in this order without regard to case, and the first hit wins; "SAW" is
    // read as Ramp and "PULSE" as Square.
    const auto upper = text.toUpperCase();
    if (upper.contains ("SIN"))
        return 0.0f;
    if (upper.contains ("TRI"))
        return 1.0f;
    if (upper.contains ("RAMP") || upper.contains ("SAW"))
        return 2.0f;
    if (upper.contains ("SQU") || upper.contains ("PULSE"))
        return 3.0f;
    return NO_VALUE;
}

//==============================================================================
juce::String QXVTextToValue_NoteNameToMidiNoteBipolar::operator() (float value, bool) const
{
    if (! std::isfinite (value))
        return {};

    auto displayName = [] (double note) {
        return QXVNoteHelpers::get_note_name ((int) std::round (note))
            .replace ("#", QXVSpecialCharacters::SharpSymbol)
            .replace ("b", QXVSpecialCharacters::FlatSymbol);
    };

    // Rounding picks the sign, but the note comes from the unrounded value: 0.4 shows "0", 61
    // shows the name of note 60, and -61 shows "-" plus the name of note 60.
    const auto steps = std::round ((double) value);
    if (steps > 0.0)
        return displayName ((double) value - 1.0);
    if (steps < 0.0)
        return "-" + displayName (-1.0 - (double) value);
    return "0";
}

juce::String QXVTextToValue_NoteNameToMidiNoteBipolar::operator() (float) const
{
    return "Midi To Hz Bipolar";
}

float QXVTextToValue_NoteNameToMidiNoteBipolar::operator() (const juce::String& text) const
{
    // The editor shows "♯" and "♭"; a copied display text must parse like its plain spelling.
    auto note = QXVNoteHelpers::get_plain_accidentals (text).trim();
    if (note == "0")
        return 0.0f;

    // The range bounds, widened to whole numbers, are the limits passed to the note check.
    const int lowest = (int) std::floor (mRange.start);
    const int highest = (int) std::ceil (mRange.end);

    const bool negative = note.startsWith ("-");
    if (negative)
        note = note.trimCharactersAtStart ("-");

    if (! QXVNoteHelpers::is_valid_note_string (note, lowest, highest))
        return NO_VALUE;

    const auto midiNote = (double) QXVNoteHelpers::get_midi_note_from_note (note);
    // This inverts the display rule: note m reads as m + 1, and "-" before it gives -1 − m.
    return clampToRange (mRange, negative ? -1.0 - midiNote : midiNote + 1.0);
}

//==============================================================================
// The centre of the bipolar list is no length of bars but standing still: plain "0", as the
// other zero points show.
constexpr int BIPOLAR_ZERO_INDEX = kBipolarZero;

juce::String QXVTextToValue_SyncRateBipolar::operator() (float value, bool withUnit) const
{
    const int index = roundToIndex (value);
    // The centre is tested before the list lookup, so it never shows the list's own entry there.
    if (index == BIPOLAR_ZERO_INDEX)
        return "0";
    return divisionText (QXVTimeDivisionBipolarStrings[index], withUnit);
}

juce::String QXVTextToValue_SyncRateBipolar::operator() (float value) const
{
    const int index = roundToIndex (value);
    if (index == BIPOLAR_ZERO_INDEX)
        return "0";
    return divisionUnit (QXVTimeDivisionBipolarStrings[index]);
}

float QXVTextToValue_SyncRateBipolar::operator() (const juce::String& text) const
{
    // Only an exact "0" after trimming selects the centre; any other text goes through the name
    // search and returns its index unclamped.
    if (text.trim() == "0")
        return (float) BIPOLAR_ZERO_INDEX;

    const int found = findDivision (QXVTimeDivisionBipolarStrings, QXVTimeDivisionBipolarStrings.size(), text);
    return found < 0 ? NO_VALUE : (float) found;
}

//==============================================================================
juce::String QXVTextToValue_SyncRateInverted::operator() (float value, bool withUnit) const
{
    // An index outside the list, the -1 for NaN included, gives an empty name from StringArray, so
    // the text is empty.
    return divisionText (QXVTimeDivisionInvertedStrings[roundToIndex (value)], withUnit);
}

juce::String QXVTextToValue_SyncRateInverted::operator() (float value) const
{
    return divisionUnit (QXVTimeDivisionInvertedStrings[roundToIndex (value)]);
}

float QXVTextToValue_SyncRateInverted::operator() (const juce::String& text) const
{
    const int found = findDivision (QXVTimeDivisionInvertedStrings, QXVTimeDivisionInvertedStrings.size(), text);
    return found < 0 ? NO_VALUE : (float) found;
}

//==============================================================================
juce::String QXVTextToValue_SyncRateZeroStart::operator() (float value, bool withUnit) const
{
    // Indices are shifted by one: 1 shows the first entry of QXVTimeDivisionStrings, and 0 shows
    // "0".
    const int index = roundToIndex (value);
    if (index == 0)
        return "0";
    return divisionText (QXVTimeDivisionStrings[index - 1], withUnit);
}

juce::String QXVTextToValue_SyncRateZeroStart::operator() (float value) const
{
    const int index = roundToIndex (value);
    if (index == 0)
        return "0";
    return divisionUnit (QXVTimeDivisionStrings[index - 1]);
}

float QXVTextToValue_SyncRateZeroStart::operator() (const juce::String& text) const
{
    if (text.trim() == "0")
        return 0.0f;

    // "32 Bar" is never offered: the search stops one short of the list's end.
    const int found = findDivision (QXVTimeDivisionStrings, QXVTimeDivisionStrings.size() - 1, text);
    // found + 1 undoes the display shift, so the list's first entry reads back as 1.
    return found < 0 ? NO_VALUE : clampToRange (mRange, found + 1.0);
}
