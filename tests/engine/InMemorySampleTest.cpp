/*
 * Loads audio files into an in-memory sample holder and resamples them, then checks the result
 * codes and the state left behind. Helpers write float WAV files into one temporary folder: ramps
 * whose values are exact in float, and sines whose frequency is measured from interpolated zero
 * crossings. The fixture builds the sample with a pointer to its format manager. Tests cover how
 * failures clear a loaded sample, how channels are held, the resampled length, which target rates
 * are refused and whether a resampled sine keeps its pitch and level. Every resample test loads a
 * file first, because resampling works on what the last load left.
 */
#include "support/TestEnvironment.h"
#include "support/WavFixtures.h"

#include "engine/QXVInMemorySample.h"
#include "engine/QXVGlobalFormatManager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
juce::File sampleFolder()
{
    // The folder is created here so the non-audio files in the first test can be written before
    // any WAV has been.
    auto folder = orbitone::test::getTemporaryHome().getChildFile ("InMemorySampleTest");
    folder.createDirectory();
    return folder;
}

juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& data, double sampleRate)
{
    // The helper gets the same subfolder name that sampleFolder uses, so WAVs and the hand-written
    // files share one folder.
    return orbitone::test::writeFloatWavFile ("InMemorySampleTest", name, data, sampleRate);
}

juce::AudioBuffer<float> ramp (int numChannels, int numSamples)
{
    // Values are (i + 1) / 1024, positive on channel 0 and negated on every other channel, so no
    // sample is zero and the tests can compare them exactly; sample 49 of channel 1 is -50 / 1024.
    juce::AudioBuffer<float> data (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            data.setSample (channel, i, (channel == 0 ? 1.0f : -1.0f) * (float) (i + 1) / 1024.0f);
    return data;
}

juce::AudioBuffer<float> sine (double frequency, double sampleRate, int numSamples)
{
    // The sine has amplitude 0.5 and phase zero at sample 0, which the ideal signal in the last
    // test reproduces.
    juce::AudioBuffer<float> data (1, numSamples);
    for (int i = 0; i < numSamples; ++i)
        data.setSample (0, i, (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)));
    return data;
}

// Frequency from the interpolated zero crossings of the stretch [from, to).
double zeroCrossingFrequency (const float* signal, int from, int to, double sampleRate)
{
    // first and last are positions in samples, as fractions, of the first and last sign change;
    // they are only read once two crossings exist.
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
    {
        // A zero sample counts as non-negative, so only a real change of sign is a crossing.
        if ((signal[i - 1] < 0.0f) == (signal[i] < 0.0f))
            continue;
        // Linear interpolation between the two samples: for 0.2 then -0.2 the crossing lies
        // halfway, at (i - 1) + 0.5.
        const double at = (i - 1) + signal[i - 1] / (double) (signal[i - 1] - signal[i]);
        if (crossings == 0)
            first = at;
        last = at;
        ++crossings;
    }
    // Consecutive crossings are half a period apart, so n crossings span n - 1 half periods. For
    // example, 3 crossings 48 samples apart at 48 kHz give 0.5 * 2 * 48000 / 48 = 1000 Hz. Fewer
    // than two crossings return 0.
    return crossings < 2 ? 0.0 : 0.5 * (crossings - 1) * sampleRate / (last - first);
}

struct InMemorySampleTest : ::testing::Test
{
    // Declared before the sample so it is constructed first and destroyed after the sample that
    // points at it.
    QXVGlobalFormatManager formats;
    QXVInMemorySample sample { &formats };
};
} // namespace

