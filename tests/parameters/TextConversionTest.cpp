// Value texts, unit names and typed-text reading of every converter kind, and the frequency curve.

#include "frame/QXVSharedDefines.h"
#include "parameters/QXVParameterCustomCurve_Hz.h"
#include "parameters/QXVTextToValue.h"
#include "ui/toolkit/QXVGraphicHelpers.h"
#include "support/ScopedProcessLocale.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
using Range = juce::NormalisableRange<double>;

// Holds three callables so that each table row can exercise all three conversions of one converter
// kind through the same interface.
struct Converter
{
    std::function<juce::String (float, bool)> valueToText;
    std::function<juce::String (float)> unitName;
    std::function<float (const juce::String&)> textToValue;
};

// Builds Kind three times from the same range, one object per std::function, so Kind must be
// callable with each of the three signatures.
template <typename Kind>
Converter make (Range range)
{
    return { Kind (range), Kind (range), Kind (range) };
}

// The -60 floor is shown as minus infinity, and typed text reading as minus infinity comes back as
// -60.
const Range decibelRange { -60.0, 12.0, 0.0, 1.0 };
// Symmetric around zero, so negative frequencies exist, and typed "9k" is limited to 5000.
const Range hzRange { -5000.0, 5000.0, 0.0, 1.0 };
const Range filterRange { 20.0, 20000.0, 0.0, 1.0 };

Converter hz() { return make<QXVTextToValue_Hz> (hzRange); }
Converter decibel() { return make<QXVTextToValue_Decibel> (decibelRange); }
Converter percent() { return make<QXVTextToValue_Percent> (Range (0.0, 1.5, 0.0, 1.0)); }
Converter bipolarPercent() { return make<QXVTextToValue_Percent> (Range (-1.0, 1.0, 0.0, 1.0)); }
// Shows the value as a share of the range: 1.0 of 0 to 2 reads "50%", and typed "25%" gives 0.5.
Converter percentScaled() { return make<QXVTextToValue_PercentScaled> (Range (0.0, 2.0, 0.0, 1.0)); }
// The value counts turns, so 0.5 shows as 180 degrees and typed "90" gives 0.25.
Converter degrees() { return make<QXVTextToValue_Degrees> (Range (-0.5, 0.5, 0.0, 1.0)); }
Converter time() { return make<QXVTextToValue_Time> (Range (0.0, 200.0, 0.0, 1.0)); }
// Its 2-second top lets the test check that "5 sec" is limited to 2.
Converter delayTime() { return make<QXVTextToValue_Time> (Range (0.0, 2.0, 0.0, 0.2)); }
// An interval of 1 makes whole steps. Step n of zero or more shows as n + 1, and a negative n
// shows as 1/(1 - n). So -7 gives "1/8", 3 gives "4", and 2.6 snaps to 3.
Converter ratio() { return make<QXVTextToValue_FreqRatio> (Range (-7.0, 7.0, 1.0, 1.0)); }
// Without the interval a decimal survives: 0.5 shows "1.5", and -1.5 shows "1/(1 + 1.5)", that is
// "1/2.5".
Converter ratioContinuous() { return make<QXVTextToValue_FreqRatio> (Range (-7.0, 7.0, 0.0, 1.0)); }
// Indices 0 to 3 each name a shape. An index outside the list, such as 7, shows "Sine".
Converter shapes() { return make<QXVTextToValue_LFOShapes> (Range (0.0, 3.0, 1.0, 1.0)); }
// The final true asks for a skew symmetric about the centre. Positive values are note numbers (61
// shows "C3"), negative ones get a leading minus ("-A3" for -70), and 0 shows "0".
Converter notes() { return make<QXVTextToValue_NoteNameToMidiNoteBipolar> (Range (-109.0, 109.0, 1.0, 1.0, true)); }
// 57 steps with 28 at the centre showing "0"; 41 is "1/4", 0 is "-1/128", and 57, past the end,
// shows empty text.
Converter syncBipolar() { return make<QXVTextToValue_SyncRateBipolar> (Range (0.0, 56.0, 1.0, 0.75, true)); }
Converter syncInverted() { return make<QXVTextToValue_SyncRateInverted> (Range (0.0, 27.0, 1.0, 1.0)); }
Converter syncZeroStart() { return make<QXVTextToValue_SyncRateZeroStart> (Range (0.0, 24.0, 1.0, 1.0)); }

