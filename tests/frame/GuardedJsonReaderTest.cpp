// The reader every JSON from a pack folder or the web service goes through: nesting no parser that
// recurses per level survives ends as a refusal before any value is built, on a thread's small
// stack, and what a pack or the service really writes reads back whole.
#include "frame/QXVGuardedJsonReader.h"
#include "support/HostileFiles.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orbitone::test;

namespace
{
using Reader = QXVGuardedJsonReader;
using Refusal = Reader::Refusal;

// Every boundary case below is derived from these limits of 64 KiB and depth 32, so changing them
// moves the cases with them.
constexpr Reader::Limits LIMITS { 64 * 1024, 32 };

// For example, nestedArrays (3) is "[[[]]]": well-formed, with a depth equal to levels and a
// length of 2 * levels.
std::string nestedArrays (int levels) { return std::string ((size_t) levels, '[') + std::string ((size_t) levels, ']'); }
} // namespace

// Each text must produce its expected refusal with a null value, and the refusal kinds are then
// split into hostile and not.
TEST (GuardedJsonReader, RefusesDeepLargeAndMalformedTextBeforeBuildingAnything)
{
    struct Case
    {
        const char* name;
        std::string text;
        Refusal expected;
    };
    // In "deep inside a flat object", the object adds one level to 40 arrays, giving 41 > 32. "One
    // byte over" is 65,535 x's plus two quotes, or 65,537 bytes. The zero-byte texts pass an
    // explicit length, so the NUL and the bytes after it stay in the string.
    const Case cases[] = {
        { "60,000 opening brackets", std::string (60000, '['), Refusal::TooDeep },
        { "30,000 levels of arrays, well-formed", nestedArrays (30000), Refusal::TooDeep },
        { "10,000 levels of objects, well-formed", repeatedText ("{\"a\":", 10000) + "1" + std::string (10000, '}'), Refusal::TooDeep },
        { "one level past the limit", nestedArrays (LIMITS.maxDepth + 1), Refusal::TooDeep },
        { "deep inside a flat object", "{\"type\":\"user\",\"x\":" + nestedArrays (40) + "}", Refusal::TooDeep },
        { "one byte over the size limit", "\"" + std::string ((size_t) LIMITS.maxBytes - 1, 'x') + "\"", Refusal::TooLarge },
        { "empty", "", Refusal::NotJson },
        { "an object left open", "{\"type\":", Refusal::NotJson },
        { "a trailing comma", "{\"type\":\"user\",}", Refusal::NotJson },
        { "text after the value", "{} {}", Refusal::NotJson },
        { "a comment", "// pack\n{}", Refusal::NotJson },
        { "single quotes", "{'type':'user'}", Refusal::NotJson },
        { "an overlong UTF-8 spelling in a string", "{\"type\":\"\xC0\xBC\"}", Refusal::NotJson },
        { "a raw control character in a string", "{\"type\":\"a\nb\"}", Refusal::NotJson },
        { "a zero byte after the value", std::string ("{}\0{", 4), Refusal::NotJson },
        { "a zero byte in a string", std::string ("{\"type\":\"us\0er\"}", 16), Refusal::NotJson },
        { "a number beyond double", "[1e999]", Refusal::NotJson },
    };

    // The whole table, including the 60,000-bracket text, is parsed inside onSmallStack rather
    // than on the test's own stack.
    onSmallStack ([&cases] {
        for (const auto& c : cases)
        {
            // parse takes a pointer and a length, not a terminated string, so embedded zero bytes
            // and the missing terminator reach the reader as they are.
            const auto result = Reader::parse (c.text.data(), c.text.size(), LIMITS);
            EXPECT_EQ (result.refusal, c.expected) << c.name << ": " << Reader::describe (result.refusal);
            // On every refusal the value stays null, so a caller never receives part of a
            // document.
            EXPECT_TRUE (result.value.is_null()) << c.name;
        }
    });

    // Only depth, size and a path that is not a plain file count as hostile; malformed, missing or
    // unreadable input does not.
    for (const auto refusal : { Refusal::TooDeep, Refusal::TooLarge, Refusal::NotRegularFile })
        EXPECT_TRUE (Reader::isHostile (refusal)) << Reader::describe (refusal);
    for (const auto refusal : { Refusal::None, Refusal::NotJson, Refusal::Missing, Refusal::Unreadable })
        EXPECT_FALSE (Reader::isHostile (refusal)) << Reader::describe (refusal);
}

