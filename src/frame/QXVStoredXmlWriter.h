#pragma once

#include "QXVGuardedXmlReader.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

// The one way this plug-in turns what it keeps into XML text: the host's state chunk, the settings
// file and sub-presets. Whatever it writes, QXVGuardedXmlReader reads back:
// - numbers are written by QXVStoredNumber, whatever locale the host set for the process;
// - a character that XML 1.0 forbids (a control other than tab, line feed and carriage return, a
//   lone surrogate, U+FFFE, U+FFFF) is written as U+FFFD. The toolkit wrote them as character
//   references that every conforming reader refuses, and with them the whole document; such texts
//   come from file names the toolkit decoded from another encoding (a Latin-1 "ä" before a letter
//   becomes U+0004) or from a server's reply.
// The layout is the toolkit's, byte for byte: its readers and ours agree on every file.
class QXVStoredXmlWriter
{
public:
    enum class Layout
    {
        Lines,     // the XML declaration, attributes wrapped past 60 columns, CRLF line ends (files)
        SingleLine // the declaration, one space, then the document on one line (state chunks)
    };

    // The tree as an element, with the toolkit's conversion of each property (binary values in
    // base64 under "base64:" and the name) except that doubles are written by QXVStoredNumber.
    static std::unique_ptr<juce::XmlElement> createXml (const juce::ValueTree& tree);

    static juce::String toText (const juce::XmlElement& element, Layout layout = Layout::Lines);
    // Empty for an invalid tree.
    static juce::String toText (const juce::ValueTree& tree, Layout layout = Layout::Lines);

    // The binary form a host keeps: the magic number, the text's length, the single-line text and a
    // zero byte (the toolkit's layout, so older builds read it too). Replaces the block's content.
    static void toBinary (const juce::XmlElement& element, juce::MemoryBlock& destination);

    // What the reader makes of a text under these limits: a caller that must not write what it
    // could not read back asks first.
    static QXVGuardedXmlReader::Refusal check (const juce::String& text, const QXVGuardedXmlReader::Limits& limits);

    // What one attribute value costs once written: its bytes as escaped (the toolkit writes '&', '"',
    // '<', '>' as named references and every character outside a plain ASCII set, line ends and
    // letters with accents included, as a numeric one: a value read from a single-quoted '"' grows
    // sixfold), the '=' signs in it (the reader counts them, see QXVGuardedXmlReader) and its bytes
    // once read back as UTF-8.
    struct ValueExtent
    {
        juce::int64 writtenBytes = 0;
        juce::int64 equalsSigns = 0;
        juce::int64 readBytes = 0;
    };
    static ValueExtent measureValue (const juce::String& value);

    // The most bytes the Lines layout adds to the single-line text: the declaration's line ends, and
    // for an element at this depth (the root is 1), the line end and indentation before its start
    // and end tags, and for each of its attributes, a line end and the indentation the layout may
    // wrap it to.
    static constexpr juce::int64 LINES_DECLARATION_BYTES = 6;
    static juce::int64 linesBytesOfElement (int depth);
    static juce::int64 linesBytesOfAttribute (int depth, const juce::String& tagName);

    static constexpr juce::juce_wchar REPLACEMENT_CHARACTER = 0xFFFD;
    static bool isAllowedCharacter (juce::juce_wchar character);
    static constexpr juce::uint32 MAGIC_NUMBER = 0x21324356;
};
