#pragma once

#include <juce_core/juce_core.h>

#include <regex>
#include <string>

namespace orbitone::test
{
// Characters XML 1.0 allows in a document, written out or as a character reference.
inline bool isXmlCharacter (juce::uint32 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// What in an XML text every conforming reader refuses, older builds' included: a character XML does
// not allow, written out or as a character reference (&#4;, &#xFFFE;). Empty when there is none.
inline juce::StringArray forbiddenCharactersIn (const juce::String& text)
{
    juce::StringArray found;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = (juce::uint32) p.getAndAdvance(); ! isXmlCharacter (c))
            found.add ("U+" + juce::String::toHexString ((int) c));

    static const std::regex reference ("&#(x[0-9a-fA-F]+|[0-9]+);");
    const auto utf8 = text.toStdString();
    for (std::sregex_iterator i (utf8.begin(), utf8.end(), reference), end; i != end; ++i)
    {
        const auto digits = (*i)[1].str();
        if (digits.size() > 9)
        {
            found.add (i->str());
            continue;
        }
        const auto value = digits[0] == 'x' ? std::stoull (digits.substr (1), nullptr, 16) : std::stoull (digits);
        if (value > 0xFFFFFFFFull || ! isXmlCharacter ((juce::uint32) value))
            found.add (i->str());
    }
    return found;
}
} // namespace orbitone::test
