#pragma once

#include "QXVRegularFileReader.h"

#include <juce_core/juce_core.h>

// The one way this plug-in turns bytes into an XML document, for the host's state and for every
// file it reads from disk. JUCE's parser recurses once per level of nesting on the caller's stack
// (a host thread may have 256 KiB) and expands a document type's entities without limit, reading
// any file they name; so the bytes are checked before the parser sees them: their size, that they
// are UTF-8 text, the nesting depth and the amount of markup, and that no document type or other
// declaration appears. Nothing this plug-in writes comes near a limit or holds a declaration.
class QXVGuardedXmlReader
{
public:
    struct Limits
    {
        juce::int64 maxBytes;
        int maxDepth;
        int maxMarkupOpenings;
        int maxElements;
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
        TooMuchMarkup,
        NotXml,
        TooManyElements
    };

    struct Result
    {
        std::unique_ptr<juce::XmlElement> document;
        Refusal refusal = Refusal::None;
    };

    // The text ends at the first zero byte; a UTF-8 byte-order mark is skipped.
    static Result parse (const char* bytes, size_t length, const Limits& limits);
    // A plain file of at most the limit's size (see QXVRegularFileReader), then parse.
    static Result readFile (const juce::File& file, const Limits& limits);

    static juce::String describe (Refusal refusal);
};
