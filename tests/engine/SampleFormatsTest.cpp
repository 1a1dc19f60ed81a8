/*
 * Checks that one in-memory sample loads a 1 kHz test tone from each listed format, including
 * scrambled WAV, wavetable and MP3 files read through the cipher stream, and that it refuses
 * damaged scrambled files and non-regular files. Helpers write the tone into a shared temporary
 * folder, make scrambled copies with the cipher's own scramble function, and check a load either
 * sample by sample or, for lossy formats, by level and frequency. The fixture builds one format
 * manager and one sample, and each test loads into that sample repeatedly. Other tests drive the
 * scrambled formats and the cipher stream directly, and a forked child keeps a blocking open from
 * hanging the run.
 */
#include "support/TestEnvironment.h"
#include "support/WavFixtures.h"
#include "support/TestPaths.h"

#include "engine/QXVCipherStreamInput.h"
#include "engine/QXVCorvexaMP3Format.h"
#include "engine/QXVCorvexaWavFormat.h"
#include "engine/QXVInMemorySample.h"
#include "engine/QXVGlobalFormatManager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Every file is written at this rate and expected back at it, and expectTone turns zero crossings
// into hertz with it.
constexpr double kRate = 44100.0;

// All tests in this file share this folder, so helpers delete or replace a file before writing it.
juce::File folder()
{
    auto dir = orbitone::test::getTemporaryHome().getChildFile ("SampleFormatsTest");
    dir.createDirectory();
    return dir;
}

// A stored fixture that the cases expect to load as one channel carrying a 0.5-amplitude 1 kHz
// tone.
juce::File mp3Fixture()
{
    return juce::File (ORBITONE_TESTS_SOURCE_DIR).getChildFile ("engine/fixtures/tone_1k.mp3");
}

// Channel 0 has amplitude 0.5 and channel 1 has amplitude -0.25, so swapped or duplicated channels
// fail the per-sample checks; at i = 11 the phase is about 1.567 rad, giving about 0.5 and -0.25.
juce::AudioBuffer<float> tone (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> data (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            data.setSample (channel, i, (channel == 0 ? 0.5f : -0.25f) * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / kRate));
    return data;
}

// quality is an index into the format's quality options. The writer is destroyed when this
// function returns, which finishes the file before the caller reads it; a null writer fails the
// test but still returns the path, so the later load fails visibly too.
juce::File writeWithFormat (juce::AudioFormat& format, const juce::String& name, const juce::AudioBuffer<float>& data, int bits, int quality = 0)
{
    auto file = folder().getChildFile (name);
    // FileOutputStream appends to an existing file, so a file left by an earlier run is removed
    // first.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), kRate, (unsigned int) data.getNumChannels(), bits, {}, quality));
    EXPECT_NE (writer, nullptr) << name;
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
    return file;
}

// Scrambles the whole file in memory and writes it under the new name, leaving the clear file
// unchanged.
juce::File scrambledCopy (const juce::File& clear, const juce::String& name)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (clear.loadFileAsData (bytes));
    QXVCipherStreamInput::scramble (bytes.getData(), bytes.getSize());
    auto file = folder().getChildFile (name);
    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    return file;
}

// Level and frequency of the steady middle of a 1 kHz tone.
void expectTone (const float* samples, int numSamples, float amplitude, const juce::String& what)
{
    // Only the middle half is measured, away from the onset and the tail; i - 1 stays in range
    // because from is at least 1 once numSamples is 4 or more.
    const int from = numSamples / 4, to = 3 * numSamples / 4;
    double sumOfSquares = 0.0;
    int crossings = 0;
    for (int i = from; i < to; ++i)
    {
        sumOfSquares += samples[i] * (double) samples[i];
        crossings += (samples[i - 1] < 0.0f) != (samples[i] < 0.0f) ? 1 : 0;
    }
    const double rms = std::sqrt (sumOfSquares / (to - from));
    // A sine's peak is its RMS times √2; an RMS of 0.3536 gives a peak of 0.5, which is 0 dB
    // against an amplitude of 0.5, and ±0.5 dB is allowed.
    EXPECT_NEAR (20.0 * std::log10 (rms * std::sqrt (2.0) / amplitude), 0.0, 0.5) << what;
    // Two crossings per period: with 8820 samples the span is 4410 (0.1 s), about 200 crossings,
    // and 0.5 · 200 · 44100 / 4410 = 1000 Hz.
    EXPECT_NEAR (0.5 * crossings * kRate / (to - from), 1000.0, 10.0) << what;
}

