#pragma once

#include <string>
#include <vector>

// Minimal WAV reading and writing for the host: reads 16/24/32-bit PCM and 32/64-bit float
// (plain or extensible), writes 32-bit float.
struct WavData
{
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;

    int numChannels() const { return (int) channels.size(); }
    long long numFrames() const { return channels.empty() ? 0 : (long long) channels[0].size(); }
};

bool readWavFile (const std::string& path, WavData& data, std::string& error);
bool writeFloatWavFile (const std::string& path, const WavData& data, std::string& error);