// The display symbols are used both in the expected texts and as typed text, so whatever is shown
// must also read back.
const juce::String sharp = QXVSpecialCharacters::SharpSymbol;
const juce::String minusInfinity = "-" + QXVSpecialCharacters::InfinitySymbol;

// Some results differ only in small ways. Seconds without a unit keep two decimals ("15.00"),
// while with the unit they show "15.0 sec". Bar texts without a unit keep a trailing blank. The
// unit name follows the signed value, so -2500 shows "-2.50 kHz" but is named "Hertz". A value
// just under zero dB shows "0.0", never "-0.0".
TEST (TextConversion, ValuesShowAsText)
{
    struct Case
    {
        const char* what;
        Converter converter;
        float value;
        juce::String withUnit;
        juce::String withoutUnit;
        juce::String unit;
    };

    const Case cases[] {
        { "Hz two decimals", hz(), 5.5f, "5.50 Hz", "5.50", "Hertz" },
        { "Hz one decimal", hz(), 12.345f, "12.3 Hz", "12.3", "Hertz" },
        { "Hz rounded", hz(), 440.0f, "440 Hz", "440", "Hertz" },
        { "kHz two decimals", hz(), 1500.0f, "1.50 kHz", "1.50", "KiloHertz" },
        { "kHz one decimal", hz(), 12000.0f, "12.0 kHz", "12.0", "KiloHertz" },
        { "negative kHz keeps its sign; unit on the signed value", hz(), -2500.0f, "-2.50 kHz", "-2.50", "Hertz" },
        { "tiny Hz is zero", hz(), 1.0e-39f, "0.00 Hz", "0.00", "Hertz" },
        { "dB at the floor", decibel(), -60.0f, minusInfinity + " dB", minusInfinity, "Decibels" },
        { "dB below the floor", decibel(), -75.0f, minusInfinity + " dB", minusInfinity, "Decibels" },
        { "dB negative zero", decibel(), -0.04f, "0.0 dB", "0.0", "Decibels" },
        { "dB top", decibel(), 12.0f, "12.0 dB", "12.0", "Decibels" },
        { "dB just above the floor", decibel(), -59.9f, "-59.9 dB", "-59.9", "Decibels" },
        { "percent", percent(), 0.5f, "50%", "50", "Percent" },
        { "percent above 100", percent(), 1.5f, "150%", "150", "Percent" },
        { "bipolar percent", bipolarPercent(), -0.256f, "-26%", "-26", "Percent" },
        { "percent of the range", percentScaled(), 1.0f, "50%", "50", "Percent" },
        { "degrees", degrees(), 0.5f, "180" + QXVSpecialCharacters::DegreesSymbol, "180", "Degrees" },
        { "negative degrees", degrees(), -0.25f, "-90" + QXVSpecialCharacters::DegreesSymbol, "-90", "Degrees" },
        { "5 ms", time(), 0.005f, "5.00 ms", "5.00", "Milliseconds" },
        { "50 ms", time(), 0.05f, "50.0 ms", "50.0", "Milliseconds" },
        { "500 ms", time(), 0.5f, "500 ms", "500", "Milliseconds" },
        { "1.5 sec", time(), 1.5f, "1.50 sec", "1.50", "Seconds" },
        { "15 sec", time(), 15.0f, "15.0 sec", "15.00", "Seconds" },
        { "150 sec", time(), 150.0f, "150 sec", "150.00", "Seconds" },
        { "ratio below", ratio(), -7.0f, "1/8", "1/8", "Frequency Ratio" },
        { "ratio unity", ratio(), 0.0f, "1", "1", "Frequency Ratio" },
        { "ratio above", ratio(), 3.0f, "4", "4", "Frequency Ratio" },
        { "ratio rounds on whole steps", ratio(), 2.6f, "4", "4", "Frequency Ratio" },
        { "continuous ratio keeps a decimal", ratioContinuous(), 0.5f, "1.5", "1.5", "Frequency Ratio" },
        { "continuous ratio below", ratioContinuous(), -1.5f, "1/2.5", "1/2.5", "Frequency Ratio" },
        { "shape", shapes(), 2.0f, "Ramp", "Ramp", "LFO Shapes" },
        { "shape outside", shapes(), 7.0f, "Sine", "Sine", "LFO Shapes" },
        { "note above zero", notes(), 61.0f, "C3", "C3", "Midi To Hz Bipolar" },
        { "note with a sharp", notes(), 67.0f, "F" + sharp + "3", "F" + sharp + "3", "Midi To Hz Bipolar" },
        { "note below zero", notes(), -70.0f, "-A3", "-A3", "Midi To Hz Bipolar" },
        { "lowest note", notes(), 1.0f, "C-2", "C-2", "Midi To Hz Bipolar" },
        { "note zero", notes(), 0.0f, "0", "0", "Midi To Hz Bipolar" },
        { "bipolar centre", syncBipolar(), 28.0f, "0", "0", "0" },
        { "bipolar note value", syncBipolar(), 41.0f, "1/4", "1/4", "Note" },
        { "bipolar negative", syncBipolar(), 0.0f, "-1/128", "-1/128", "Note" },
        { "bipolar outside", syncBipolar(), 57.0f, "", "", "Note" },
        { "inverted 2 Bar", syncInverted(), 7.0f, "2 Bar", "2 ", "Bar" },
        { "inverted 1.5 Bar", syncInverted(), 8.0f, "1.5 Bar", "1.5 ", "Bar" },
        { "zero start 0", syncZeroStart(), 0.0f, "0", "0", "0" },
        { "zero start 1/4", syncZeroStart(), 16.0f, "1/4", "1/4", "Note" },
        { "zero start 2 Bar", syncZeroStart(), 24.0f, "2 Bar", "2 ", "Bar" },
    };

    // The same texts whatever locale the host set for the process: hosts show them and read them back.
    for (const char* locale : { "C", orbitone::test::DECIMAL_COMMA_LOCALE })
    {
        // ASSERT makes the test fail outright when the decimal-comma locale cannot be set; the
        // rows would otherwise pass without that locale ever being tested.
        const orbitone::test::ScopedProcessLocale scoped (locale);
        ASSERT_TRUE (scoped.isSet()) << locale;
        for (const auto& c : cases)
        {
            // Every failure in this block then names the row and the locale it ran in.
            SCOPED_TRACE (std::string (c.what) + " in the locale " + locale);
            EXPECT_EQ (c.converter.valueToText (c.value, true), c.withUnit);
            EXPECT_EQ (c.converter.valueToText (c.value, false), c.withoutUnit);
            EXPECT_EQ (c.converter.unitName (c.value), c.unit);
        }
    }
}