// formats is declared before sample, so it is constructed first and outlives the sample that holds
// its address.
struct SampleFormatsTest : ::testing::Test
{
    QXVGlobalFormatManager formats;
    QXVInMemorySample sample { &formats };
};
} // namespace

TEST_F (SampleFormatsTest, EveryRegisteredFormatLoads)
{
    ASSERT_TRUE (mp3Fixture().existsAsFile());
    const auto data = tone (2, 8820);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Case
    {
        juce::String what;
        juce::File file;
        int channels;
        // 1e-9 for float WAV, 1e-6 for 24-bit data (one step is about 1.2e-7) and 1/32768 for one
        // 16-bit step.
        float tolerance; // per sample; 0 for a tone check only
        // Null means the case is compared against the unraised tone data.
        const juce::AudioBuffer<float>* written = nullptr;
    };
    // JUCE's FLAC reader left-shifts negative samples, which the undefined-behaviour sanitizer
    // stops at; the FLAC case carries the tone above zero.
    juce::AudioBuffer<float> raised (data);
    // Adding 0.5 moves channel 0 into [0, 1] and channel 1 into [0.25, 0.75], so no sample is
    // negative.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < raised.getNumSamples(); ++i)
            raised.setSample (channel, i, 0.5f + raised.getSample (channel, i));
    const Case cases[] = {
        { "WAV", orbitone::test::writeFloatWavFile ("SampleFormatsTest", "tone.wav", data, kRate), 2, 1.0e-9f },
        { "AIFF", writeWithFormat (aiff, "tone.aiff", data, 24), 2, 1.0e-6f },
        { "FLAC", writeWithFormat (flac, "tone.flac", raised, 24), 2, 1.0e-6f, &raised },
        { "Ogg Vorbis", writeWithFormat (ogg, "tone.ogg", data, 16, ogg.getQualityOptions().size() - 1), 2, 0.0f },
        { "MP3", mp3Fixture(), 1, 0.0f },
        { "scrambled WAV", scrambledCopy (orbitone::test::writeFloatWavFile ("SampleFormatsTest", "clear.wav", data, kRate), "tone.cx_wav"), 2, 1.0e-9f },
        { "scrambled wavetable", scrambledCopy (writeWithFormat (wav, "clear16.wav", data, 16), "tone.cx_table"), 2, 1.0f / 32768.0f },
        { "scrambled MP3", scrambledCopy (mp3Fixture(), "tone.cx_mp3"), 1, 0.0f },
    };

    for (const auto& c : cases)
    {
        // loadFile returns 0 on success; a failure stops the loop, since later checks would read
        // stale sample state.
        ASSERT_EQ (sample.loadFile (c.file), 0) << c.what;
        EXPECT_EQ (sample.mNumChannels, c.channels) << c.what;
        EXPECT_EQ (sample.mSampleRate, (float) kRate) << c.what;
        if (c.tolerance > 0.0f)
        {
            const auto& written = c.written != nullptr ? *c.written : data;
            ASSERT_EQ (sample.mNumSamples, written.getNumSamples()) << c.what;
            for (int i = 0; i < written.getNumSamples(); ++i)
            {
                ASSERT_NEAR (sample.mLeft[i], written.getSample (0, i), c.tolerance) << c.what << " at " << i;
                ASSERT_NEAR (sample.mRight[i], written.getSample (1, i), c.tolerance) << c.what << " at " << i;
            }
        }
        else
        {
            // A lower bound rather than an exact count, since the lossy decoders are not checked
            // for length; 0.19 s is about 8379 samples.
            ASSERT_GT (sample.mNumSamples, (int) (0.19 * kRate)) << c.what;
            // Only the left channel is checked, as the mono MP3 has no second channel to compare.
            expectTone (sample.mLeft, sample.mNumSamples, 0.5f, c.what);
        }
    }

    // The scrambled MP3 reads as exactly the clear one.
    ASSERT_EQ (sample.loadFile (mp3Fixture()), 0);
    // Copied because the next loadFile replaces the sample's buffer.
    const juce::AudioBuffer<float> clear (sample.mBuffer);
    ASSERT_EQ (sample.loadFile (scrambledCopy (mp3Fixture(), "again.cx_mp3")), 0);
    ASSERT_EQ (sample.mNumSamples, clear.getNumSamples());
    for (int i = 0; i < clear.getNumSamples(); ++i)
        ASSERT_EQ (sample.mLeft[i], clear.getSample (0, i)) << i;
}

