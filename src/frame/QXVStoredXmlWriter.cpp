/*
 * Writes value trees and XML elements as text or as a binary block, replacing each character
 * outside the XML 1.0 Char range with REPLACEMENT_CHARACTER so the output can be parsed again.
 * Doubles pass through QXVStoredNumber, so the text does not depend on the locale. write checks
 * the whole element first and makes a cleaned copy only when some character needs replacing. The
 * caller's element is never changed. The measuring helpers report what a value, and the Lines
 * layout's line breaks and indents, add to the written size, which the state budget uses.
 */
#include "QXVStoredXmlWriter.h"

#include "QXVStoredNumber.h"

namespace
{
bool isClean (const juce::String& text)
{
    // getAndAdvance decodes one whole code point per step, including multi-byte UTF-8 sequences.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (! QXVStoredXmlWriter::isAllowedCharacter (p.getAndAdvance()))
            return false;
    return true;
}

juce::String cleaned (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto character = p.getAndAdvance();
        result += juce::String::charToString (QXVStoredXmlWriter::isAllowedCharacter (character) ? character
                                                                                                 : QXVStoredXmlWriter::REPLACEMENT_CHARACTER);
    }
    return result;
}

// Only text and attribute values are checked; tag and attribute names are not.
bool isClean (const juce::XmlElement& element)
{
    if (element.isTextElement())
        return isClean (element.getText());
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (! isClean (element.getAttributeValue (i)))
            return false;
    for (auto* child : element.getChildIterator())
        if (! isClean (*child))
            return false;
    return true;
}

void clean (juce::XmlElement& element)
{
    if (element.isTextElement())
    {
        element.setText (cleaned (element.getText()));
        return;
    }
    // Setting an attribute that exists replaces its value in place: the order stays.
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (const auto& value = element.getAttributeValue (i); ! isClean (value))
            element.setAttribute (juce::Identifier (element.getAttributeName (i)), cleaned (value));
    for (auto* child : element.getChildIterator())
        clean (*child);
}

void write (const juce::XmlElement& element, juce::OutputStream& output, QXVStoredXmlWriter::Layout layout)
{
    juce::XmlElement::TextFormat format;
    if (layout == QXVStoredXmlWriter::Layout::SingleLine)
        format = format.singleLine();

    if (isClean (element))
    {
        element.writeTo (output, format);
        return;
    }
    // XmlElement's copy constructor copies the children too, so cleaning the copy leaves the
    // caller's tree as it was.
    juce::XmlElement copy (element);
    clean (copy);
    copy.writeTo (output, format);
}
} // namespace

bool QXVStoredXmlWriter::isAllowedCharacter (juce::juce_wchar character)
{
    const auto c = (juce::uint32) character;
    // This is the XML 1.0 Char production. Example: 0x1F, the surrogates 0xD800 to 0xDFFF, and
    // 0xFFFE all fail.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

std::unique_ptr<juce::XmlElement> QXVStoredXmlWriter::createXml (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return {};

    auto element = std::make_unique<juce::XmlElement> (tree.getType());
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree.getProperty (name);
        // Binary data is written as base64 under a "base64:" prefixed name, the form that juce's
        // value-tree XML reading turns back into a MemoryBlock.
        if (const auto* binary = value.getBinaryData())
            element->setAttribute ("base64:" + name.toString(), binary->toBase64Encoding());
        else
            element->setAttribute (name, QXVStoredNumber::toText (value));
    }
    for (const auto& child : tree)
        element->addChildElement (createXml (child).release());
    return element;
}

juce::String QXVStoredXmlWriter::toText (const juce::XmlElement& element, Layout layout)
{
    juce::MemoryOutputStream output;
    write (element, output, layout);
    return output.toUTF8();
}

juce::String QXVStoredXmlWriter::toText (const juce::ValueTree& tree, Layout layout)
{
    const auto element = createXml (tree);
    // An invalid tree gives an empty string.
    return element != nullptr ? toText (*element, layout) : juce::String();
}

void QXVStoredXmlWriter::toBinary (const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    {
        // The braces end the stream before the size is read, because the destination block is
        // trimmed to the written length only when the stream is destroyed.
        juce::MemoryOutputStream output (destination, false);
        output.writeInt ((int) MAGIC_NUMBER);
        // This is a placeholder for the text length, patched once the length is known.
        output.writeInt (0);
        write (element, output, Layout::SingleLine);
        output.writeByte (0);
    }
    // The length of the text, now that it is known: the block's size less the header and the zero.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) destination.getSize() - 9);
    destination.copyFrom (&length, 4, sizeof (length));
}

QXVStoredXmlWriter::ValueExtent QXVStoredXmlWriter::measureValue (const juce::String& value)
{
    // The value is measured after cleaning, exactly as write would write it.
    const auto clean = isClean (value) ? value : cleaned (value);

    // Written as the layouts write it, by the toolkit's own escaping.
    juce::XmlElement element ("a");
    element.setAttribute ("v", clean);
    juce::MemoryOutputStream output;
    element.writeTo (output, juce::XmlElement::TextFormat().singleLine().withoutHeader());
    constexpr juce::int64 markup = 9; // <a v=""/>

    ValueExtent extent;
    // Example: "a<b" escapes to "a&lt;b", giving 6 written bytes against 3 read bytes.
    extent.writtenBytes = (juce::int64) output.getDataSize() - markup;
    // Equals signs are counted as the length lost by removing them: "x=1=2" gives 2.
    extent.equalsSigns = clean.length() - clean.removeCharacters ("=").length();
    extent.readBytes = (juce::int64) clean.getNumBytesAsUTF8();
    return extent;
}

juce::int64 QXVStoredXmlWriter::linesBytesOfElement (int depth)
{
    // CR LF and two spaces a level, before the start tag and before the end tag.
    return 2 * (2 + 2 * (juce::int64) (depth - 1));
}

juce::int64 QXVStoredXmlWriter::linesBytesOfAttribute (int depth, const juce::String& tagName)
{
    // A wrapped attribute starts a line indented past the tag's name.
    return 2 + 2 * (juce::int64) (depth - 1) + (juce::int64) tagName.getNumBytesAsUTF8() + 1;
}

QXVGuardedXmlReader::Refusal QXVStoredXmlWriter::check (const juce::String& text, const QXVGuardedXmlReader::Limits& limits)
{
    // The text is parsed by the same guarded reader a load uses, and only its refusal is returned.
    return QXVGuardedXmlReader::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits).refusal;
}
