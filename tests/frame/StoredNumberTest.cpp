// Stored numbers are written and read the same whatever locale a host set for the process, and every
// double (and every float widened to one) comes back bit for bit.
#include "support/ScopedProcessLocale.h"

#include "frame/QXVStoredNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace orbitone::test;

namespace
{
// Reinterprets the bytes of one type as another through memcpy rather than a pointer cast, which
// C++ allows for trivially copyable types of the same size.
template <typename To, typename From>
To bitsAs (From from)
{
    // Refuses at compile time any pair of unequal sizes, which is why the float case further down
    // narrows the 64-bit random value to std::uint32_t first.
    static_assert (sizeof (To) == sizeof (From));
    To to;
    std::memcpy (&to, &from, sizeof (to));
    return to;
}

// Hand-picked edge cases followed by 40000 random bit patterns, of which only the finite ones are
// kept.
std::vector<double> sampleDoubles()
{
    // Signed zero, the smallest subnormal (5e-324), the smallest normal double, both extremes and
    // the double just above 1.0 are where a shortest round-trip text is hardest to get right.
    std::vector<double> values { 0.0, -0.0, 0.25, 0.1, 1.0 / 3.0, 2.0, -5000.0, 123456789.0, 1e-7, 1e21, 5e-324, 2.2250738585072014e-308,
                                 std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), std::nextafter (1.0, 2.0) };
    // A widened float keeps a float's short mantissa but prints long as a double; for example 0.3f
    // becomes 0.30000001192092896. 1.0e-40f is subnormal as a float.
    for (float f : { 0.3f, -38.4f, 0.8333333f, 0.5846252f, 1.0e-40f, std::numeric_limits<float>::max() })
        values.push_back ((double) f);

    // A fixed seed gives the same values on every run, so a failure can be reproduced.
    std::mt19937_64 random (20240611);
    for (int i = 0; i < 20000; ++i)
    {
        // Drawing bit patterns rather than magnitudes spreads the values over every exponent; NaN
        // and infinity are skipped because fromText refuses them.
        const auto asDouble = bitsAs<double> (random());
        if (std::isfinite (asDouble))
            values.push_back (asDouble);
        const auto asFloat = bitsAs<float> ((std::uint32_t) random());
        if (std::isfinite (asFloat))
            values.push_back ((double) asFloat);
    }
    return values;
}

// Comparing bits, not values, tells 0.0 from -0.0, which == treats as equal.
bool sameBits (double a, double b) { return bitsAs<std::uint64_t> (a) == bitsAs<std::uint64_t> (b); }

// Older builds read some stored numbers with the toolkit's reader, which keeps 17 digits counting the
// zeros after the point, reads anything below 1e-308 as 0 and wrote the largest doubles rounded up
// past the largest: it must read our texts as nearly the same numbers.
bool isInToolkitRange (double value) { return value == 0.0 || (std::abs (value) > 1e-300 && std::abs (value) < 1e300); }
bool readsNearlyAsTheToolkitDid (const juce::String& text, double value)
{
    // Values outside the old reader's range pass without a check; the rest must read back within a
    // relative error of 1e-11.
    return ! isInToolkitRange (value) || std::abs (text.getDoubleValue() - value) <= std::abs (value) * 1e-11;
}
} // namespace

TEST (StoredNumber, EveryDoubleReadsBackBitForBitAndIsWrittenAlikeInEveryLocale)
{
    // Every text is first written in the process's starting locale, so each can be compared with
    // what the same value gives under a decimal comma.
    const auto values = sampleDoubles();
    std::vector<juce::String> inC;
    for (const auto value : values)
        inC.push_back (QXVStoredNumber::toText (value));

    const ScopedProcessLocale german (DECIMAL_COMMA_LOCALE);
    ASSERT_TRUE (german.isSet()) << "the " << DECIMAL_COMMA_LOCALE << " locale is missing (tools/install-deps.sh makes it)";
    // Proves the locale switch reached the toolkit's own formatting; without it the test could
    // pass without ever exercising a decimal comma.
    ASSERT_EQ (juce::String (0.5), "0,5") << "the toolkit's own formatting follows the process's locale here";

    int failures = 0;
    // Stops after ten failures so that a broad fault does not flood the log with thousands of
    // messages.
    for (size_t i = 0; i < values.size() && failures < 10; ++i)
    {
        const auto text = QXVStoredNumber::toText (values[i]);
        const auto read = QXVStoredNumber::fromText (text);
        // A value passes only if its text is unchanged by the locale, reads back to the same bits,
        // and still reads nearly right with the toolkit's reader.
        const bool ok = text == inC[i] && read.has_value() && sameBits (*read, values[i])
                        && readsNearlyAsTheToolkitDid (text, values[i]);
        if (! ok)
            ++failures;
        EXPECT_TRUE (ok) << "value " << values[i] << ": written \"" << text << "\" (in C \"" << inC[i] << "\")";
    }
}

