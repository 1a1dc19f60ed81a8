#pragma once

#include "QXVRegularFileReader.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

// The one way this plug-in turns bytes it did not just write into an XML document: the host's state,
// presets, sub-presets and the settings file. The bytes go to expat, a streaming parser made for
// hostile input (it does not recurse per level, refuses malformed and overlong UTF-8, character
// references to 0 or to surrogates, and resolves no external entity), and the element tree is built
// from its events on an explicit stack, under limits far beyond anything this plug-in writes.
//
// Refused outright: a document type (and with it every entity declaration), processing instructions
// (the XML declaration is no instruction), UTF-16 text. Element text, comments and CDATA sections are
// read past: nothing this plug-in stores lives in them.
//
// One thing expat refuses is read: a character reference to a character XML forbids (&#4;, &#x1b;,
// &#65534;, a surrogate), as older builds wrote texts holding one. It reads as U+FFFD, the character
// QXVStoredXmlWriter now writes in its place; a reference to 0 stays refused.
class QXVGuardedXmlReader
{
public:
    struct Limits
    {
        juce::int64 maxBytes;
        int maxDepth;                // the root element is level 1
        int maxElements;
        int maxAttributesPerElement;
        int maxAttributes;           // in the whole document
        int maxAttributeValueBytes;  // one value, as UTF-8 after decoding
    };

    enum class Refusal
    {
        None,
        Missing,
        NotRegularFile,
        TooLarge,
        Unreadable,
        NotText,
        Declaration,
        Instruction,
        TooDeep,
        NotXml,
        TooManyElements,
        TooManyAttributes,
        AttributeTooLong,
        NameTooLong
    };

    // Element and attribute names.
    static constexpr size_t MAX_NAME_BYTES = 1024;
    // Attribute values may hold '=' too; a document with more than this many per allowed attribute
    // is refused before parsing.
    static constexpr int MAX_EQUALS_PER_ATTRIBUTE = 4;

    struct Result
    {
        std::unique_ptr<juce::XmlElement> document;
        Refusal refusal = Refusal::None;
    };

    // The whole of the bytes is the document: a zero byte in it is refused, a UTF-8 byte-order mark
    // allowed.
    static Result parse (const char* bytes, size_t length, const Limits& limits);
    // A plain file of at most the limit's size (see QXVRegularFileReader), then parse.
    static Result readFile (const juce::File& file, const Limits& limits);

    static juce::String describe (Refusal refusal);

    // The document as a tree, as the toolkit converts it, but for one thing: an attribute named
    // "base64:" and a name is taken as binary data only when it is exactly what the writer makes of
    // a block (its size, a dot, then the characters of that many bytes). The toolkit believes the
    // size: "base64:x='-1.'" threw out of the host's call, and "300000000." in a chunk of a hundred
    // bytes made a state that saved as 400 MB. Anything else stays text under the attribute's name,
    // written back as it came.
    static juce::ValueTree toValueTree (const juce::XmlElement& element);
};
