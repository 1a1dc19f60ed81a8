#include "QXVGuardedXmlReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using Refusal = QXVGuardedXmlReader::Refusal;

bool startsWith (const char* text, size_t length, size_t at, const char* prefix)
{
    const auto prefixLength = std::strlen (prefix);
    return at + prefixLength <= length && std::memcmp (text + at, prefix, prefixLength) == 0;
}

// Whether "<?" appears anywhere but in an XML declaration that opens the text. JUCE's parser loops
// for ever on text that follows a processing instruction inside an element, and where its reading
// of a malformed tag differs from any pre-scan's, an instruction can end up there; nothing this
// plug-in writes has one but the declaration, so any other is refused wherever it stands.
bool hasProcessingInstruction (const char* text, size_t length)
{
    const auto find = [text, length] (size_t from, const char* what) {
        const auto* end = text + length;
        return (size_t) (std::search (text + from, end, what, what + std::strlen (what)) - text);
    };
    size_t from = 0;
    while (from < length && juce::CharacterFunctions::isWhitespace (text[from]))
        ++from;
    if (startsWith (text, length, from, "<?xml"))
    {
        const auto declarationEnd = find (from, "?>");
        if (declarationEnd == length)
            return true;
        from = declarationEnd + 2;
    }
    return find (from, "<?") != length;
}

// One pass over the raw text before any parser recurses into it: how deeply elements nest, and
// whether a declaration (a document type, an entity) appears. Comments, CDATA sections and
// processing instructions are skipped, as are quoted attribute values, so their brackets and
// slashes count for nothing.
Refusal scanMarkup (const char* text, size_t length, int maxDepth)
{
    const auto skipPast = [&] (size_t from, const char* terminator) {
        const auto terminatorLength = std::strlen (terminator);
        for (auto i = from; i + terminatorLength <= length; ++i)
            if (std::memcmp (text + i, terminator, terminatorLength) == 0)
                return i + terminatorLength;
        return length;
    };

    int depth = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] != '<')
            continue;
        if (startsWith (text, length, i, "<!--"))
            i = skipPast (i + 4, "-->") - 1;
        else if (startsWith (text, length, i, "<![CDATA["))
            i = skipPast (i + 9, "]]>") - 1;
        else if (startsWith (text, length, i, "<?"))
            i = skipPast (i + 2, "?>") - 1;
        else if (startsWith (text, length, i, "<!"))
            return Refusal::Declaration;
        else if (startsWith (text, length, i, "</"))
        {
            depth = std::max (0, depth - 1);
            i = skipPast (i + 2, ">") - 1;
        }
        else
        {
            char quote = 0;
            auto end = i + 1;
            for (; end < length; ++end)
            {
                if (quote != 0)
                    quote = text[end] == quote ? 0 : quote;
                else if (text[end] == '"' || text[end] == '\'')
                    quote = text[end];
                else if (text[end] == '>')
                    break;
            }
            const bool selfClosing = end < length && text[end - 1] == '/';
            if (! selfClosing && ++depth > maxDepth)
                return Refusal::TooDeep;
            i = end;
        }
    }
    return Refusal::None;
}

// The parsed tree checked again, so that everything read can be written and read back.
Refusal checkTree (const juce::XmlElement& root, const QXVGuardedXmlReader::Limits& limits)
{
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };
    int elements = 0;
    while (! pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        if (depth > limits.maxDepth)
            return Refusal::TooDeep;
        if (++elements > limits.maxElements)
            return Refusal::TooManyElements;
        for (auto* child : element->getChildIterator())
            pending.emplace_back (child, depth + 1);
    }
    return Refusal::None;
}

Refusal refusalOf (QXVRegularFileReader::Result result)
{
    switch (result)
    {
        case QXVRegularFileReader::Result::Ok:             return Refusal::None;
        case QXVRegularFileReader::Result::Missing:        return Refusal::Missing;
        case QXVRegularFileReader::Result::NotRegularFile: return Refusal::NotRegularFile;
        case QXVRegularFileReader::Result::TooLarge:       return Refusal::TooLarge;
        case QXVRegularFileReader::Result::Unreadable:     return Refusal::Unreadable;
    }
    return Refusal::Unreadable;
}
} // namespace

QXVGuardedXmlReader::Result QXVGuardedXmlReader::parse (const char* bytes, size_t length, const Limits& limits)
{
    Result result;
    const auto refuse = [&result] (Refusal refusal) {
        result.refusal = refusal;
        return std::move (result);
    };

    if (bytes == nullptr)
        return refuse (Refusal::NotXml);

    length = ::strnlen (bytes, length);
    if (startsWith (bytes, length, 0, "\xEF\xBB\xBF"))
    {
        bytes += 3;
        length -= 3;
    }

    if ((juce::int64) length > limits.maxBytes || length > (size_t) std::numeric_limits<int>::max())
        return refuse (Refusal::TooLarge);

    // JUCE walks malformed UTF-8 past the end of its buffer.
    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) length))
        return refuse (Refusal::NotText);

    if (std::count (bytes, bytes + length, '<') > limits.maxMarkupOpenings)
        return refuse (Refusal::TooMuchMarkup);

    if (hasProcessingInstruction (bytes, length))
        return refuse (Refusal::Instruction);

    if (const auto refusal = scanMarkup (bytes, length, limits.maxDepth); refusal != Refusal::None)
        return refuse (refusal);

    const auto text = juce::String::fromUTF8 (bytes, (int) length);
    // Also where the scan saw a comment: never hand JUCE a document type it might act on.
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return refuse (Refusal::Declaration);

    auto document = juce::parseXML (text);
    if (document == nullptr)
        return refuse (Refusal::NotXml);
    if (const auto refusal = checkTree (*document, limits); refusal != Refusal::None)
        return refuse (refusal);

    result.document = std::move (document);
    return result;
}

QXVGuardedXmlReader::Result QXVGuardedXmlReader::readFile (const juce::File& file, const Limits& limits)
{
    juce::MemoryBlock bytes;
    if (const auto read = QXVRegularFileReader::read (file, limits.maxBytes, bytes); read != QXVRegularFileReader::Result::Ok)
    {
        Result result;
        result.refusal = refusalOf (read);
        return result;
    }
    return parse (static_cast<const char*> (bytes.getData()), bytes.getSize(), limits);
}

juce::String QXVGuardedXmlReader::describe (Refusal refusal)
{
    switch (refusal)
    {
        case Refusal::None:            return "accepted";
        case Refusal::Missing:         return "missing";
        case Refusal::NotRegularFile:  return "not a regular file";
        case Refusal::TooLarge:        return "too large";
        case Refusal::Unreadable:      return "unreadable";
        case Refusal::NotText:         return "not UTF-8 text";
        case Refusal::Declaration:     return "holds a document type or entity declaration";
        case Refusal::Instruction:     return "holds a processing instruction";
        case Refusal::TooDeep:         return "nested too deeply";
        case Refusal::TooMuchMarkup:   return "too much markup";
        case Refusal::NotXml:          return "not well-formed XML";
        case Refusal::TooManyElements: return "too many elements";
    }
    return {};
}
