#include "QXVGuardedXmlReader.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using Refusal = QXVGuardedXmlReader::Refusal;

// Builds the tree from expat's events. Every handler checks its limit before anything is kept, and
// a refusal stops the parser at once.
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser parser, const QXVGuardedXmlReader::Limits& limits) : mParser (parser), mLimits (limits)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &TreeBuilder::startElement, &TreeBuilder::endElement);
        XML_SetStartDoctypeDeclHandler (parser, &TreeBuilder::startDoctype);
        XML_SetEntityDeclHandler (parser, &TreeBuilder::entityDeclaration);
        XML_SetProcessingInstructionHandler (parser, &TreeBuilder::processingInstruction);
    }

    Refusal refusal = Refusal::None;
    std::unique_ptr<juce::XmlElement> root;

private:
    XML_Parser mParser;
    const QXVGuardedXmlReader::Limits& mLimits;
    std::vector<juce::XmlElement*> mOpen; // the path from the root to the element being read
    int mElements = 0;
    int mAttributes = 0;

    void refuse (Refusal why)
    {
        if (refusal == Refusal::None)
            refusal = why;
        XML_StopParser (mParser, XML_FALSE);
    }

    static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = of (userData);
        if (self.refusal != Refusal::None)
            return;
        if ((int) self.mOpen.size() + 1 > self.mLimits.maxDepth)
            return self.refuse (Refusal::TooDeep);
        if (++self.mElements > self.mLimits.maxElements)
            return self.refuse (Refusal::TooManyElements);

        int count = 0;
        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            if (++count > self.mLimits.maxAttributesPerElement || ++self.mAttributes > self.mLimits.maxAttributes)
                return self.refuse (Refusal::TooManyAttributes);
            if (std::strlen (attribute[1]) > (size_t) self.mLimits.maxAttributeValueBytes)
                return self.refuse (Refusal::AttributeTooLong);
        }

        // Names are pooled by the toolkit for the life of the process.
        if (std::strlen (name) > QXVGuardedXmlReader::MAX_NAME_BYTES)
            return self.refuse (Refusal::NameTooLong);
        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            if (std::strlen (attribute[0]) > QXVGuardedXmlReader::MAX_NAME_BYTES)
                return self.refuse (Refusal::NameTooLong);

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attribute[0])), juce::String::fromUTF8 (attribute[1]));

        auto* added = element.get();
        if (self.mOpen.empty())
            self.root = std::move (element);
        else
            self.mOpen.back()->addChildElement (element.release());
        self.mOpen.push_back (added);
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& self = of (userData);
        if (! self.mOpen.empty())
            self.mOpen.pop_back();
    }

    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse (Refusal::Declaration);
    }

    static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                           const XML_Char*, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse (Refusal::Declaration);
    }

    static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse (Refusal::Instruction);
    }
};

struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};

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

bool startsWithUtf16ByteOrderMark (const char* bytes, size_t length)
{
    return length >= 2
           && ((bytes[0] == '\xFE' && bytes[1] == '\xFF') || (bytes[0] == '\xFF' && bytes[1] == '\xFE'));
}

