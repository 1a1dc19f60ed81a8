/*
 * Tests three platform helpers: SHA-256 hashing of buffers, of pieces and of input streams; the
 * region taken from locale names and from the locale variables of the environment, together with
 * the system context that is taken once; and the wall clock with its pinnable test time. The
 * environment test changes process-wide variables and puts each back, set or unset as it was,
 * before it moves on to the context. The clock test pins, advances and clears the test time in
 * that order, so the clock ends on the system time again.
 */
#include "platform/QXVSha256.h"
#include "platform/QXVSystemInfo.h"
#include "platform/QXVWallClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/time.h>

TEST (Sha256, KnownDigestsAcrossBlockBoundaries)
{
    struct Case
    {
        std::string input;
        const char* digest;
    };
    // The lengths are 0, 3, 56 and a million bytes. At 56 bytes, one 64-byte block has no room
    // left for the padding byte and the 8-byte length, so that digest spans two blocks; the
    // million bytes span many.
    const Case cases[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { std::string (1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };
    // The input's size is streamed into the failure message, so a mismatch names its case without
    // printing a million characters.
    for (const auto& c : cases)
        EXPECT_EQ (QXVSha256::hexOf (c.input.data(), c.input.size()), c.digest) << c.input.size();

    // Fed in uneven pieces, the digest is the same.
    QXVSha256 pieces;
    const std::string text (1000, 'z');
    // Twenty-seven pieces of 37 bytes cover 999 bytes, and a last piece of one byte follows. The
    // pieces cross the 64-byte block boundaries at shifting places.
    for (size_t start = 0; start < text.size(); start += 37)
        pieces.update (text.data() + start, std::min<size_t> (37, text.size() - start));
    juce::String hex;
    // finish yields the raw digest bytes. Each is written as two hex digits, and paddedLeft
    // supplies the leading zero for values below 16, so the text can be compared with hexOf.
    for (auto byte : pieces.finish())
        hex << juce::String::toHexString ((int) byte).paddedLeft ('0', 2);
    EXPECT_EQ (hex, QXVSha256::hexOf (text.data(), text.size()));
}

TEST (Sha256, AStreamIsHashedFromItsPositionOnlyWhenItGivesTheLengthItSaid)
{
    // Longer than one read of the hash, so the digest spans reads.
    const std::string bytes (200000, 'q');
    // 200000 bytes hashed in one call give the reference digest for the stream cases.
    const auto whole = QXVSha256::hexOf (bytes.data(), bytes.size());

    juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
    EXPECT_EQ (QXVSha256::hexOfStream (stream), whole);

    juce::MemoryInputStream later (bytes.data(), bytes.size(), false);
    // Hashing starts at the stream's current position, not at its start. Here that means 199000
    // bytes from offset 1000.
    later.setPosition (1000);
    EXPECT_EQ (QXVSha256::hexOfStream (later), QXVSha256::hexOf (bytes.data() + 1000, bytes.size() - 1000));

    // A stream that ends before its stated length (a file cut short as it is read) has no digest.
    struct CutShort : juce::MemoryInputStream
    {
        using juce::MemoryInputStream::MemoryInputStream;
        // Reports one byte more than the stream holds, so reading runs out before the promised
        // length.
        juce::int64 getTotalLength() override { return juce::MemoryInputStream::getTotalLength() + 1; }
    } cut (bytes.data(), bytes.size(), false);
    EXPECT_FALSE (QXVSha256::hexOfStream (cut).has_value());

    // A stop asked before a read ends the digest there, with nothing known; the stream is read no
    // further than the chunks before it.
    juce::MemoryInputStream stopped (bytes.data(), bytes.size(), false);
    int asked = 0;
    // The stop check is asked before each read. It answers false twice and true the third time, so
    // exactly two chunks are hashed before the stop.
    const auto digest = QXVSha256::digestOfStream (stopped, [&asked] { return ++asked > 2; });
    EXPECT_EQ (digest.outcome, QXVSha256::StreamDigest::Outcome::Stopped);
    EXPECT_TRUE (digest.hex.isEmpty());
    EXPECT_EQ (digest.bytesHashed, 2 * QXVSha256::STREAM_CHUNK_BYTES);
    // The stream's position equals the bytes hashed, so nothing was read past the second chunk.
    EXPECT_EQ (stopped.getPosition(), digest.bytesHashed);
    // Even when stopped, the expected length still reports the whole stream.
    EXPECT_EQ (digest.bytesExpected, (juce::int64) bytes.size());
}

TEST (SystemContext, RegionComesFromTheLocaleNamesCountry)
{
    // In these cases the region is the part after the underscore, up to a dot or an at sign, in
    // upper case. Two letters (pt_br gives BR) and three digits (419) are kept. Three letters, no
    // underscore, the C and POSIX locales, and an empty name all give an empty region.
    const std::pair<const char*, const char*> cases[] = {
        { "en_US.UTF-8", "US" }, { "de_DE@euro", "DE" }, { "pt_br", "BR" },  { "es_419.UTF-8", "419" }, { "C", "" },
        { "POSIX", "" },         { "en", "" },           { "en_USA", "" },   { "", "" },                { "C.UTF-8", "" },
    };
    for (const auto& [locale, region] : cases)
        EXPECT_EQ (QXVSystemInfo::getRegionFromLocaleName (locale), region) << locale;
}

TEST (SystemContext, TheFirstSetLocaleVariableWins)
{
    const auto restore = [] (const char* name, const char* value)
    {
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    };
    // A juce::String built from a null getenv is empty. The had flags therefore record separately
    // whether each variable existed, so restore can unset a variable that was unset instead of
    // leaving it set to empty.
    const juce::String savedAll = std::getenv ("LC_ALL"), savedMessages = std::getenv ("LC_MESSAGES"), savedLang = std::getenv ("LANG");
    const bool hadAll = std::getenv ("LC_ALL") != nullptr, hadMessages = std::getenv ("LC_MESSAGES") != nullptr, hadLang = std::getenv ("LANG") != nullptr;

    ::setenv ("LANG", "fr_FR.UTF-8", 1);
    ::setenv ("LC_MESSAGES", "", 1);
    ::unsetenv ("LC_ALL");
    // LC_ALL is unset and LC_MESSAGES is empty. An empty variable counts as not set, so LANG
    // decides.
    EXPECT_EQ (QXVSystemInfo::getRegionFromEnvironment(), "FR");
    ::setenv ("LC_MESSAGES", "it_IT", 1);
    // A non-empty LC_MESSAGES comes before LANG.
    EXPECT_EQ (QXVSystemInfo::getRegionFromEnvironment(), "IT");
    ::setenv ("LC_ALL", "C", 1);
    EXPECT_EQ (QXVSystemInfo::getRegionFromEnvironment(), "") << "a set LC_ALL overrides even without a country";

    restore ("LC_ALL", hadAll ? savedAll.toRawUTF8() : nullptr);
    restore ("LC_MESSAGES", hadMessages ? savedMessages.toRawUTF8() : nullptr);
    restore ("LANG", hadLang ? savedLang.toRawUTF8() : nullptr);

    // The context is read only after the variables are back as they were.
    const auto& context = QXVSystemInfo::getContext();
    EXPECT_TRUE (context.operatingSystem.startsWith ("Linux "));
    // The same address on the second call shows the context is built once and kept.
    EXPECT_EQ (&context, &QXVSystemInfo::getContext()) << "taken once";
}

TEST (WallClock, FollowsTheSystemClockUnlessPinned)
{
    struct timeval now {};
    ::gettimeofday (&now, nullptr);
    // The system time in milliseconds is seconds times 1000 plus microseconds divided by 1000.
    const auto system = (juce::int64) now.tv_sec * 1000 + now.tv_usec / 1000;
    // A one-second tolerance absorbs the time between the two readings.
    EXPECT_NEAR ((double) QXVWallClock::nowMilliseconds(), (double) system, 1000.0);

    // A pinned time replaces the system time exactly, and advancing adds to it.
    QXVWallClock::setTestTime (5000);
    EXPECT_EQ (QXVWallClock::nowMilliseconds(), 5000);
    QXVWallClock::advanceTestTime (1);
    EXPECT_EQ (QXVWallClock::nowMilliseconds(), 5001);
    QXVWallClock::clearTestTime();
    // Once the test time is cleared, advancing it changes nothing the clock reports.
    QXVWallClock::advanceTestTime (1000000); // no effect on the system clock
    EXPECT_NEAR ((double) QXVWallClock::nowMilliseconds(), (double) system, 1000.0);
}