TEST_F (SampleFormatsTest, DamagedScrambledFilesAreRefused)
{
    const auto data = tone (1, 4410);
    const auto clearWav = orbitone::test::writeFloatWavFile ("SampleFormatsTest", "clear.wav", data, kRate);
    juce::MemoryBlock scrambledWav;
    ASSERT_TRUE (scrambledCopy (clearWav, "whole.cx_wav").loadFileAsData (scrambledWav));

    // A fixed seed keeps the noise case identical on every run.
    juce::Random random (16);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    struct Case
    {
        const char* what;
        const char* extension;
        juce::MemoryBlock bytes;
    };
    std::vector<Case> cases;
    cases.push_back ({ "an unscrambled WAV", ".cx_wav", {} });
    // Fills the bytes of the case just pushed, before the next push_back can move it.
    clearWav.loadFileAsData (cases.back().bytes);
    // The scrambled file cut short after 20 bytes, so it ends inside its header.
    cases.push_back ({ "the scrambled header only", ".cx_wav", juce::MemoryBlock (scrambledWav.getData(), 20) });
    cases.push_back ({ "an empty file", ".cx_table", {} });
    cases.push_back ({ "noise as WAV", ".cx_wav", noise });
    // 23 is the length of the text, so no terminator is written.
    cases.push_back ({ "text as MP3", ".cx_mp3", juce::MemoryBlock ("no audio frames in here", 23) });
    cases.push_back ({ "an unscrambled MP3", ".cx_mp3", {} });
    mp3Fixture().loadFileAsData (cases.back().bytes);

    for (const auto& c : cases)
    {
        auto file = folder().getChildFile ("damaged" + juce::String (c.extension));
        file.deleteFile();
        ASSERT_TRUE (file.create()); // writing no bytes would delete the file instead
        if (! c.bytes.isEmpty())
        {
            ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        }
        // Every case must give the no-reader result and leave the sample unloaded, with no reader
        // kept.
        EXPECT_EQ (sample.loadFile (file), QXVSampleBase::LOAD_NO_READER) << c.what;
        EXPECT_EQ (sample.mIsLoaded, 0) << c.what;
        EXPECT_EQ (sample.mReader, nullptr) << c.what;
    }
}

