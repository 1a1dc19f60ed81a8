// What the plug-in writes as XML, the reader takes back: characters XML forbids become U+FFFD,
// numbers do not follow the locale, and the layout stays the toolkit's, byte for byte.
#include "support/ScopedProcessLocale.h"
#include "support/XmlConformance.h"

#include "frame/QXVGuardedXmlReader.h"
#include "processor/QXVPluginStateChunk.h"
#include "frame/QXVStoredNumber.h"
#include "frame/QXVStoredXmlWriter.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

using namespace orbitone::test;

namespace
{
using Writer = QXVStoredXmlWriter;
using Layout = Writer::Layout;

// Builds the string one code point at a time, so control characters, U+FFFE and lone surrogates
// can be put into a juce::String.
juce::String ofCharacters (std::initializer_list<juce::juce_wchar> characters)
{
    juce::String text;
    for (auto c : characters)
        text += juce::String::charToString (c);
    return text;
}

std::unique_ptr<juce::XmlElement> readBack (const juce::String& text)
{
    // Reads with the plug-in's guarded reader and its state limits; on refusal the expectation
    // logs the reason and the text, and the caller receives null.
    auto read = QXVGuardedXmlReader::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), QXVPluginStateChunk::STATE_LIMITS);
    EXPECT_NE (read.document, nullptr) << QXVGuardedXmlReader::describe (read.refusal) << " in " << text;
    return std::move (read.document);
}

// Properties of every type a tree holds, children, and a line long enough to wrap.
juce::ValueTree sampleTree()
{
    juce::ValueTree root ("Root");
    root.setProperty ("text", juce::String::fromUTF8 ("a & b < c > d \" e ' f \u00e9 \U0001F600"), nullptr);
    root.setProperty ("whole", 42, nullptr);
    // 1 << 40 does not fit in 32 bits, so the property is stored as a 64-bit integer.
    root.setProperty ("large", (juce::int64) 1 << 40, nullptr);
    root.setProperty ("flag", true, nullptr);
    root.setProperty ("quarter", 0.25, nullptr);
    root.setProperty ("two", 2.0, nullptr);
    juce::MemoryBlock binary ("\x01\x02\x03", 3);
    root.setProperty ("blob", binary, nullptr);
    juce::ValueTree child ("Child");
    // Under XML attribute normalization, literal newlines and tabs become spaces, so this value
    // only survives if they are written as character references.
    child.setProperty ("lines", "one\ntwo\r\tthree", nullptr);
    child.appendChild (juce::ValueTree ("Grandchild"), nullptr);
    root.appendChild (child, nullptr);
    root.appendChild (juce::ValueTree ("Empty"), nullptr);
    return root;
}
} // namespace

TEST (StoredXmlWriter, CharactersXmlForbidsAreWrittenAsTheReplacementCharacterAndReadBack)
{
    const auto replacement = ofCharacters ({ Writer::REPLACEMENT_CHARACTER });
    const struct
    {
        const char* name;
        juce::String text;
        juce::String expected;
    } cases[] = {
        { "U+0001", "A" + ofCharacters ({ 0x01 }) + "B", "A" + replacement + "B" },
        { "escape", ofCharacters ({ 0x1b }) + "[0m", replacement + "[0m" },
        { "line tabulation", "A" + ofCharacters ({ 0x0b }) + "Line", "A" + replacement + "Line" },
        { "form feed", ofCharacters ({ 0x0c }), replacement },
        { "U+FFFE and U+FFFF", ofCharacters ({ 0xFFFE, 'x', 0xFFFF }), replacement + "x" + replacement },
        { "a lone surrogate", ofCharacters ({ 'a', 0xD800, 'b', 0xDFFF }), "a" + replacement + "b" + replacement },
        // The toolkit decodes a Latin-1 file name "B\xe4sse" as B, U+0004, s, s, e.
        { "a Latin-1 name as the toolkit decodes it", juce::String::fromUTF8 ("B\xe4sse"), "B" + replacement + "sse" },
        { "what XML allows stays", ofCharacters ({ 0x09, 0x0A, 0x0D, 0x20, 0xD7FF, 0xE000, 0xFFFD, 0x10000, 0x10FFFF }),
          ofCharacters ({ 0x09, 0x0A, 0x0D, 0x20, 0xD7FF, 0xE000, 0xFFFD, 0x10000, 0x10FFFF }) },
    };

    // Each case is placed in a root attribute, a child attribute and the child's text content, so
    // every place that takes text is covered.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree tree ("Root");
        tree.setProperty ("name", c.text, nullptr);
        juce::ValueTree child ("Child");
        child.setProperty ("name", c.text, nullptr);
        tree.appendChild (child, nullptr);
        auto element = Writer::createXml (tree);
        element->getChildByName ("Child")->addTextElement (c.text);

        for (const auto layout : { Layout::Lines, Layout::SingleLine })
        {
            const auto text = Writer::toText (*element, layout);
            EXPECT_EQ (forbiddenCharactersIn (text), juce::StringArray()) << "any conforming reader takes it";
            const auto document = readBack (text);
            ASSERT_NE (document, nullptr);
            EXPECT_EQ (document->getStringAttribute ("name"), c.expected);
            EXPECT_EQ (document->getChildByName ("Child")->getStringAttribute ("name"), c.expected);
        }
        // Replacements are made only in the written text, never in the element passed in.
        EXPECT_EQ (element->getStringAttribute ("name"), c.text) << "the element written is left as it was";

        juce::MemoryBlock block;
        Writer::toBinary (*element, block);
        // Skips the 8 header bytes and the terminating byte of the toolkit's binary form, leaving
        // only the XML text to be checked.
        EXPECT_EQ (forbiddenCharactersIn (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9)),
                   juce::StringArray());
        const auto restored = QXVPluginStateChunk::parseBlock (block.getData(), (int) block.getSize());
        ASSERT_NE (restored, nullptr);
        EXPECT_EQ (restored->getStringAttribute ("name"), c.expected);
    }
}