TEST_F (InMemorySampleTest, LoadFileResultCodes)
{
    const auto folder = sampleFolder();
    const auto stereo = writeWav ("stereo.wav", ramp (2, 300), 22050.0);
    const auto unknownExtension = folder.getChildFile ("notes.xyz");
    unknownExtension.replaceWithText ("not audio");
    // Text behind a .wav extension: a format is found for the name, but no reader accepts the
    // contents.
    const auto damaged = folder.getChildFile ("damaged.wav");
    damaged.replaceWithText ("RIFF but nothing a reader accepts");

    struct Case
    {
        const char* what;
        juce::File file;
        int expected;
    };
    // Code 2 covers a path that is not a readable file, 3 an extension no format claims and 4 a
    // writable file no reader opens. Code 1 is the read-only case tested below, and 0 is success.
    const Case cases[] = {
        { "empty path", juce::File(), 2 },
        { "missing file", folder.getChildFile ("missing.wav"), 2 },
        { "a folder", folder, 2 },
        { "no format for the extension", unknownExtension, 3 },
        { "no reader for a writable file", damaged, 4 },
        { "readable stereo WAV", stereo, 0 },
    };

    for (const auto& c : cases)
    {
        // Load the good file first, so that each failure also has to drop a loaded sample.
        ASSERT_EQ (sample.loadFile (stereo), 0);
        EXPECT_EQ (sample.loadFile (c.file), c.expected) << c.what;
        // The loaded flag is an int, so it is compared with 1 or 0 rather than with a bool.
        EXPECT_EQ (sample.mIsLoaded, c.expected == 0 ? 1 : 0) << c.what;
        if (c.expected != 0)
        {
            EXPECT_EQ (sample.mNumSamples, 0) << c.what;
            EXPECT_EQ (sample.mLeft, nullptr) << c.what;
            EXPECT_EQ (sample.mReader, nullptr) << c.what;
        }
    }

    if (geteuid() != 0) // the super-user may write anything, so the file never reads as read-only
    {
        // Write permission is restored afterwards so the file can be replaced again later in the
        // run.
        damaged.setReadOnly (true);
        EXPECT_EQ (sample.loadFile (damaged), 1) << "no reader for a read-only file";
        damaged.setReadOnly (false);
    }
}

TEST_F (InMemorySampleTest, HoldsTheFileAndMonoFeedsBothSides)
{
    const auto stereoData = ramp (2, 257);
    ASSERT_EQ (sample.loadFile (writeWav ("stereo.wav", stereoData, 22050.0)), 0);
    EXPECT_EQ (sample.mNumSamples, 257);
    EXPECT_EQ (sample.mNumChannels, 2);
    EXPECT_EQ (sample.mSampleRate, 22050.0f);
    // A stereo file gets a separate pointer for each side.
    EXPECT_NE (sample.mLeft, sample.mRight);
    for (int i = 0; i < 257; ++i)
    {
        ASSERT_EQ (sample.mLeft[i], stereoData.getSample (0, i)) << i;
        ASSERT_EQ (sample.mRight[i], stereoData.getSample (1, i)) << i;
    }

    const auto monoData = ramp (1, 99);
    ASSERT_EQ (sample.loadFile (writeWav ("mono.wav", monoData, 48000.0)), 0);
    EXPECT_EQ (sample.mNumSamples, 99);
    EXPECT_EQ (sample.mNumChannels, 1);
    // For a mono file both sides point at the same data.
    EXPECT_EQ (sample.mLeft, sample.mRight);
    for (int i = 0; i < 99; ++i)
        ASSERT_EQ (sample.mLeft[i], monoData.getSample (0, i)) << i;

    // Only the first two channels are held: more would never be played.
    ASSERT_EQ (sample.loadFile (writeWav ("quad.wav", ramp (4, 50), 44100.0)), 0);
    // The channel count reports the file's four channels, while the buffer keeps only two.
    EXPECT_EQ (sample.mNumChannels, 4);
    EXPECT_EQ (sample.mBuffer.getNumChannels(), 2);
    // The ramp makes sample 49 of channel 1 equal to -50 / 1024.
    EXPECT_EQ (sample.mRight[49], -50.0f / 1024.0f);

    // A zero-length file still counts as loaded, with no samples.
    ASSERT_EQ (sample.loadFile (writeWav ("empty.wav", juce::AudioBuffer<float> (1, 0), 44100.0)), 0);
    EXPECT_EQ (sample.mIsLoaded, 1);
    EXPECT_EQ (sample.mNumSamples, 0);
}

