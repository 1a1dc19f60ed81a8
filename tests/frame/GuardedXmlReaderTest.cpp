// The reader every XML from a host or a file goes through: hostile spellings of markup end as a
// clean refusal or a sane tree, on a host thread's small stack, and what the plug-in writes reads
// back as the same tree.
#include "support/HostileFiles.h"
#include "support/SmallStack.h"
#include "support/TestPaths.h"

#include "frame/QXVGuardedXmlReader.h"
#include "processor/QXVPluginStateChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace orbitone::test;

namespace
{
using Reader = QXVGuardedXmlReader;
using Refusal = Reader::Refusal;

// Every test but the limit-edge one parses against these limits, so each hostile size below must
// exceed them and each accepted size must fit them for the tests to hold.
constexpr auto LIMITS = QXVPluginStateChunk::STATE_LIMITS;

// Puts a zero byte beside each ASCII byte, first for big-endian and second for little-endian;
// "<r/>" little-endian becomes the eight bytes '<',0,'r',0,'/',0,'>',0.
std::string utf16 (const std::string& ascii, bool bigEndian)
{
    std::string text;
    for (char c : ascii)
    {
        text += bigEndian ? '\0' : c;
        text += bigEndian ? c : '\0';
    }
    return text;
}

// One input that must be refused and the refusal it must report; the name is streamed into each
// failure message so a failing row can be told apart.
struct Case
{
    const char* name;
    std::string bytes;
    Refusal expected;
};

// Built at run time because several inputs are megabytes long: the loop alone appends 300,000
// entries such as ` a17=""`, and the sibling row repeats a four-byte element a million times.
std::vector<Case> hostileCases()
{
    std::string manyAttributes = "<r";
    for (int i = 0; i < 300000; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"\"";
    manyAttributes += "/>";

    // The two zero-byte rows give their lengths explicitly, since a std::string built from a plain
    // literal stops at its first zero; "<r a=\"x\0y\"/>" is 12 bytes and "<r/>\0<?x?>" 10. The
    // 65,000 levels opened by invalid bytes are refused as NotXml, not TooDeep, so the bytes are
    // refused before any nesting is counted. UTF-16 without a mark is still NotText, so the check
    // cannot rest on the byte-order mark. A document type gets the same Declaration refusal
    // whether bare, naming a file or nesting entities.
    return {
        // Overlong spellings of '<': each once hid an instruction or nesting from a byte scan.
        { "overlong C0 BC hiding an instruction (22 bytes)", "<r><a>\xC0\xBC?p?>x</a></r>", Refusal::NotXml },
        { "overlong E0 80 BC hiding an instruction", "<r><a>\xE0\x80\xBC?p?>x</a></r>", Refusal::NotXml },
        { "overlong F0 80 80 BC hiding an instruction", "<r><a>\xF0\x80\x80\xBC?p?>x</a></r>", Refusal::NotXml },
        { "overlong C0 BC in an attribute", "<r a=\"\xC0\xBC?p?>\"/>", Refusal::NotXml },
        { "65,000 levels opened by overlong C0 BC", "<r>" + repeatedText ("\xC0\xBC" "a>", 65000), Refusal::NotXml },
        { "65,000 plain levels", repeatedText ("<a>", 65000) + repeatedText ("</a>", 65000), Refusal::TooDeep },
        { "a character reference cut at the end", "<r a=\"&#x", Refusal::NotXml },
        { "a character reference cut at the end of text", "<r>&#x", Refusal::NotXml },
        { "300,000 attributes", manyAttributes, Refusal::TooManyAttributes },
        { "a million siblings", "<r>" + repeatedText ("<a/>", 1000000) + "</r>", Refusal::TooManyElements },
        { "a 2,000-byte element name", "<" + std::string (2000, 'n') + "/>", Refusal::NameTooLong },
        { "a 2,000-byte attribute name", "<r " + std::string (2000, 'n') + "=''/>", Refusal::NameTooLong },
        { "a 200 KB attribute value", "<r a=\"" + std::string (200 * 1000, 'x') + "\"/>", Refusal::AttributeTooLong },
        { "UTF-16 little-endian with its mark", "\xFF\xFE" + utf16 ("<r/>", false), Refusal::NotText },
        { "UTF-16 big-endian with its mark", "\xFE\xFF" + utf16 ("<r/>", true), Refusal::NotText },
        { "UTF-16 little-endian without a mark", utf16 ("<r/>", false), Refusal::NotText },
        { "UTF-16 big-endian without a mark", utf16 ("<r/>", true), Refusal::NotText },
        { "a zero byte in an attribute", std::string ("<r a=\"x\0y\"/>", 12), Refusal::NotText },
        { "a zero byte after the root", std::string ("<r/>\0<?x?>", 10), Refusal::NotText },
        { "an encoded surrogate", "<r a=\"\xED\xA0\x80\"/>", Refusal::NotXml },
        { "a reference to character 0", "<r a=\"&#0;\"/>", Refusal::NotXml },
        { "a reference to character 0 in hex, with zeros", "<r a=\"&#x0000;\"/>", Refusal::NotXml },
        { "a reference to a forbidden character without its semicolon", "<r a=\"&#4 \"/>", Refusal::NotXml },
        { "a reference with an upper-case X", "<r a=\"&#X1b;\"/>", Refusal::NotXml },
        { "an undefined entity", "<r a=\"&x;\"/>", Refusal::NotXml },
        { "a document type", "<!DOCTYPE r><r/>", Refusal::Declaration },
        { "a document type naming /dev/zero", "<!DOCTYPE r SYSTEM \"/dev/zero\"><r>&e;</r>", Refusal::Declaration },
        { "nested entities",
          "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><r a=\"&c;&c;&c;&c;&c;&c;&c;&c;\"/>",
          Refusal::Declaration },
        { "an instruction inside an element", "<r><?p x?>text</r>", Refusal::Instruction },
        { "an instruction before the root", "<?xml version=\"1.0\"?><?p?><r/>", Refusal::Instruction },
        { "the declaration after other markup", "<r/><?xml version=\"1.0\"?>", Refusal::NotXml },
        { "text only", "this is not a document", Refusal::NotXml },
        { "empty", "", Refusal::NotXml },
        { "two roots", "<r/><r/>", Refusal::NotXml },
        { "a duplicate attribute", "<r a=\"1\" a=\"2\"/>", Refusal::NotXml },
        { "a tag left open", "<r><Meta", Refusal::NotXml },
        { "a root left open", "<r><a/>", Refusal::NotXml },
    };
}

// One input that must be accepted: attribute is the expected UTF-8 value of the root's "a", or
// nullptr where only acceptance and the child count are checked, and children counts element
// children only.
struct Accepted
{
    const char* name;
    std::string bytes;
    const char* attribute; // the root's attribute "a" as read
    int children;
};

std::vector<Accepted> acceptedCases()
{
    // A declared encoding other than UTF-8 does not change how the bytes are read, so the
    // attribute's two bytes come back unchanged. Markup inside CDATA, comments or references is
    // read as text, not structure. A reference to a character XML forbids, even one far past
    // Unicode, becomes U+FFFD instead of a refusal, while allowed references such as &#9; resolve
    // to their characters. Sixty-four levels are accepted, against the 65,000 refused above.
    return {
        { "a UTF-8 byte-order mark", "\xEF\xBB\xBF<r a=\"1\"/>", "1", 0 },
        { "the declaration after white space", " \n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1\"/>", "1", 0 },
        { "a declared encoding is read as UTF-8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xC3\xA9\"/>", "\xC3\xA9", 0 },
        { "CDATA holding markup", "<r a=\"x\"><![CDATA[<?p?><!DOCTYPE r [<!ENTITY e \"e\">]><a>]]><b/></r>", "x", 1 },
        { "a comment holding markup", "<r a=\"x\"><!-- <?p?> <!DOCTYPE r> <a> --><b/></r>", "x", 1 },
        { "markup written as references", "<r a=\"&lt;?p?&gt;&#x3C;!DOCTYPE&#60;\"/>", "<?p?><!DOCTYPE<", 0 },
        { "text and white space between elements", "<r a=\"\">text <b/>\n more <c/> &amp;</r>", "", 2 },
        { "64 levels", repeatedText ("<a a=\"\">", 64) + repeatedText ("</a>", 64), "", 1 },
        { "a 60 KB attribute value", "<r a=\"" + std::string (60 * 1000, 'x') + "\"/>", nullptr, 0 },
        // Older builds wrote a character XML forbids as a reference; it reads as U+FFFD.
        { "references to controls as older builds wrote them", "<r a=\"B&#4;sse&#1;&#11;&#12;&#x1b;&#x1F;\"/>",
          "B\xEF\xBF\xBDsse\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 0 },
        { "references to U+FFFE, U+FFFF, surrogates and past Unicode", "<r a=\"&#65534;&#xFFFF;&#xD800;&#57343;&#2097151;&#99999999999;\"/>",
          "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 0 },
        { "such references in text, comments and CDATA", "<r a=\"&#9;&#x41;\">&#4;<!-- &#4; --><![CDATA[&#4;]]><b/></r>", "\tA", 1 },
    };
}
} // namespace

// Refusals are compared through describe, so a mismatch prints what describe returns for each side
// rather than bare enum values.
TEST (GuardedXmlReader, HostileSpellingsAreRefusedCleanlyOnASmallStack)
{
    const auto cases = hostileCases();
    onSmallStack ([&cases] {
        for (const auto& c : cases)
        {
            const auto result = Reader::parse (c.bytes.data(), c.bytes.size(), LIMITS);
            EXPECT_EQ (result.document, nullptr) << c.name;
            EXPECT_EQ (Reader::describe (result.refusal), Reader::describe (c.expected)) << c.name;
        }
    });
}

// ASSERT_NE returns from the lambda at the first refused row, so later rows go unchecked in that
// run; the child loop fails if any text node survives, because text between elements must be
// dropped from the tree.
TEST (GuardedXmlReader, HarmlessSpellingsGiveTheTreeTheyHold)
{
    const auto cases = acceptedCases();
    onSmallStack ([&cases] {
        for (const auto& c : cases)
        {
            const auto result = Reader::parse (c.bytes.data(), c.bytes.size(), LIMITS);
            ASSERT_NE (result.document, nullptr) << c.name << ": " << Reader::describe (result.refusal);
            if (c.attribute != nullptr)
                EXPECT_EQ (result.document->getStringAttribute ("a"), juce::String::fromUTF8 (c.attribute)) << c.name;
            EXPECT_EQ (result.document->getNumChildElements(), c.children) << c.name;
            for (auto* child : result.document->getChildIterator())
                EXPECT_FALSE (child->isTextElement()) << c.name << ": text is read past";
        }
    });
}

// Every prefix down to the empty one must be refused; the loop stops before size - 1 because that
// prefix only drops the trailing newline and is a complete document. The full length must then
// parse, so the refusals come from the cut and not the content.
TEST (GuardedXmlReader, EveryTruncationOfADocumentIsRefused)
{
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Orbitone a=\"1\" b='&lt;&#233;'><Meta VERSION=\"1.2.0\"/>"
                                 "<!-- c --><App_State><![CDATA[x]]><P v=\"0.25\"/></App_State></Orbitone>\n";
    for (size_t length = 0; length < document.size() - 1; ++length)
        EXPECT_EQ (Reader::parse (document.data(), length, LIMITS).document, nullptr) << "cut at " << length;
    EXPECT_NE (Reader::parse (document.data(), document.size(), LIMITS).document, nullptr);
}

TEST (GuardedXmlReader, EachLimitRefusesOneStepPastItAndAcceptsItsEdge)
{
    // Read against the rows below, the six values act as 100 bytes in all, depth 3, 4 elements, 2
    // attributes per element, 5 attributes in the document and 4 characters per value; each pair
    // of rows sits on one edge and one step past it.
    const QXVGuardedXmlReader::Limits limits { 100, 3, 4, 2, 5, 4 };
    const struct
    {
        const char* text;
        Refusal expected;
    } cases[] = {
        { "<a><b><c/></b></a>", Refusal::None },
        { "<a><b><c><d/></c></b></a>", Refusal::TooDeep },
        { "<a><b/><b/><b/></a>", Refusal::None },
        { "<a><b/><b/><b/><b/></a>", Refusal::TooManyElements },
        { "<a x='' y=''/>", Refusal::None },
        { "<a x='' y='' z=''/>", Refusal::TooManyAttributes },
        { "<a x='' y=''><b x='' y=''/><b x=''/></a>", Refusal::None },
        { "<a x='' y=''><b x='' y=''/><b x='' y=''/></a>", Refusal::TooManyAttributes },
        { "<a x='&lt;bcd'/>", Refusal::None },
        { "<a x='abcde'/>", Refusal::AttributeTooLong },
    };
    // "&lt;bcd" is seven bytes but four characters once its reference is read, and it is accepted,
    // so a value's length is measured after references are resolved.
    for (const auto& c : cases)
        EXPECT_EQ (Reader::describe (Reader::parse (c.text, std::strlen (c.text), limits).refusal), Reader::describe (c.expected)) << c.text;

    // 101 spaces hold no markup at all, so TooLarge is decided from the byte count alone.
    const std::string big (101, ' ');
    EXPECT_EQ (Reader::parse (big.data(), big.size(), limits).refusal, Refusal::TooLarge);

    // Before parsing, '=' bytes count against the attributes they could make, values included.
    const QXVGuardedXmlReader::Limits roomyValues { 1000, 3, 4, 2, 5, 1000 };
    // The value holds count - 1 '=' bytes, so with the one after x the text holds exactly count of
    // them; size and value length are raised to 1000 so the '=' count is what is probed.
    const auto equals = [&] (int count) {
        const auto text = "<a x='" + std::string ((size_t) count - 1, '=') + "'/>";
        return Reader::describe (Reader::parse (text.data(), text.size(), roomyValues).refusal);
    };
    // With 5 attributes allowed in the document, MAX_EQUALS_PER_ATTRIBUTE * 5 '=' bytes is the
    // edge, and one more is refused as TooManyAttributes although only one attribute exists.
    EXPECT_EQ (equals (Reader::MAX_EQUALS_PER_ATTRIBUTE * 5), Reader::describe (Refusal::None));
    EXPECT_EQ (equals (Reader::MAX_EQUALS_PER_ATTRIBUTE * 5 + 1), Reader::describe (Refusal::TooManyAttributes));
}

// The old parser read what the plug-in writes; the new one must give the same tree.
TEST (GuardedXmlReader, WhatThePlugInWritesReadsBackAsTheToolkitsParserReadIt)
{
    // The fuzz corpus is walked recursively; files named "hostile..." are left out.
    const auto corpus = juce::File (orbitone::test::paths::testsSourceDir()).getChildFile ("fuzz/corpus");
    int compared = 0;
    for (const auto& file : corpus.findChildFiles (juce::File::findFiles, true, "*.xml;*.chunk"))
    {
        if (file.getFileName().startsWith ("hostile"))
            continue;
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        auto text = juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize());
        const auto* start = (const char*) bytes.getData();
        auto size = bytes.getSize();
        // The first 8 bytes of a chunk file are skipped and the text ends at the first zero byte,
        // found by strnlen within the bytes left, so the reader and juce::parseXML are both given
        // exactly that span.
        if (file.hasFileExtension ("chunk"))
        {
            start += 8;
            size = ::strnlen (start, size - 8);
            text = juce::String::fromUTF8 (start, (int) size);
        }
        // Only what the plug-in writes: the toolkit's parser loops for ever on some hostile fixtures.
        if (text.indexOf (1, "<?") >= 0 && ! text.startsWith ("<?xml"))
            continue;
        if (text.fromFirstOccurrenceOf ("?>", false, false).contains ("<?"))
            continue;
        // A file the toolkit cannot parse gives no tree to compare and is skipped without being
        // counted.
        const auto expected = juce::parseXML (text);
        if (expected == nullptr)
            continue;
        const auto read = Reader::parse (start, size, LIMITS);
        ASSERT_NE (read.document, nullptr) << file.getFileName() << ": " << Reader::describe (read.refusal);
        // Passing false keeps attribute order significant, and the serialised strings must also
        // match.
        EXPECT_TRUE (read.document->isEquivalentTo (expected.get(), false)) << file.getFileName();
        EXPECT_EQ (read.document->toString(), expected->toString()) << file.getFileName();
        ++compared;
    }
    // At least four files must have been compared, so an empty or misplaced corpus fails rather
    // than passing with nothing checked.
    EXPECT_GE (compared, 4);
}