// Typed numbers are limited to the range, and text naming no number gives NaN. A k suffix of
// either case multiplies by 1000, and a bare time is taken as milliseconds. A ratio reverses the
// display rule: "1/4" is 1/(1 - n), so n = -3, and "1/20" gives -19, which is limited to -7. "2.4"
// is step 1.4, which rounds to 1. For zero start, "16 Bar" is limited to 24 but "32 Bar" names
// nothing.
TEST (TextConversion, TypedTextReadsAsValues)
{
    struct Case
    {
        const char* what;
        Converter converter;
        juce::String text;
        float expected; // NaN: names no value, the parameter keeps its current one
    };

    // NaN never compares equal, so rows expecting it are checked with std::isnan instead of a
    // comparison.
    const auto none = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] {
        { "Hz", hz(), "440", 440.0f },
        { "Hz with unit", hz(), "440 Hz", 440.0f },
        { "kHz", hz(), "2.5k", 2500.0f },
        { "kHz with unit", hz(), "2.5 kHz", 2500.0f },
        { "Hz clamped", hz(), "9k", 5000.0f },
        { "Hz negative", hz(), "-1.2K", -1200.0f },
        { "Hz exponent", hz(), "1e3", 1000.0f },
        { "Hz nothing", hz(), "loud", none },
        { "k alone is no number", hz(), "k", none },
        { "dB", decibel(), "-6 dB", -6.0f },
        { "dB clamped", decibel(), "30", 12.0f },
        { "dB shown minus infinity reads back", decibel(), minusInfinity + " dB", -60.0f },
        { "dB typed -inf", decibel(), "-inf", -60.0f },
        { "dB nothing", decibel(), "dB", none },
        { "percent", percent(), "50%", 0.5f },
        { "percent with blank", percent(), " 50 %", 0.5f },
        { "percent clamped", percent(), "-20", 0.0f },
        { "percent empty", percent(), "", none },
        { "percent of the range", percentScaled(), "25%", 0.5f },
        { "percent of the range limited", percentScaled(), "150", 2.0f },
        { "degrees", degrees(), "90", 0.25f },
        { "degrees clamped", degrees(), "-400", -0.5f },
        { "bare time is milliseconds", time(), "250", 0.25f },
        { "milliseconds", time(), "250 ms", 0.25f },
        { "displayed seconds read back", time(), "1.50 sec", 1.5f },
        { "seconds short", time(), "2s", 2.0f },
        { "seconds long", time(), "15.0 seconds", 15.0f },
        { "msec", time(), "5 msec", 0.005f },
        { "time clamped", delayTime(), "5 sec", 2.0f },
        { "time nothing", time(), "sec", none },
        { "ratio fraction", ratio(), "1/4", -3.0f },
        { "ratio whole", ratio(), "4", 3.0f },
        { "ratio one", ratio(), "1", 0.0f },
        { "ratio bare fraction", ratio(), "/3", -2.0f },
        { "ratio rounds", ratio(), "2.4", 1.0f },
        { "ratio clamped", ratio(), "1/20", -7.0f },
        { "ratio empty", ratio(), "", none },
        { "ratio nothing", ratio(), "x", none },
        { "shape", shapes(), "triangle", 1.0f },
        { "shape saw", shapes(), "Saw", 2.0f },
        { "shape pulse", shapes(), "PULSE", 3.0f },
        { "shape unknown", shapes(), "blob", none },
        { "note", notes(), "C3", 61.0f },
        { "note lower case sharp", notes(), "f#3", 67.0f },
        { "note negative", notes(), "-A3", -70.0f },
        { "note with display sharp", notes(), "F" + sharp + "3", 67.0f },
        { "note negative with display sharp", notes(), "-C" + sharp + "3", -62.0f },
        { "note zero", notes(), "0", 0.0f },
        { "note unknown", notes(), "xyz", none },
        { "note unknown negative", notes(), "-xyz", none },
        { "bipolar division", syncBipolar(), "2bar", 33.0f },
        { "bipolar division spacing", syncBipolar(), "-1/4 D", 17.0f },
        { "bipolar typed zero", syncBipolar(), "0", 28.0f },
        { "bipolar zero by its list name", syncBipolar(), "0 Bar", 28.0f },
        { "inverted division", syncInverted(), "2 BAR", 7.0f },
        { "inverted triplet", syncInverted(), "1/1t", 11.0f },
        { "inverted no match", syncInverted(), "fast", none },
        { "zero start division", syncZeroStart(), "1/4", 16.0f },
        { "zero start typed zero", syncZeroStart(), "0", 0.0f },
        { "zero start clamped", syncZeroStart(), "16 Bar", 24.0f },
        { "zero start never 32 Bar", syncZeroStart(), "32 Bar", none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto value = c.converter.textToValue (c.text);
        // EXPECT_NEAR would fail on a NaN result, so a NaN expectation takes its own branch.
        if (std::isnan (c.expected))
            EXPECT_TRUE (std::isnan (value)) << value;
        else
            EXPECT_NEAR (value, c.expected, 1e-6f);
    }
}

