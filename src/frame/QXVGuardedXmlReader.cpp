#include "QXVGuardedXmlReader.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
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