// Older builds wrote with the toolkit: files, chunks and their readers must keep agreeing.
TEST (StoredXmlWriter, TheLayoutIsTheToolkitsByteForByte)
{
    const auto tree = sampleTree();
    const auto expected = tree.createXml();
    EXPECT_EQ (Writer::toText (tree), tree.toXmlString());
    EXPECT_EQ (Writer::toText (tree, Layout::SingleLine), tree.toXmlString (juce::XmlElement::TextFormat().singleLine()));
    EXPECT_TRUE (Writer::createXml (tree)->isEquivalentTo (expected.get(), false));
    // An invalid tree gives empty text.
    EXPECT_EQ (Writer::toText (juce::ValueTree()), "");

    juce::MemoryBlock written, toolkits;
    // The block is prefilled and larger than needed, so the equality below shows that toBinary
    // sets both the size and every byte.
    written.setSize (100000);
    written.fillWith (0x55); // replaced, not written into
    Writer::toBinary (*expected, written);
    juce::AudioProcessor::copyXmlToBinary (*expected, toolkits);
    EXPECT_EQ (written, toolkits);

    // A full round trip: text, then the guarded reader, then a ValueTree equivalent to the
    // toolkit's own conversion.
    const auto restored = juce::ValueTree::fromXml (*readBack (Writer::toText (tree)));
    EXPECT_TRUE (restored.isEquivalentTo (juce::ValueTree::fromXml (*expected)));
    // The binary property must come back as the same three bytes, not as text.
    EXPECT_EQ (*restored.getProperty ("blob").getBinaryData(), juce::MemoryBlock ("\x01\x02\x03", 3));
}

TEST (StoredXmlWriter, NumbersAreWrittenAlikeInEveryLocaleAndReadBackExactly)
{
    juce::ValueTree tree ("Parameters");
    // Widened floats such as -38.4f give long texts, where any locale-dependent formatting would
    // show.
    const double values[] = { 0.25, (double) 0.3f, -5000.0, 1e-7, (double) -38.4f, 20000.0 };
    for (const auto value : values)
    {
        juce::ValueTree entry ("Entry");
        entry.setProperty ("value", value, nullptr);
        tree.appendChild (entry, nullptr);
    }
    // Text written in the starting locale is the reference for the comparison under a decimal
    // comma.
    const auto inC = Writer::toText (tree);

    const ScopedProcessLocale german (DECIMAL_COMMA_LOCALE);
    ASSERT_TRUE (german.isSet()) << "the " << DECIMAL_COMMA_LOCALE << " locale is missing (tools/install-deps.sh makes it)";
    EXPECT_EQ (Writer::toText (tree), inC);

    // The single-line layout is read back, and each value must parse to exactly the double that
    // was stored.
    const auto document = readBack (Writer::toText (tree, Layout::SingleLine));
    ASSERT_NE (document, nullptr);
    int index = 0;
    for (auto* entry : document->getChildIterator())
        EXPECT_EQ (QXVStoredNumber::fromText (entry->getStringAttribute ("value")), values[index++]);
    // All six entries must be present, so none was dropped on the way.
    EXPECT_EQ (index, 6);
}
