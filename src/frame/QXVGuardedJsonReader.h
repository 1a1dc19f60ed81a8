#pragma once

#include "QXVRegularFileReader.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

// The one way this plug-in turns JSON it did not just write into a value: pack metadata and the web
// service's replies. nlohmann's parser keeps its nesting on the heap and its values are destroyed
// without recursion, but copying, comparing or printing a value recurses once per level, and the
// toolkit's own parser recurses while it parses. So the text is first read as a stream of events
// only, which stops at the first level deeper than the limit or the first error, and only a
// document that passed is built, by nlohmann's parser, strict: no comments, nothing after the value.
// It reads the bytes as they were received or stored, never text decoded from them: a decoder mends
// bytes that are not UTF-8 into other characters, while the parser refuses them (an overlong form,
// an encoded surrogate, a sequence cut short or anything past U+10FFFF, in a string or outside).
class QXVGuardedJsonReader
{
public:
    struct Limits
    {
        juce::int64 maxBytes;
        int maxDepth; // the outermost array or object is level 1
    };

    enum class Refusal
    {
        None,
        Missing,
        NotRegularFile,
        TooLarge,
        Unreadable,
        NotJson,
        TooDeep
    };

    struct Result
    {
        nlohmann::json value;
        Refusal refusal = Refusal::None;

        bool isAccepted() const noexcept { return refusal == Refusal::None; }
    };

    // The whole of the bytes is the document, UTF-8 (a byte-order mark allowed), as JSON one program
    // hands another is: UTF-16, with its mark or without, is refused as not JSON.
    static Result parse (const char* bytes, size_t length, const Limits& limits);
    // A plain file of at most the limit's size (see QXVRegularFileReader), then parse.
    static Result readFile (const juce::File& file, const Limits& limits);

    // What no writer of well-meant JSON produces: too deep, too large, or no plain file at all.
    // Broken syntax and a read error are not.
    static bool isHostile (Refusal refusal) noexcept;
    static juce::String describe (Refusal refusal);
};