TEST_F (SampleFormatsTest, ScrambledFormatsReadOnlyAndHonourStreamOwnership)
{
    QXVCorvexaWavFormat wav;
    QXVCorvexaMP3Format mp3;
    EXPECT_EQ (wav.getFormatName(), "Corvexa Wav");
    EXPECT_EQ (mp3.getFormatName(), "Corvexa Mp3");
    EXPECT_EQ (wav.getPossibleBitDepths(), juce::Array<int> ({ 8, 16, 24, 32 }));
    EXPECT_EQ (wav.getPossibleSampleRates().size(), 14);
    EXPECT_TRUE (mp3.getPossibleSampleRates().isEmpty());
    for (juce::AudioFormat* format : { (juce::AudioFormat*) &wav, (juce::AudioFormat*) &mp3 })
    {
        EXPECT_TRUE (format->canDoMono() && format->canDoStereo());
        juce::MemoryOutputStream out;
        // Neither scrambled format makes a writer, so no writer ever takes the stack stream.
        EXPECT_EQ (format->createWriterFor (&out, kRate, 2, 16, {}, 0), nullptr) << "no writer";
    }

    // A failed open leaves the caller's stream alone when asked to; the sanitizer build catches a
    // stream deleted twice or never.
    juce::MemoryInputStream text ("not audio", 9, false);
    // With false the caller keeps the stream, and the stream must still be readable and intact
    // after the failed open.
    EXPECT_EQ (wav.createReaderFor (&text, false), nullptr);
    EXPECT_EQ (text.getTotalLength(), 9);
    // With true a failed open must delete the stream itself, or it leaks.
    EXPECT_EQ (wav.createReaderFor (new juce::MemoryInputStream ("not audio", 9, true), true), nullptr);

    // A reader takes the stream whichever way the caller asked.
    juce::MemoryBlock bytes;
    orbitone::test::writeFloatWavFile ("SampleFormatsTest", "owned.wav", tone (1, 100), kRate).loadFileAsData (bytes);
    QXVCipherStreamInput::scramble (bytes.getData(), bytes.getSize());
    // false is passed, yet the reader takes the heap stream anyway; only the reader is held here,
    // so the stream is freed with it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (bytes, true), false));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 100);
}

TEST (CipherStreamInputTest, UnscramblesEveryByteAndForwardsPositions)
{
    juce::MemoryBlock clear (300);
    for (size_t i = 0; i < clear.getSize(); ++i)
        clear[i] = (char) i;
    juce::MemoryBlock scrambled (clear);
    QXVCipherStreamInput::scramble (scrambled.getData(), scrambled.getSize());
    // Ensures the scramble changed something, so the comparisons below test the unscrambling.
    ASSERT_NE (scrambled, clear);

    QXVCipherStreamInput stream (new juce::MemoryInputStream (scrambled, true), true);
    EXPECT_EQ (stream.getTotalLength(), 300);
    char bytes[400] = {};
    EXPECT_EQ (stream.read (bytes, 100), 100);
    EXPECT_EQ (std::memcmp (bytes, clear.getData(), 100), 0);
    EXPECT_EQ (stream.getPosition(), 100);
    EXPECT_TRUE (stream.setPosition (250));
    // The position is 250 in a 300-byte stream, so only 50 of the 400 requested bytes come back.
    EXPECT_EQ (stream.read (bytes, 400), 50) << "a short read unscrambles only what was read";
    EXPECT_EQ (std::memcmp (bytes, static_cast<const char*> (clear.getData()) + 250, 50), 0);
    EXPECT_TRUE (stream.isExhausted());
    EXPECT_EQ (stream.read (bytes, 10), 0);
}

TEST_F (SampleFormatsTest, APipeOrALinkToADeviceUnderASamplesNameIsNotOpened)
{
    const auto pipe = folder().getChildFile ("pipe.wav");
    const auto zero = folder().getChildFile ("zero.cx_wav");
    pipe.deleteFile();
    zero.deleteFile();
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);

    // Opening the pipe would wait for a writer: there the child is stopped instead.
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::alarm (20);
        // && means the /dev/zero link is tried only once the pipe has been refused.
        const bool refused = sample.loadFile (pipe) == QXVSampleBase::LOAD_NO_READER && sample.loadFile (zero) == QXVSampleBase::LOAD_NO_READER;
        ::_exit (refused ? 0 : 1);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    ASSERT_TRUE (WIFEXITED (status)) << "the sample reader waited on the pipe";
    EXPECT_EQ (WEXITSTATUS (status), 0);
    pipe.deleteFile();
    zero.deleteFile();
}