bool isXmlCharacter (juce::uint32 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isDigitOf (char c, bool hex)
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Older builds wrote a character that XML forbids (a control, a surrogate, U+FFFE, U+FFFF: texts
// the toolkit decoded from file names in another encoding) as a character reference such as &#4;
// or &#65534;, which expat refuses, and with it the whole document. Each such reference is given
// to expat as &#65533;, U+FFFD, where a reference means a character: in attribute values and
// element text, not in comments, CDATA sections or instructions. A reference to 0, which no build
// wrote, stays as it is and is refused. Returns false when nothing needed rewriting.
bool rewriteForbiddenReferences (const char* bytes, size_t length, std::string& rewritten)
{
    if (::memmem (bytes, length, "&#", 2) == nullptr)
        return false;

    const auto startsWith = [bytes, length] (size_t at, std::string_view text) {
        return length - at >= text.size() && std::memcmp (bytes + at, text.data(), text.size()) == 0;
    };
    const auto skipPast = [bytes, length] (size_t at, std::string_view terminator) {
        const auto* found = static_cast<const char*> (::memmem (bytes + at, length - at, terminator.data(), terminator.size()));
        return found != nullptr ? (size_t) (found - bytes) + terminator.size() : length;
    };

    size_t copied = 0;
    size_t at = 0;
    while (at < length)
    {
        if (bytes[at] == '<')
        {
            if (startsWith (at, "<!--"))
                at = skipPast (at + 4, "-->");
            else if (startsWith (at, "<![CDATA["))
                at = skipPast (at + 9, "]]>");
            else if (startsWith (at, "<?"))
                at = skipPast (at + 2, "?>");
            else
                ++at;
            continue;
        }
        if (bytes[at] != '&' || ! startsWith (at, "&#"))
        {
            ++at;
            continue;
        }

        auto end = at + 2;
        const bool hex = end < length && bytes[end] == 'x';
        if (hex)
            ++end;
        const auto digits = end;
        juce::uint64 value = 0;
        for (; end < length && isDigitOf (bytes[end], hex); ++end)
        {
            const auto c = bytes[end];
            const auto digit = (juce::uint64) (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            value = juce::jmin ((juce::uint64) 0xFFFFFFFF, value * (hex ? 16 : 10) + digit);
        }
        if (end > digits && end < length && bytes[end] == ';' && value != 0 && ! isXmlCharacter ((juce::uint32) value))
        {
            rewritten.append (bytes + copied, at - copied);
            rewritten += "&#65533;";
            copied = end + 1;
        }
        at = end;
    }

    if (copied == 0)
        return false;
    rewritten.append (bytes + copied, length - copied);
    return true;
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
    if ((juce::int64) length > limits.maxBytes || length > (size_t) std::numeric_limits<int>::max())
        return refuse (Refusal::TooLarge);
    // Nothing here is written as UTF-16, with a mark or without (expat would guess it from the zero
    // bytes); a zero byte has no place in UTF-8 XML either. Otherwise the parser is told the text is
    // UTF-8, whatever it declares.
    if (startsWithUtf16ByteOrderMark (bytes, length) || std::memchr (bytes, 0, length) != nullptr)
        return refuse (Refusal::NotText);
    if (length >= 3 && std::memcmp (bytes, "\xEF\xBB\xBF", 3) == 0)
    {
        bytes += 3;
        length -= 3;
    }
    // White space before the XML declaration, which XML itself does not allow, has always been read.
    while (length > 0 && (*bytes == ' ' || *bytes == '\t' || *bytes == '\r' || *bytes == '\n'))
    {
        ++bytes;
        --length;
    }

    // Expat hands over a start tag's attributes only once it has read and stored them all, which for
    // hundreds of thousands takes a good part of a second. Each needs a '=' byte (no other spelling of
    // it gets past expat), so far more of them than the limit allows in a document is refused first.
    if ((juce::int64) std::count (bytes, bytes + length, '=') > (juce::int64) MAX_EQUALS_PER_ATTRIBUTE * limits.maxAttributes)
        return refuse (Refusal::TooManyAttributes);

    std::string rewritten;
    if (rewriteForbiddenReferences (bytes, length, rewritten))
    {
        if (rewritten.size() > (size_t) std::numeric_limits<int>::max())
            return refuse (Refusal::TooLarge);
        bytes = rewritten.data();
        length = rewritten.size();
    }

    std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));
    if (parser == nullptr)
        return refuse (Refusal::NotXml);
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    TreeBuilder builder (parser.get(), limits);
    // All of it in one call: expat 2.5 scans a token fed in pieces again for every piece.
    const auto status = XML_Parse (parser.get(), bytes, (int) length, XML_TRUE);

    if (builder.refusal != Refusal::None)
        return refuse (builder.refusal);
    if (status != XML_STATUS_OK || builder.root == nullptr)
        return refuse (Refusal::NotXml);

    result.document = std::move (builder.root);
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
        case Refusal::None:              return "accepted";
        case Refusal::Missing:           return "missing";
        case Refusal::NotRegularFile:    return "not a regular file";
        case Refusal::TooLarge:          return "too large";
        case Refusal::Unreadable:        return "unreadable";
        case Refusal::NotText:           return "not UTF-8 text";
        case Refusal::Declaration:       return "holds a document type or entity declaration";
        case Refusal::Instruction:       return "holds a processing instruction";
        case Refusal::TooDeep:           return "nested too deeply";
        case Refusal::NotXml:            return "not well-formed XML";
        case Refusal::TooManyElements:   return "too many elements";
        case Refusal::TooManyAttributes: return "too many attributes";
        case Refusal::AttributeTooLong:  return "an attribute value too long";
        case Refusal::NameTooLong:       return "a name too long";
    }
    return {};
}

namespace
{
// The block when the text is one exactly as MemoryBlock::toBase64Encoding writes it: the size in
// digits, a dot, and the characters that many bytes take. The size is checked against the text
// before anything is allocated.
std::optional<juce::MemoryBlock> writtenBlockOf (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');
    if (dot < 1 || dot > 9 || ! text.substring (0, dot).containsOnly ("0123456789"))
        return std::nullopt;
    const auto size = text.substring (0, dot).getLargeIntValue();
    if ((juce::int64) text.length() - dot - 1 != (size * 8 + 5) / 6)
        return std::nullopt;

    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (text) || block.toBase64Encoding() != text)
        return std::nullopt;
    return block;
}

// Made as the library loads: a settings save that a host's exit waits for may still read a file.
const juce::String binaryPrefix { "base64:" };
} // namespace

juce::ValueTree QXVGuardedXmlReader::toValueTree (const juce::XmlElement& element)
{
    if (element.isTextElement())
        return {};

    juce::ValueTree tree (element.getTagName());
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i);
        const auto& value = element.getAttributeValue (i);
        const auto block = name.startsWith (binaryPrefix) && name.length() > binaryPrefix.length() ? writtenBlockOf (value) : std::nullopt;
        if (block.has_value())
            tree.setProperty (juce::Identifier (name.substring (binaryPrefix.length())), *block, nullptr);
        else
            tree.setProperty (juce::Identifier (name), value, nullptr);
    }
    for (auto* child : element.getChildIterator())
        if (auto childTree = toValueTree (*child); childTree.isValid())
            tree.appendChild (childTree, nullptr);
    return tree;
}
