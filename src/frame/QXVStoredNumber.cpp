#include "QXVStoredNumber.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

juce::String QXVStoredNumber::toText (double value)
{
    // The shortest digits that read back as the same double, in the C library's notation.
    std::array<char, 32> buffer {};
    const auto written = std::to_chars (buffer.data(), buffer.data() + buffer.size(), value);
    if (written.ec != std::errc())
        return {};

    std::string_view text (buffer.data(), (size_t) (written.ptr - buffer.data()));
    juce::String result (text.data(), text.size());
    if (std::isfinite (value) && text.find_first_of (".e") == std::string_view::npos)
        result << ".0";
    return result;
}

juce::String QXVStoredNumber::toFixedText (double value, int decimals)
{
    // Room for the 309 digits of the largest double before the point.
    std::array<char, 400> buffer {};
    decimals = juce::jlimit (0, 60, decimals);
    const auto written = std::to_chars (buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    if (written.ec != std::errc())
        return {};
    return juce::String (buffer.data(), (size_t) (written.ptr - buffer.data()));
}

juce::String QXVStoredNumber::toShortText (double value)
{
    // printf's %.6g in the C locale, as the toolkit's stream writes a double by default.
    std::array<char, 32> buffer {};
    const auto written = std::to_chars (buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 6);
    if (written.ec != std::errc())
        return {};
    return juce::String (buffer.data(), (size_t) (written.ptr - buffer.data()));
}

juce::String QXVStoredNumber::toText (const juce::var& value)
{
    if (value.isDouble())
        return toText ((double) value);
    // Ints, bools and texts: the toolkit's own conversions involve no locale.
    return value.toString();
}

std::optional<double> QXVStoredNumber::fromText (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    const auto* first = utf8.data();
    const auto* last = first + utf8.size();
    if (first == last)
        return std::nullopt;
    // from_chars takes a minus sign only.
    if (*first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+')
        ++first;

    double number = 0.0;
    const auto [end, error] = std::from_chars (first, last, number, std::chars_format::general);
    if (error != std::errc() || end != last || ! std::isfinite (number))
        return std::nullopt;
    return number;
}

std::optional<double> QXVStoredNumber::fromVar (const juce::var& value)
{
    if (value.isString())
        return fromText (value.toString());
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        const auto number = (double) value;
        if (std::isfinite (number))
            return number;
    }
    return std::nullopt;
}
