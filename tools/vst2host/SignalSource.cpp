/*
 * Parses a test signal description of the form kind[:args], then generates its samples on demand
 * for any channel and frame range. parse must succeed before fill, since fill switches on the kind
 * and the values that parse sets. Sine, impulse and wav output depend only on the frame index.
 * Noise advances a state kept per channel parity, so its output depends on the order of fill
 * calls.
 */
#include "SignalSource.h"
#include "OptionText.h"

#include <cmath>

namespace
{
double dbToGain (double db)
{
    // -6 dB gives about 0.501, and -12 dB about 0.251.
    return std::pow (10.0, db / 20.0);
}
} // namespace

bool SignalSource::parse (const std::string& spec, double sampleRate, std::string& error)
{
    mSpec = spec;
    mSampleRate = sampleRate;

    const auto colon = spec.find (':');
    // With no colon, kind is the whole spec and rest is empty.
    const std::string kind = spec.substr (0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : spec.substr (colon + 1);

    // "silence:" with anything after the colon falls through to the unknown-signal error.
    if (kind == "silence" && rest.empty())
    {
        mKind = Kind::silence;
        return true;
    }

    if (kind == "sine")
    {
        const auto second = rest.find (':');
        double db = -6.0;

        // The frequency is required, so plain "sine" fails; "sine:440" plays at -6 dBFS and
        // "sine:440:-3" at -3 dBFS.
        if (! toDouble (rest.substr (0, second), mFrequency) || mFrequency < 0.0
            || (second != std::string::npos && ! toDouble (rest.substr (second + 1), db)))
        {
            error = "bad sine signal '" + spec + "' (sine:FREQ[:DBFS])";
            return false;
        }

        mAmplitude = dbToGain (db);
        mKind = Kind::sine;
        return true;
    }

    if (kind == "impulse")
    {
        double frame = 0.0;

        if (! rest.empty() && (! toDouble (rest, frame) || frame < 0.0))
        {
            error = "bad impulse signal '" + spec + "' (impulse[:FRAME])";
            return false;
        }

        // Truncated toward zero: "impulse:10.7" fires at frame 10.
        mImpulseFrame = (long long) frame;
        mKind = Kind::impulse;
        return true;
    }

    if (kind == "noise")
    {
        double db = -12.0;

        // "noise" and "noise:" both use -12 dBFS; anything after the colon must be a number.
        if (! rest.empty() && ! toDouble (rest, db))
        {
            error = "bad noise signal '" + spec + "' (noise[:DBFS])";
            return false;
        }

        mAmplitude = dbToGain (db);
        mKind = Kind::noise;
        return true;
    }

    if (kind == "wav" && ! rest.empty())
    {
        // readWavFile fills error on failure.
        if (! readWavFile (rest, mWav, error))
            return false;

        mKind = Kind::wav;
        return true;
    }

    error = "unknown signal '" + spec + "' (silence | sine:FREQ[:DBFS] | impulse[:FRAME] | noise[:DBFS] | wav:PATH)";
    return false;
}

void SignalSource::fill (int channel, float* dest, long long start, int count)
{
    constexpr double twoPi = 6.283185307179586;

    for (int i = 0; i < count; ++i)
    {
        const long long frame = start + i;
        float v = 0.0f;

        switch (mKind)
        {
            case Kind::silence:
                break;

            case Kind::sine:
                // Phase from the frame index keeps long renders free of accumulated drift.
                v = (float) (mAmplitude * std::sin (twoPi * std::fmod (mFrequency * (double) frame / mSampleRate, 1.0)));
                break;

            case Kind::impulse:
                v = frame == mImpulseFrame ? 1.0f : 0.0f;
                break;

            case Kind::noise:
            {
                // xorshift32: deterministic and independent per channel.
                auto& s = mNoiseState[channel & 1];
                s ^= s << 13;
                s ^= s >> 17;
                s ^= s << 5;
                // Dividing by 2147483647.5 and subtracting 1 maps a state of 0 to -1 and the
                // largest 32-bit value to exactly +1.
                v = (float) (mAmplitude * ((double) s / 2147483647.5 - 1.0));
                break;
            }

            case Kind::wav:
            {
                // A mono file feeds every channel. Otherwise channels wrap, so channel 3 of a
                // stereo file reads its channel 1.
                const int c = mWav.numChannels() == 1 ? 0 : channel % mWav.numChannels();
                // Frames past the file's end are silence.
                if (frame < mWav.numFrames())
                    v = mWav.channels[(size_t) c][(size_t) frame];
                break;
            }
        }

        dest[i] = v;
    }
}
