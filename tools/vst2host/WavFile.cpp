/*
 * Loads a RIFF/WAVE file into one float vector per channel, and writes such vectors back as a
 * 32-bit float WAV. Reading pulls the whole file into memory and walks its chunks to collect the
 * format fields and the sample block. decodeSample then turns each interleaved sample into a float
 * of about -1 to 1. Writing builds the 44-byte header and the little-endian sample bytes in a
 * buffer and opens the file only once that buffer is complete.
 */
#include "WavFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_FLOAT = 3;
// Marks the extensible layout, where the real format code is the first two bytes of the sub-format
// GUID at offset 24 of the fmt body.
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xfffe;

// Builds values byte by byte from little-endian data, so the result does not depend on host byte
// order or alignment.
std::uint32_t readU32 (const unsigned char* p)
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
}

std::uint16_t readU16 (const unsigned char* p)
{
    return (std::uint16_t) (p[0] | (p[1] << 8));
}

void putU32 (std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back ((char) ((v >> (8 * i)) & 0xff));
}

void putU16 (std::string& s, std::uint16_t v)
{
    s.push_back ((char) (v & 0xff));
    s.push_back ((char) (v >> 8));
}

// Callers pass only format and bit-depth pairs that passed the supported check in readWavFile.
float decodeSample (const unsigned char* p, std::uint16_t format, int bits)
{
    if (format == FORMAT_FLOAT)
    {
        if (bits == 32)
        {
            float f;
            std::uint32_t u = readU32 (p);
            std::memcpy (&f, &u, 4);
            return f;
        }

        // 64-bit float: the two little-endian halves are joined, reinterpreted as a double and
        // narrowed to float.
        std::uint64_t u = (std::uint64_t) readU32 (p) | ((std::uint64_t) readU32 (p + 4) << 32);
        double d;
        std::memcpy (&d, &u, 8);
        return (float) d;
    }

    switch (bits)
    {
        // 8-bit PCM is unsigned with 128 as silence, so 0 gives -1.0 and 255 gives about 0.992.
        case 8:  return ((float) p[0] - 128.0f) / 128.0f;
        case 16: return (float) (std::int16_t) readU16 (p) / 32768.0f;
        case 24:
        {
            // Puts the three bytes in the top of a 32-bit word so the shift by 8 carries the sign:
            // bytes 00 00 80 become 0x80000000, then -8388608, which is -1.0.
            std::int32_t v = (std::int32_t) ((std::uint32_t) p[0] << 8 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 24);
            return (float) (v >> 8) / 8388608.0f;
        }
        // Only 32-bit PCM reaches here; dividing in double keeps full precision before narrowing.
        default: return (float) ((double) (std::int32_t) readU32 (p) / 2147483648.0);
    }
}
} // namespace

bool readWavFile (const std::string& path, WavData& data, std::string& error)
{
    std::ifstream in (path, std::ios::binary);

    if (! in)
    {
        error = "cannot open WAV file: " + path;
        return false;
    }

    std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    const auto* b = reinterpret_cast<const unsigned char*> (bytes.data());
    const size_t size = bytes.size();

    if (size < 12 || std::memcmp (b, "RIFF", 4) != 0 || std::memcmp (b + 8, "WAVE", 4) != 0)
    {
        error = "not a RIFF/WAVE file: " + path;
        return false;
    }

    std::uint16_t format = 0, numChannels = 0, bits = 0;
    std::uint32_t rate = 0;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;

    // Walks the chunks after the 12-byte RIFF header, and each needs an 8-byte id and size. A
    // later fmt or data chunk overwrites an earlier one, and unknown chunks are skipped.
    for (size_t pos = 12; pos + 8 <= size;)
    {
        const unsigned char* chunk = b + pos;
        size_t chunkSize = readU32 (chunk + 4);
        size_t available = size - (pos + 8);

        // A fmt chunk counts only if it holds the 16 standard bytes and fits in the file.
        if (std::memcmp (chunk, "fmt ", 4) == 0 && chunkSize >= 16 && chunkSize <= available)
        {
            format = readU16 (chunk + 8);
            numChannels = readU16 (chunk + 10);
            rate = readU32 (chunk + 12);
            bits = readU16 (chunk + 22);

            if (format == FORMAT_EXTENSIBLE && chunkSize >= 40)
                format = readU16 (chunk + 32);
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            samples = chunk + 8;
            sampleBytes = chunkSize <= available ? chunkSize : available; // tolerate a truncated file
        }

        // Chunk bodies are padded to an even length: a 3-byte chunk moves pos by 8 + 3 + 1 = 12.
        pos += 8 + chunkSize + (chunkSize & 1);
    }

    const bool supported = (format == FORMAT_PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
                        || (format == FORMAT_FLOAT && (bits == 32 || bits == 64));

    if (numChannels == 0 || rate == 0 || ! supported)
    {
        error = "unsupported WAV format in " + path;
        return false;
    }

    if (samples == nullptr)
    {
        error = "WAV file has no data chunk: " + path;
        return false;
    }

    // Stereo 24-bit gives 2 * 3 = 6 bytes per frame, so 601 data bytes yield 100 frames and the
    // trailing partial frame is dropped.
    const size_t frameBytes = (size_t) numChannels * (bits / 8);
    const size_t frames = sampleBytes / frameBytes;

    data.sampleRate = (int) rate;
    // Replaces whatever data held with numChannels vectors of frames samples each.
    data.channels.assign (numChannels, std::vector<float> (frames));

    for (size_t f = 0; f < frames; ++f)
        for (size_t c = 0; c < numChannels; ++c)
            data.channels[c][f] = decodeSample (samples + f * frameBytes + c * (bits / 8), format, bits);

    return true;
}

// numFrames uses channel 0's length, so every channel needs at least that many samples.
bool writeFloatWavFile (const std::string& path, const WavData& data, std::string& error)
{
    const auto numChannels = (std::uint16_t) data.numChannels();
    const auto frames = (std::uint32_t) data.numFrames();
    // The RIFF size adds 36 bytes: 4 for "WAVE", 8 for the fmt header, 16 for the fmt body and 8
    // for the data header.
    const std::uint32_t dataBytes = frames * numChannels * 4u;

    std::string s;
    s.reserve (44 + dataBytes);
    s += "RIFF";
    putU32 (s, 36 + dataBytes);
    s += "WAVEfmt ";
    putU32 (s, 16);
    putU16 (s, FORMAT_FLOAT);
    putU16 (s, numChannels);
    putU32 (s, (std::uint32_t) data.sampleRate);
    // Byte rate and block align for 4-byte samples: 48000 Hz stereo gives 384000 and 8.
    putU32 (s, (std::uint32_t) data.sampleRate * numChannels * 4u);
    putU16 (s, (std::uint16_t) (numChannels * 4));
    putU16 (s, 32);
    s += "data";
    putU32 (s, dataBytes);

    for (std::uint32_t f = 0; f < frames; ++f)
    {
        for (std::uint16_t c = 0; c < numChannels; ++c)
        {
            std::uint32_t u;
            // Copies the float's bits so they can be written little-endian.
            std::memcpy (&u, &data.channels[c][f], 4);
            putU32 (s, u);
        }
    }

    std::ofstream out (path, std::ios::binary | std::ios::trunc);

    if (! out || ! out.write (s.data(), (std::streamsize) s.size()))
    {
        error = "cannot write WAV file: " + path;
        return false;
    }

    return true;
}
