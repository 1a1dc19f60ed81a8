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
    // Lower-case hexadecimal digest of a file's contents; nothing when it cannot be read whole, or
    // is no plain file of at most maxBytes (a pipe would never end, nor would a link to a device).
    static std::optional<juce::String> hexOfFile (const juce::File& file, juce::int64 maxBytes = MAX_FILE_BYTES);

    static constexpr juce::int64 MAX_FILE_BYTES = (juce::int64) 1024 * 1024 * 1024;

private:
    void _processBlock (const std::uint8_t* block);

    std::array<std::uint32_t, 8> mState;
    std::array<std::uint8_t, 64> mBuffer {};
    size_t mBufferLength = 0;
    std::uint64_t mTotalBytes = 0;
};