// Bytes that are not UTF-8 are refused as they are, wherever they stand: no decoder mends them
// into other characters first.
TEST (GuardedJsonReader, RefusesBytesThatAreNotUtf8)
{
    // Each case must be refused both by parse and by readFile, and the refusal must not be
    // hostile.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "raw bytes in a string", "{\"version\":\"1.9.0\xff\xfe\"}" },
        { "a Latin-1 letter in a string", "{\"name\":\"caf\xe9\"}" },
        { "a Latin-1 letter in a key", "{\"caf\xe9\":1}" },
        { "an overlong slash", "{\"type\":\"\xc0\xaf\"}" },
        { "an overlong in three bytes", "{\"type\":\"\xe0\x80\xaf\"}" },
        { "an overlong in four bytes", "{\"type\":\"\xf0\x80\x80\xaf\"}" },
        { "an encoded high surrogate", "{\"type\":\"\xed\xa0\x80\"}" },
        { "an encoded low surrogate", "{\"type\":\"\xed\xbf\xbf\"}" },
        { "a sequence cut short", "{\"type\":\"\xe2\x82\"}" },
        { "a sequence cut short at the end", "[\"\xf0\x9f\x8e" },
        { "a lone continuation byte", "{\"type\":\"\x80\"}" },
        { "past U+10FFFF", "{\"type\":\"\xf4\x90\x80\x80\"}" },
        { "a raw byte after the value", "{}\xff" },
    };

    // createTempFile yields a unique path without making anything there; createDirectory turns
    // that path into the folder.
    const auto folder = juce::File::createTempFile ("json-utf8");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("metadata.json");
    for (const auto& c : cases)
    {
        EXPECT_FALSE (Reader::parse (c.bytes.data(), c.bytes.size(), LIMITS).isAccepted()) << c.name;
        // Each case overwrites the same file, so readFile sees only that case's bytes.
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto read = Reader::readFile (file, LIMITS);
        EXPECT_FALSE (read.isAccepted()) << c.name;
        EXPECT_FALSE (Reader::isHostile (read.refusal)) << c.name << ": what a careless writer makes";
    }

    // Every plane's characters, written as they should be, read back byte for byte.
    const std::string fine = "{\"name\":\"caf\xc3\xa9 \xe2\x82\xac \xef\xbf\xbd \xf0\x9f\x8e\xb5 \xf4\x8f\xbf\xbf\"}";
    // The name holds sequences of two, three, three, four and four bytes; the last is the highest
    // code point UTF-8 can encode, so the upper bound is accepted as well as refused.
    const auto read = Reader::parse (fine.data(), fine.size(), LIMITS);
    ASSERT_TRUE (read.isAccepted());
    // Comparing against the very same bytes shows that the string is neither escaped nor
    // normalised on the way in.
    EXPECT_EQ (read.value.at ("name"), "caf\xc3\xa9 \xe2\x82\xac \xef\xbf\xbd \xf0\x9f\x8e\xb5 \xf4\x8f\xbf\xbf");
    folder.deleteRecursively();
}

// This test covers ordinary metadata, a nesting depth exactly at the limit, a leading byte-order
// mark and a size exactly at the limit.
TEST (GuardedJsonReader, ReadsWhatPacksAndTheServiceWriteWhole)
{
    onSmallStack ([] {
        const std::string text = "{\"type\":\"factory\",\"name\":\"Pack \xC3\xA9\",\"tags\":[\"a\",\"b\"],\"n\":3}";
        const auto metadata = Reader::parse (text.data(), text.size(), LIMITS);
        ASSERT_TRUE (metadata.isAccepted()) << Reader::describe (metadata.refusal);
        EXPECT_EQ (metadata.value.at ("type"), "factory");
        EXPECT_EQ (metadata.value.at ("name"), "Pack \xC3\xA9");
        EXPECT_EQ (metadata.value.at ("tags").size(), 2u);

        // 32 levels are accepted here, while 33 are refused above, so the depth limit is
        // inclusive.
        const auto nested = nestedArrays (LIMITS.maxDepth);
        const auto atTheLimit = Reader::parse (nested.data(), nested.size(), LIMITS);
        EXPECT_TRUE (atTheLimit.isAccepted()) << Reader::describe (atTheLimit.refusal);

        // EF BB BF is the UTF-8 byte-order mark; it is skipped, and the object after it reads
        // normally.
        const std::string withMark = "\xEF\xBB\xBF{\"type\":\"user\"}";
        const auto marked = Reader::parse (withMark.data(), withMark.size(), LIMITS);
        ASSERT_TRUE (marked.isAccepted()) << Reader::describe (marked.refusal);
        EXPECT_EQ (marked.value.at ("type"), "user");

        // 65,534 x's plus two quotes is exactly 65,536 bytes and is accepted, so the size limit is
        // inclusive too.
        const std::string atTheSize = "\"" + std::string ((size_t) LIMITS.maxBytes - 2, 'x') + "\"";
        EXPECT_TRUE (Reader::parse (atTheSize.data(), atTheSize.size(), LIMITS).isAccepted());
    });
}