TEST_F (InMemorySampleTest, ResampledLengthIsTheCeilingOfTheRateRatio)
{
    struct Case
    {
        int length;
        double source, target;
        int expected;
    };
    // The expected length is ceil(length * target / source). For example, 10 * 48000 / 44100 =
    // 10.88 gives 11, and 3 * 8000 / 96000 = 0.25 gives 1.
    const Case cases[] = {
        { 10, 44100.0, 48000.0, 11 },     // 10.88
        { 441, 44100.0, 22050.0, 221 },   // 220.5
        { 1000, 48000.0, 44100.0, 919 },  // 918.75
        { 44100, 44100.0, 48000.0, 48000 }, // exact: no extra sample
        { 1, 8000.0, 192000.0, 24 },
        { 3, 96000.0, 8000.0, 1 },        // 0.25
    };

    for (const auto& c : cases)
    {
        ASSERT_EQ (sample.loadFile (writeWav ("length.wav", ramp (2, c.length), c.source)), 0);
        EXPECT_TRUE (sample.resampleInternal ((float) c.target));
        EXPECT_EQ (sample.mNumSamples, c.expected) << c.length << " at " << c.source << " to " << c.target;
        EXPECT_EQ (sample.mBuffer.getNumSamples(), c.expected);
        EXPECT_EQ (sample.mSampleRate, (float) c.target);
        // After resampling, the side pointers must point into the new buffer; the stereo ramp
        // keeps them apart.
        EXPECT_EQ (sample.mLeft, sample.mBuffer.getReadPointer (0));
        EXPECT_EQ (sample.mRight, sample.mBuffer.getReadPointer (1));
    }
}

TEST_F (InMemorySampleTest, ResampleLeavesTheSampleAloneWhenThereIsNothingToDo)
{
    EXPECT_FALSE (sample.resampleInternal (48000.0f)) << "nothing loaded";
    EXPECT_EQ (sample.mNumSamples, 0);

    ASSERT_EQ (sample.loadFile (writeWav ("empty.wav", juce::AudioBuffer<float> (1, 0), 44100.0)), 0);
    EXPECT_FALSE (sample.resampleInternal (48000.0f)) << "empty sample";
    EXPECT_EQ (sample.mSampleRate, 44100.0f);

    ASSERT_EQ (sample.loadFile (writeWav ("mono.wav", ramp (1, 100), 44100.0)), 0);
    const auto* left = sample.mLeft;
    // Same rate, zero, negative, NaN, infinite and oversized targets must all be refused, leaving
    // the length, rate and data pointer untouched.
    for (const float target : { 44100.0f, 0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               1.0e30f /* a length no int holds */ })
    {
        EXPECT_FALSE (sample.resampleInternal (target)) << target;
        EXPECT_EQ (sample.mNumSamples, 100) << target;
        EXPECT_EQ (sample.mSampleRate, 44100.0f) << target;
        EXPECT_EQ (sample.mLeft, left) << target;
    }

    ASSERT_TRUE (sample.resampleInternal (96000.0f));
    // 100 * 96000 / 44100 = 217.7, rounded up to 218.
    EXPECT_EQ (sample.mNumSamples, 218); // 217.7
    EXPECT_EQ (sample.mLeft, sample.mRight) << "a mono sample still feeds both sides";
}

TEST_F (InMemorySampleTest, ResamplingKeepsASinesFrequencyAndLevel)
{
    struct Case
    {
        double source, target;
    };
    for (const auto c : { Case { 44100.0, 48000.0 }, Case { 48000.0, 44100.0 }, Case { 22050.0, 96000.0 } })
    {
        // The cast applies before the division, so 44100 gives 22050 samples.
        const int sourceLength = (int) c.source / 2; // half a second
        ASSERT_EQ (sample.loadFile (writeWav ("sine.wav", sine (1000.0, c.source, sourceLength), c.source)), 0);
        ASSERT_TRUE (sample.resampleInternal ((float) c.target));
        // These cases divide exactly: 22050 * 48000 / 44100 = 24000, and 11025 * 96000 / 22050 =
        // 48000.
        ASSERT_EQ (sample.mNumSamples, (int) std::ceil (sourceLength * c.target / c.source));

        // Away from the ends, where the converter's filter sees the signal start and stop,
        // the output is the same sine sampled at the new rate, in time with the input.
        const int margin = (int) (0.02 * c.target);
        const int end = sample.mNumSamples - margin;
        EXPECT_NEAR (zeroCrossingFrequency (sample.mLeft, margin, end, c.target), 1000.0, 0.05) << c.source << " to " << c.target;

        float worst = 0.0f;
        for (int i = margin; i < end; ++i)
        {
            // The ideal sine keeps the input's phase from time zero, so any delay in the output
            // shows up as error.
            const auto ideal = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / c.target));
            worst = juce::jmax (worst, std::abs (sample.mLeft[i] - ideal));
        }
        // A very-high-quality converter stays near float resolution in its pass band: allow -120 dB.
        EXPECT_LT (worst, 1.0e-6f) << c.source << " to " << c.target;
    }
}
