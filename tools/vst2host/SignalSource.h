#pragma once

#include "WavFile.h"

#include <cstdint>
#include <string>

// A test signal named on the command line:
//   silence | sine:FREQ[:DBFS] | impulse[:FRAME] | noise[:DBFS] | wav:PATH
// sine defaults to -6 dBFS, noise (uniform, fixed seed, different per channel) to -12 dBFS peak,
// impulse is a single 1.0 at FRAME (default 0). A mono WAV feeds both channels; a WAV ends in silence.
class SignalSource
{
public:
    bool parse (const std::string& spec, double sampleRate, std::string& error);

    // Fills count frames of one channel (0 = left, 1 = right) starting at frame start.
    void fill (int channel, float* dest, long long start, int count);

    const std::string& getSpec() const { return mSpec; }
    bool isSilent() const { return mKind == Kind::silence; }

private:
    enum class Kind { silence, sine, impulse, noise, wav };

    Kind mKind = Kind::silence;
    std::string mSpec = "silence";
    double mSampleRate = 48000.0;
    double mFrequency = 1000.0;
    double mAmplitude = 0.5;
    long long mImpulseFrame = 0;
    std::uint32_t mNoiseState[2] { 0x12345678u, 0x9abcdef1u };
    WavData mWav;
};