// readNumber skips leading blanks and takes an optional sign, and it needs at least one digit ("-"
// and "." give nothing). An exponent counts only when digits follow it, so "3e" reads 3. Trailing
// text is ignored, "inf" is refused, and an empty optional means no number.
TEST (TextConversion, NumbersAreReadLikeADecimalReader)
{
    struct Case
    {
        const char* text;
        std::optional<double> number;
    };
    const Case cases[] { { "  -12.5e2xyz", -1250.0 }, { "+.5", 0.5 }, { "7.", 7.0 }, { "3e", 3.0 },
                         { "1e-2", 0.01 },            { "abc", {} }, { "-", {} },  { ".", {} },
                         { "inf", {} },               { "", {} } };
    for (const auto& c : cases)
        EXPECT_EQ (QXVTextToValueBase::readNumber (c.text), c.number) << c.text;
}

// The curve object supplies the two mapping functions to NormalisableRange's function-based
// constructor. A factor of 3 bends the 20 Hz to 20 kHz range so that 10 kHz sits near 0.8997, not
// near the linear 0.5.
TEST (TextConversion, FrequencyCurve)
{
    const QXVParameterCustomCurve_Hz three (3.0f);
    const Range filter (20.0, 20000.0, three.from0to1(), three.to0to1());
    EXPECT_DOUBLE_EQ (filter.convertTo0to1 (20.0), 0.0);
    EXPECT_NEAR (filter.convertTo0to1 (20000.0), 1.0, 1e-6);
    EXPECT_NEAR (filter.convertTo0to1 (10000.0), 0.8997, 1e-4);
    // A round trip through the curve must return 440 within a relative 1e-5.
    EXPECT_NEAR (filter.convertFrom0to1 (filter.convertTo0to1 (440.0)), 440.0, 440.0 * 1e-5);

    const QXVParameterCustomCurve_Hz two (2.0f);
    const Range bipolar (-5000.0, 5000.0, two.from0to1(), two.to0to1());
    // The bipolar curve puts zero exactly at the centre in both directions.
    EXPECT_DOUBLE_EQ (bipolar.convertTo0to1 (0.0), 0.5);
    EXPECT_DOUBLE_EQ (bipolar.convertFrom0to1 (0.5), 0.0);
    EXPECT_NEAR (bipolar.convertTo0to1 (-5000.0), 0.0, 1e-6);
    EXPECT_NEAR (bipolar.convertTo0to1 (5000.0), 1.0, 1e-6);
    EXPECT_NEAR (bipolar.convertFrom0to1 (0.75), 5000.0 * 9.0 / 99.0, 1e-2);      // B^(0.5) - 1 over B - 1
    EXPECT_NEAR (bipolar.convertFrom0to1 (0.25), -5000.0 * 9.0 / 99.0, 1e-2);
    // The bipolar curve is mirrored about 0.5, so -1000 lies as far below the centre as 1000 lies
    // above it.
    EXPECT_NEAR (bipolar.convertTo0to1 (-1000.0), 1.0 - bipolar.convertTo0to1 (1000.0), 1e-6);

    // Values outside the range are limited before the curve sees them.
    EXPECT_DOUBLE_EQ (filter.convertTo0to1 (5.0), 0.0);
    EXPECT_NEAR (bipolar.convertTo0to1 (9000.0), 1.0, 1e-6);
}
} // namespace
