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

    static constexpr juce::juce_wchar REPLACEMENT_CHARACTER = 0xFFFD;
    static bool isAllowedCharacter (juce::juce_wchar character);
    static constexpr juce::uint32 MAGIC_NUMBER = 0x21324356;
};