TEST (GuardedJsonReader, ReadsOnlyPlainFilesOfBoundedSize)
{
    const auto folder = juce::File::createTempFile ("json-reader");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("metadata.json");

    // At this point the file has not been written yet.
    EXPECT_EQ (Reader::readFile (file, LIMITS).refusal, Refusal::Missing);
    EXPECT_EQ (Reader::readFile (folder, LIMITS).refusal, Refusal::NotRegularFile);

    ASSERT_TRUE (file.replaceWithText (std::string (60000, '[')));
    EXPECT_EQ (Reader::readFile (file, LIMITS).refusal, Refusal::TooDeep);
    // A 15-byte object followed by 70,000 spaces is valid JSON, so TooLarge can come only from the
    // 70,015-byte size, whitespace included.
    ASSERT_TRUE (file.replaceWithText (R"({"type":"list"})" + std::string (70000, ' ')));
    EXPECT_EQ (Reader::readFile (file, LIMITS).refusal, Refusal::TooLarge);
    ASSERT_TRUE (file.replaceWithText (R"({"type":"list"})"));
    const auto read = Reader::readFile (file, LIMITS);
    ASSERT_TRUE (read.isAccepted());
    EXPECT_EQ (read.value.at ("type"), "list");

    const auto link = folder.getChildFile ("link.json");
    // /dev/zero yields zero bytes without end. A link to it is refused as NotRegularFile, so what
    // the link points at is what gets judged.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (link, true));
    EXPECT_EQ (Reader::readFile (link, LIMITS).refusal, Refusal::NotRegularFile);
    folder.deleteRecursively();
}

// JSON that one program hands another is UTF-8, a byte-order mark tolerated; that is all the
// service's replies and the packs' metadata are read as. A UTF-16 document, with its mark or
// without, in either byte order, is refused whole as no JSON, never decoded into another text,
// and counts as a careless writer's, not a hostile one's.
TEST (GuardedJsonReader, RefusesUtf16DocumentsWithOrWithoutAMark)
{
    // One object of the plane most text lives in, one with a character that UTF-16 writes as a pair.
    const juce::String texts[] = {
        juce::String::fromUTF8 ("{\"changelog\":\"caf\xc3\xa9 \xe2\x99\xaa\",\"version\":\"1.3.0\"}"),
        juce::String::fromUTF8 ("{\"changelog\":\"\xf0\x9f\x8e\xb5\",\"version\":\"1.3.0\"}"),
    };
    // The lambda writes each UTF-16 unit as two bytes in the chosen order, optionally after the
    // FEFF mark. For example, '{' (0x007B) becomes 00 7B big-endian and 7B 00 little-endian; the
    // four-byte character becomes two units, each written in turn.
    const auto utf16 = [] (const juce::String& text, bool bigEndian, bool marked) {
        std::string bytes;
        const auto put = [&bytes, bigEndian] (juce::uint16 unit) {
            const char high = (char) (unit >> 8), low = (char) (unit & 0xff);
            bytes += bigEndian ? std::string { high, low } : std::string { low, high };
        };
        if (marked)
            put (0xfeff);
        // toUTF16 yields a buffer that ends in a zero unit, and the loop stops there without
        // writing it.
        for (auto* unit = text.toUTF16().getAddress(); *unit != 0; ++unit)
            put ((juce::uint16) *unit);
        return bytes;
    };
    // Together these cover both byte orders, each with and without a mark.
    const struct
    {
        const char* name;
        bool bigEndian, marked;
    } encodings[] = {
        { "little-endian with its mark", false, true },
        { "little-endian without a mark", false, false },
        { "big-endian with its mark", true, true },
        { "big-endian without a mark", true, false },
    };

    const auto folder = juce::File::createTempFile ("json-utf16");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("metadata.json");
    for (const auto& text : texts)
    {
        for (const auto& encoding : encodings)
        {
            // The trace labels every failure with the encoding and the text, because each
            // combination is checked in the same loop.
            SCOPED_TRACE (encoding.name + (": " + text.toStdString()));
            const auto bytes = utf16 (text, encoding.bigEndian, encoding.marked);
            const auto parsed = Reader::parse (bytes.data(), bytes.size(), LIMITS);
            // Both parse and readFile must answer NotJson, so UTF-16 is never guessed from zero
            // bytes or a mark and decoded.
            EXPECT_EQ (parsed.refusal, Refusal::NotJson) << Reader::describe (parsed.refusal);
            EXPECT_TRUE (parsed.value.is_null());
            ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            const auto read = Reader::readFile (file, LIMITS);
            EXPECT_EQ (read.refusal, Refusal::NotJson) << Reader::describe (read.refusal);
            EXPECT_FALSE (Reader::isHostile (read.refusal));
        }

        // The same document in UTF-8, with the mark and without, reads whole.
        const auto utf8 = text.toStdString();
        // The same text is then given as UTF-8, once bare and once after the byte-order mark.
        for (const auto& bytes : { utf8, "\xef\xbb\xbf" + utf8 })
        {
            const auto read = Reader::parse (bytes.data(), bytes.size(), LIMITS);
            ASSERT_TRUE (read.isAccepted()) << Reader::describe (read.refusal);
            // The output of dump equals the bytes without the mark for both inputs: the mark is
            // not kept in the value, and the non-ASCII characters come back as the same UTF-8
            // bytes.
            EXPECT_EQ (read.value.dump(), utf8) << "keys in the order the library writes them";
        }
    }
    folder.deleteRecursively();
}
