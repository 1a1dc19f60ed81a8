#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The one way numbers become text and back wherever text outlives the call or meets the user: state
// chunks, preset files, the settings file, the values a host shows and reads back, the editor's
// number texts and the log. Never through a stream or the C library, whose formatting follows the
// locale a host may have set for the whole process (std::locale::global or setlocale): under a
// decimal comma a stored 0.25 came out as "0,25" and read back as 0.
class QXVStoredNumber
{
public:
    // The shortest text that reads back as exactly this double: "0.25", "0.30000001192092896" (a
    // float widened), "1e-07". Whole numbers keep a point and a zero ("2.0", as the toolkit wrote
    // them), so that a settings value stored again as the double it was loaded as compares equal.
    // Not finite: "inf", "-inf", "nan".
    static juce::String toText (double value);

    // Fixed notation with exactly this many digits after the point ("2.50"), rounded to nearest.
    static juce::String toFixedText (double value, int decimals);

    // What juce::String (double) shows in the C locale, in any locale: six significant digits at
    // most, no trailing zeros, an exponent for the very large and small ("0.5", "2", "1e+06"). For
    // texts the user reads and types back, and log lines.
    static juce::String toShortText (double value);

    // The text as the toolkit's value-tree-to-XML conversion gives it, but with doubles in the form
    // above whatever the locale: ints as digits, bools as "1"/"0", texts as they are.
    static juce::String toText (const juce::var& value);

    // A whole text that is one finite decimal number: blanks around it, a sign, digits with an
    // optional point and an exponent ("0.25", "-38.4", "1e-07", " 2 "). Nothing else: no comma, no
    // hex, no "inf", no trailing text.
    static std::optional<double> fromText (const juce::String& text);
    // The same for a stored value: numbers and bools as they are (finite only), texts as above.
    static std::optional<double> fromVar (const juce::var& value);
};
