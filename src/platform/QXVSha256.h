#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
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

private:
    void _processBlock (const std::uint8_t* block);

    std::array<std::uint32_t, 8> mState;
    std::array<std::uint8_t, 64> mBuffer {};
    size_t mBufferLength = 0;
    std::uint64_t mTotalBytes = 0;
};
