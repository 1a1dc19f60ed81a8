#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// SHA-256 (FIPS 180-4) of a byte stream, for checking downloaded files against the digest their
// source names.
class QXVSha256
{
public:
    QXVSha256();

    void update (const void* data, size_t numBytes);
    std::array<std::uint8_t, 32> finish();

    // Lower-case hexadecimal digest of the bytes.
    static juce::String hexOf (const void* data, size_t numBytes);
    // Lower-case hexadecimal digest of what the stream holds from its position to its end; nothing
    // when it gives another number of bytes than its length said (a file cut short while it was
    // read is not the file that was opened). Files are opened by the caller, through their gate.
    static std::optional<juce::String> hexOfStream (juce::InputStream& input);

    // How a digest of a stream ended, and how far it read.
    struct StreamDigest
    {
        enum class Outcome
        {
            Complete, // hex holds the digest
            Stopped,  // asked to stop before the end: nothing is known of the bytes
            CutShort  // the stream gave another number of bytes than its length said
        };
        Outcome outcome = Outcome::CutShort;
        juce::String hex;
        juce::int64 bytesHashed = 0;
        juce::int64 bytesExpected = 0;
    };
    // The same as hexOfStream, asking shouldStop (when set) before each chunk it reads, so that a
    // stop ends even the digest of a large file at once.
    static StreamDigest digestOfStream (juce::InputStream& input, const std::function<bool()>& shouldStop);

    static constexpr int STREAM_CHUNK_BYTES = 65536;

private:
    void _processBlock (const std::uint8_t* block);

    std::array<std::uint32_t, 8> mState;
    std::array<std::uint8_t, 64> mBuffer {};
    size_t mBufferLength = 0;
    std::uint64_t mTotalBytes = 0;
};