TEST (StoredNumber, TextsHaveTheFormOlderReadersTook)
{
    const struct
    {
        double value;
        const char* text;
    } written[] = {
        { 0.25, "0.25" },   { 2.0, "2.0" },    { -0.0, "-0.0" },     { -5000.0, "-5000.0" },          { 1e-7, "1e-07" },
        { 1e21, "1e+21" },  { 0.1, "0.1" },    { (double) 0.3f, "0.30000001192092896" },
    };
    for (const auto& c : written)
        EXPECT_EQ (QXVStoredNumber::toText (c.value), c.text) << c.value;
    // The juce::var overload writes an int or a bool as a whole number and passes a string through
    // unchanged, even when it is not a valid number.
    EXPECT_EQ (QXVStoredNumber::toText (juce::var (0.25)), "0.25");
    EXPECT_EQ (QXVStoredNumber::toText (juce::var (7)), "7");
    EXPECT_EQ (QXVStoredNumber::toText (juce::var (true)), "1");
    EXPECT_EQ (QXVStoredNumber::toText (juce::var ("0,25")), "0,25") << "a text stays a text";

    const struct
    {
        const char* text;
        std::optional<double> expected;
    } read[] = {
        { "0.25", 0.25 },     { " -38.4 ", -38.4 }, { "+1.5", 1.5 },    { "1e-07", 1e-7 },   { "1E3", 1000.0 },  { ".5", 0.5 },
        { "7", 7.0 },
        // What older builds wrote: sixteen decimals, trailing zeros trimmed.
        { "0.300000011920929", 0.300000011920929 },
        { "0,25", std::nullopt }, { "0x10", std::nullopt }, { "inf", std::nullopt }, { "nan", std::nullopt }, { "1e400", std::nullopt },
        { "", std::nullopt },     { "1.5 sec", std::nullopt }, { "+-1", std::nullopt }, { "--1", std::nullopt }, { "1e", std::nullopt },
    };
    // Accepted: surrounding spaces, a leading plus, exponents and a missing leading zero. Refused:
    // a decimal comma, hexadecimal, inf, nan, an overflowing 1e400, empty text, trailing words,
    // doubled signs and a bare exponent.
    for (const auto& c : read)
        EXPECT_EQ (QXVStoredNumber::fromText (c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ (QXVStoredNumber::fromVar (juce::var (3)), 3.0);
    // fromVar refuses a non-finite number and a void var, just as fromText does.
    EXPECT_EQ (QXVStoredNumber::fromVar (juce::var (std::numeric_limits<double>::infinity())), std::nullopt);
    EXPECT_EQ (QXVStoredNumber::fromVar (juce::var()), std::nullopt);
}

// What older builds wrote in the C locale reads as the toolkit's reader read it.
TEST (StoredNumber, NumbersOlderBuildsWroteReadAsTheyDid)
{
    for (const auto value : sampleDoubles())
    {
        // Values the toolkit's reader could not take are left out, so only texts older builds
        // could have written are checked.
        if (! isInToolkitRange (value))
            continue;
        const auto written = juce::var (value).toString();
        const auto read = QXVStoredNumber::fromText (written);
        ASSERT_TRUE (read.has_value()) << written;
        ASSERT_TRUE (readsNearlyAsTheToolkitDid (written, *read)) << written;
    }
}

// The editor and the log show numbers as juce::String (double) does in the C locale; under a
// decimal comma that gave "0,5".
TEST (StoredNumber, ShortTextsAreTheToolkitsInTheCLocaleInEveryLocale)
{
    std::mt19937 random (11);
    // An exponent drawn from -12 to 12, with the sign alternating, spreads magnitudes over 24
    // decades.
    std::uniform_real_distribution<double> exponent (-12.0, 12.0);
    std::vector<double> cases { 0.5, 2.0, -0.25, 1.0e6, 999999.5, 123456.0, 1234567.0, 1.5e-7, 0.0001, 1.0 / 3.0, (double) 0.3f, 0.0,
                                -0.0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };
    for (int i = 0; i < 2000; ++i)
        cases.push_back ((i % 2 == 0 ? 1.0 : -1.0) * std::pow (10.0, exponent (random)));
    std::vector<juce::String> inC;
    for (const auto value : cases)
    {
        // The reference is the toolkit's own formatting, taken before the locale changes.
        inC.push_back (juce::String (value));
        EXPECT_EQ (QXVStoredNumber::toShortText (value), inC.back()) << value;
    }

    const ScopedProcessLocale german (DECIMAL_COMMA_LOCALE);
    ASSERT_TRUE (german.isSet());
    EXPECT_EQ (QXVStoredNumber::toShortText (1.5), "1.5");
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_EQ (QXVStoredNumber::toShortText (cases[i]), inC[i]) << cases[i];
}

TEST (StoredNumber, FixedDecimalsAreTheCLocalesInEveryLocale)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> spread (-20000.0, 20000.0);
    // These cases put the rounding on the last kept decimal and give numbers of four or more whole
    // digits.
    std::vector<std::pair<double, int>> cases { { 2.5, 2 }, { -0.04, 1 }, { 0.005, 2 }, { 1234.5678, 1 }, { 12000.0, 1 } };
    for (int i = 0; i < 2000; ++i)
        cases.emplace_back (spread (random), 1 + i % 3);
    std::vector<juce::String> inC;
    for (const auto& [value, decimals] : cases)
    {
        inC.push_back (juce::String (value, decimals));
        EXPECT_EQ (QXVStoredNumber::toFixedText (value, decimals), inC.back()) << value << " with " << decimals;
    }

    const ScopedProcessLocale german (DECIMAL_COMMA_LOCALE);
    ASSERT_TRUE (german.isSet());
    EXPECT_EQ (QXVStoredNumber::toFixedText (2.5, 2), "2.50");
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_EQ (QXVStoredNumber::toFixedText (cases[i].first, cases[i].second), inC[i]) << cases[i].first;
}
