#include "OptionText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

std::vector<std::string> splitFields (const std::string& text, char separator)
{
    std::vector<std::string> fields;
    size_t start = 0;
    // Each separator found ends one field and starts the next. The text after the last separator
    // is always added, so "x," gives "x" and "".
    for (auto end = text.find (separator); end != std::string::npos; end = text.find (separator, start))
    {
        fields.push_back (text.substr (start, end - start));
        start = end + 1;
    }
    fields.push_back (text.substr (start));
    return fields;
}

bool toLong (const std::string& text, long long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll (text.c_str(), &end, 10);
    // A trailing character leaves end pointing at it, and ERANGE on overflow also fails. strtoll
    // skips leading spaces, so " 7" passes.
    return *end == 0 && errno == 0;
}

bool toDouble (const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod (text.c_str(), &end);
    // Rejects "inf", "nan" and values that overflow to infinity.
    return *end == 0 && std::isfinite (value);
}

bool toInt (const std::string& text, int& value, long long lowest, long long highest)
{
    long long wide = 0;
    // Both bounds are inclusive.
    if (! toLong (text, wide) || wide < lowest || wide > highest)
        return false;
    value = (int) wide;
    return true;
}

bool parseFractions (const std::string& text, size_t count, std::vector<double>& fractions)
{
    fractions.clear();
    for (const auto& field : splitFields (text, ','))
    {
        double fraction = 0.0;
        if (! toDouble (field, fraction) || fraction < 0.0 || fraction > 1.0)
            return false;
        fractions.push_back (fraction);
    }
    // A wrong count fails only after every field has parsed: "0.5" with count 2 returns false,
    // with fractions holding 0.5.
    return fractions.size() == count;
}
