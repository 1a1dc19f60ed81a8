/*
 * Computes SHA-256 step by step. update gathers bytes into a 64-byte buffer and hands each full
 * block to _processBlock, which folds it into the eight-word state. finish pads through update,
 * then reads the digest out of that state. hexOf and digestOfStream each drive one QXVSha256 and
 * render its 32 bytes as hex. digestOfStream accepts the result only when the byte count matches
 * the length the stream reported before reading.
 */
#include "QXVSha256.h"

namespace
{
// One constant per round, added in round i of _processBlock.
constexpr std::uint32_t roundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be,
    0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa,
    0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85,
    0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3,
    0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f,
    0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2
};

// Only ever called with shifts from 2 to 25, so neither shift reaches 32.
constexpr std::uint32_t rotateRight (std::uint32_t value, int bits) { return (value >> bits) | (value << (32 - bits)); }

juce::String toHex (const std::array<std::uint8_t, 32>& digest)
{
    juce::String text;
    // paddedLeft gives every byte two characters, so 0x0a becomes "0a" rather than "a" and the
    // text is always 64 characters.
    for (const auto byte : digest)
        text << juce::String::toHexString ((int) byte).paddedLeft ('0', 2);
    return text;
}
} // namespace

QXVSha256::QXVSha256() : mState { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 } {}

void QXVSha256::update (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    mTotalBytes += numBytes;

    while (numBytes > 0)
    {
        // Takes as much as fits the block. 100 bytes into an empty buffer go as 64, processed at
        // once, then 36 left waiting.
        const auto taken = std::min (numBytes, mBuffer.size() - mBufferLength);
        std::copy (bytes, bytes + taken, mBuffer.begin() + (std::ptrdiff_t) mBufferLength);
        mBufferLength += taken;
        bytes += taken;
        numBytes -= taken;

        if (mBufferLength == mBuffer.size())
        {
            _processBlock (mBuffer.data());
            mBufferLength = 0;
        }
    }
}

std::array<std::uint8_t, 32> QXVSha256::finish()
{
    // Taken before padding, because the marker, zeros and length below all go through update and
    // raise mTotalBytes too.
    const auto bitLength = mTotalBytes * 8;

    const std::uint8_t marker = 0x80;
    update (&marker, 1);
    const std::uint8_t zero = 0;
    // Pads until 8 bytes are left in the block. When the marker lands past byte 56, the zeros fill
    // that block, which is processed, and continue in a fresh one. Three bytes need 52 zeros,
    // while 60 bytes need 3 + 56.
    while (mBufferLength != 56)
        update (&zero, 1);

    std::uint8_t length[8];
    // The bit count goes in most significant byte first and fills the block to 64, so update
    // processes it.
    for (int i = 0; i < 8; ++i)
        length[i] = (std::uint8_t) (bitLength >> (56 - 8 * i));
    update (length, 8);

    std::array<std::uint8_t, 32> digest {};
    // Each state word is written most significant byte first, four bytes apiece.
    for (size_t i = 0; i < 8; ++i)
        for (size_t j = 0; j < 4; ++j)
            digest[i * 4 + j] = (std::uint8_t) (mState[i] >> (24 - 8 * j));
    return digest;
}

void QXVSha256::_processBlock (const std::uint8_t* block)
{
    std::uint32_t schedule[64];
    // The 64 bytes become 16 big-endian words, and words 16 to 63 are mixed from earlier ones.
    for (int i = 0; i < 16; ++i)
        schedule[i] = (std::uint32_t) block[i * 4] << 24 | (std::uint32_t) block[i * 4 + 1] << 16 | (std::uint32_t) block[i * 4 + 2] << 8
                      | (std::uint32_t) block[i * 4 + 3];
    for (int i = 16; i < 64; ++i)
    {
        const auto s0 = rotateRight (schedule[i - 15], 7) ^ rotateRight (schedule[i - 15], 18) ^ (schedule[i - 15] >> 3);
        const auto s1 = rotateRight (schedule[i - 2], 17) ^ rotateRight (schedule[i - 2], 19) ^ (schedule[i - 2] >> 10);
        schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
    }

    // Works on copies; the state changes only when the results are added back after all 64 rounds.
    auto [a, b, c, d, e, f, g, h] = mState;
    for (int i = 0; i < 64; ++i)
    {
        const auto sum1 = rotateRight (e, 6) ^ rotateRight (e, 11) ^ rotateRight (e, 25);
        const auto choice = (e & f) ^ (~e & g);
        const auto first = h + sum1 + choice + roundConstants[i] + schedule[i];
        const auto sum0 = rotateRight (a, 2) ^ rotateRight (a, 13) ^ rotateRight (a, 22);
        const auto majority = (a & b) ^ (a & c) ^ (b & c);
        const auto second = sum0 + majority;

        h = g;
        g = f;
        f = e;
        e = d + first;
        d = c;
        c = b;
        b = a;
        a = first + second;
    }

    const std::uint32_t results[8] = { a, b, c, d, e, f, g, h };
    for (size_t i = 0; i < 8; ++i)
        mState[i] += results[i];
}

juce::String QXVSha256::hexOf (const void* data, size_t numBytes)
{
    QXVSha256 hash;
    hash.update (data, numBytes);
    return toHex (hash.finish());
}

std::optional<juce::String> QXVSha256::hexOfStream (juce::InputStream& input)
{
    // No stop function is passed, so only Complete or CutShort can come back.
    auto digest = digestOfStream (input, {});
    if (digest.outcome != StreamDigest::Outcome::Complete)
        return std::nullopt;
    return std::move (digest.hex);
}

QXVSha256::StreamDigest QXVSha256::digestOfStream (juce::InputStream& input, const std::function<bool()>& shouldStop)
{
    StreamDigest digest;
    QXVSha256 hash;
    juce::HeapBlock<char> chunk (STREAM_CHUNK_BYTES);
    // Counts what remains from the current position, so a stream already partly read is hashed
    // from there.
    digest.bytesExpected = input.getTotalLength() - input.getPosition();
    for (;;)
    {
        // Checked before every read, the first included, so a stop already requested reads
        // nothing.
        if (shouldStop != nullptr && shouldStop())
        {
            digest.outcome = StreamDigest::Outcome::Stopped;
            return digest;
        }
        const auto numRead = input.read (chunk.get(), STREAM_CHUNK_BYTES);
        // A read of zero or less ends the loop, at the end or on an error. An early end shows up
        // as a count mismatch below.
        if (numRead <= 0)
            break;
        hash.update (chunk.get(), (size_t) numRead);
        digest.bytesHashed += numRead;
    }
    // The outcome stays CutShort by default, with hex empty.
    if (digest.bytesHashed != digest.bytesExpected)
        return digest;
    digest.outcome = StreamDigest::Outcome::Complete;
    digest.hex = toHex (hash.finish());
    return digest;
}
