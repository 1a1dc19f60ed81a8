// The factory bank as a host meets it: the plug-in file alone writes the bank on its first load, and
// every factory preset, restored in the host's state chunk, plays a musical phrase cleanly, dies away
// unless it is a drone, and sounds unlike every other preset.
#include "support/HostRunner.h"
#include "support/SanitizerBuild.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include "frame/OrbitoneAudioProcessor.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"
#include "presets/QXVPresetManagerInterface.h"
#include "presets/QXVSubPresetActions.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace orbitone::test;

namespace
{
constexpr int EFFECT_NODE = 3;
const juce::String GROUP { "Orbitone" };

juce::File bankSourceFolder() { return juce::File (ORBITONE_TESTS_SOURCE_DIR).getSiblingFile ("resources").getChildFile ("subpresets"); }

// "Folder/File.xml" of every factory preset, in the bank's order.
juce::StringArray bankManifest()
{
    juce::StringArray lines;
    lines.addLines (bankSourceFolder().getChildFile ("FactoryBank.txt").loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Points the support folder at a new, empty place for one scope.
class FreshSupportFolder
{
public:
    explicit FreshSupportFolder (const juce::String& name) : mPrevious (std::getenv ("XDG_CONFIG_HOME"))
    {
        const auto folder = getTemporaryHome().getChildFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~FreshSupportFolder() { ::setenv ("XDG_CONFIG_HOME", mPrevious.c_str(), 1); }

private:
    std::string mPrevious;
};

//==============================================================================
constexpr double MUSIC_SECONDS = 4.0;
constexpr double RENDER_SECONDS = 10.0;
constexpr double TEMPO = 120.0;

// Two bars of plucked chords, one a beat, over a bass line and a ticking noise hat, stereo, peaking
// at -12 dBFS, then silence up to the render's end. The notes have died away by MUSIC_SECONDS.
WavAudio musicalInput (int rate)
{
    WavAudio audio;
    audio.sampleRate = rate;
    const auto frames = (size_t) (RENDER_SECONDS * rate);
    audio.channels.assign (2, std::vector<float> (frames, 0.0f));

    const auto midiHz = [] (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); };
    const auto addNote = [&] (double start, double length, double hz, double gain, double pan, double decay, int harmonics) {
        const auto first = (size_t) (start * rate);
        const auto count = (size_t) (length * rate);
        for (size_t i = 0; i < count && first + i < frames; ++i)
        {
            const double t = (double) i / rate;
            const double release = std::min (1.0, (length - t) / 0.05);
            const double envelope = std::min (1.0, t / 0.004) * std::exp (-decay * t) * release;
            double v = 0.0;
            for (int k = 1; k <= harmonics; ++k)
                v += std::sin (2.0 * M_PI * hz * k * t) / std::pow (k, 1.3);
            audio.channels[0][first + i] += (float) (gain * envelope * v * (1.0 - pan));
            audio.channels[1][first + i] += (float) (gain * envelope * v * pan);
        }
    };

    const double beat = 60.0 / TEMPO;
    const int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 52, 55 }, { 55, 59, 62 } }; // Am F C G
    const int bass[4] = { 33, 29, 36, 31 };
    for (int bar = 0; bar < 2; ++bar)
        for (int chord = 0; chord < 4; ++chord)
        {
            const double start = (bar * 4 + chord) * 2.0 * beat / 2.0;
            for (int voice = 0; voice < 3; ++voice)
                addNote (start + 0.01 * voice, beat * 0.95, midiHz (chords[chord][voice] + 12), 0.12, 0.3 + 0.2 * voice, 2.5, 6);
            addNote (start, beat * 0.9, midiHz (bass[chord]), 0.25, 0.5, 1.5, 3);
        }

    juce::Random random (38);
    for (int tick = 0; tick < (int) (MUSIC_SECONDS / (beat / 2.0)) - 1; ++tick)
    {
        const auto first = (size_t) (tick * beat / 2.0 * rate);
        for (size_t i = 0; i < (size_t) (0.04 * rate); ++i)
        {
            const double envelope = std::exp (-120.0 * (double) i / rate);
            for (auto& channel : audio.channels)
                channel[first + i] += (float) (0.08 * envelope * (random.nextFloat() * 2.0f - 1.0f));
        }
    }

    float peak = 0.0f;
    for (const auto& channel : audio.channels)
        for (auto v : channel)
            peak = std::max (peak, std::abs (v));
    const auto scale = (float) (std::pow (10.0, -12.0 / 20.0) / peak);
    for (auto& channel : audio.channels)
        for (auto& v : channel)
            v *= scale;
    return audio;
}

// The plug-in's state with one factory preset loaded the way the preset bar loads it.
juce::MemoryBlock stateWithPreset (const juce::File& preset)
{
    OrbitoneAudioProcessor processor;
    auto& actions = *processor.getPresetManagerInterface()->getSubPresetActions();
    auto file = preset;
    actions.loadSubPreset (file, actions.getStandardSubPresetLoadFunction (EFFECT_NODE), GROUP, false);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

double rmsDb (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (sum / (double) std::max<size_t> (1, to - from) + 1.0e-30);
}

// Power per third-octave band (centres 1000 * 2^(k/3) Hz from 50 Hz to 16 kHz) of both channels
// while the music plays, averaged over Hann-windowed frames, in dB.
std::vector<double> thirdOctaveLevels (const WavAudio& audio)
{
    constexpr int order = 14;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> window ((size_t) size);
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * i / size));

    std::vector<double> power ((size_t) size / 2 + 1, 0.0);
    std::vector<float> buffer ((size_t) size * 2);
    const auto end = (size_t) ((MUSIC_SECONDS + 0.5) * audio.sampleRate);
    for (const auto& channel : audio.channels)
        for (size_t start = 0; start + size <= std::min (end, channel.size()); start += size / 2)
        {
            std::fill (buffer.begin(), buffer.end(), 0.0f);
            for (int i = 0; i < size; ++i)
                buffer[(size_t) i] = channel[start + (size_t) i] * window[(size_t) i];
            fft.performFrequencyOnlyForwardTransform (buffer.data(), true);
            for (size_t bin = 0; bin < power.size(); ++bin)
                power[bin] += (double) buffer[bin] * buffer[bin];
        }

    std::vector<double> levels;
    for (int k = -13; k <= 12; ++k)
    {
        const double centre = 1000.0 * std::pow (2.0, k / 3.0);
        const double low = centre * std::pow (2.0, -1.0 / 6.0), high = centre * std::pow (2.0, 1.0 / 6.0);
        double sum = 0.0;
        for (size_t bin = 1; bin < power.size(); ++bin)
        {
            const double hz = (double) bin * audio.sampleRate / size;
            if (hz >= low && hz < high)
                sum += power[bin];
        }
        levels.push_back (10.0 * std::log10 (sum + 1.0e-12));
    }
    return levels;
}

// How far apart two spectra are: the RMS of their level differences over the bands, in dB.
double spectralDistanceDb (const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt (sum / (double) a.size());
}
} // namespace

TEST (FactoryBankHost, ThePluginFileAloneWritesTheBankOnItsFirstLoad)
{
    const auto manifest = bankManifest();
    ASSERT_GE (manifest.size(), 20);

    // Three hosts load the plug-in at the same moment, as a session with several instances does.
    FreshSupportFolder fresh ("fresh-support");
    std::vector<HostRun> loads (3);
    std::vector<std::thread> hosts;
    for (auto& load : loads)
        hosts.emplace_back ([&load] { load = runHostOnPlugin ("info"); });
    for (auto& host : hosts)
        host.join();
    for (const auto& load : loads)
        ASSERT_EQ (load.exitCode, 0) << load.describe();

    const auto typeFolder = QXVFolderManager::getSubPresetsFolder (GROUP);
    juce::StringArray found;
    for (const auto& folder : QXVFolderManager::getSubPresetFolders (GROUP))
        for (const auto& file : QXVFolderManager::getXmlFiles (folder, false))
            found.add (file.getRelativePathFrom (typeFolder));
    EXPECT_EQ (found, manifest) << "the factory folders in listing order hold the bank";
    for (const auto& path : manifest)
        EXPECT_EQ (bytesOf (typeFolder.getChildFile (path)), bytesOf (bankSourceFolder().getChildFile (path))) << path;
    EXPECT_TRUE (typeFolder.findChildFiles (juce::File::findFiles, true, ".*").isEmpty()) << "no temporary file is left";
    EXPECT_FALSE (QXVLogger::getLogFile().loadFileAsString().contains ("Factory presets not written")) << "no load got in another's way";
}

TEST (FactoryBankHost, EveryPresetPlaysCleanlyDiesAwayAndSoundsUnlikeTheOthers)
{
    const auto manifest = bankManifest();
    ASSERT_GE (manifest.size(), 20);

    // One state chunk per preset, loaded through the sub-preset actions as the preset bar does.
    const auto work = getTemporaryHome().getChildFile ("factory-renders");
    work.deleteRecursively();
    work.createDirectory();
    juce::StringArray chunks;
    for (const auto& path : manifest)
    {
        const auto chunk = work.getChildFile (juce::File::createLegalFileName (path.replace ("/", " - ")) + ".chunk");
        const auto state = stateWithPreset (bankSourceFolder().getChildFile (path));
        ASSERT_TRUE (chunk.replaceWithData (state.getData(), state.getSize()));
        chunks.add (chunk.getFullPathName());
    }

#if defined(ORBITONE_ASAN_BUILD) || defined(ORBITONE_TSAN_BUILD)
    // Unoptimised and instrumented, every render costs many times its optimised time: the sanitizer
    // pass plays the bank at one rate, the optimised pass at both.
    const std::initializer_list<int> rates { 44100 };
#else
    const std::initializer_list<int> rates { 44100, 96000 };
#endif
    for (int rate : rates)
    {
        SCOPED_TRACE ("at " + std::to_string (rate) + " Hz");
        const auto input = work.getChildFile ("music-" + juce::String (rate) + ".wav");
        ASSERT_TRUE (writeFloatWav (input.getFullPathName().toStdString(), musicalInput (rate)));

        // A few host processes at a time; each renders one preset. The state is whole when the
        // host's restore call returns, so each plays at once.
        std::vector<HostRun> runs ((size_t) manifest.size());
        std::atomic<int> next { 0 };
        std::vector<std::thread> workers;
        for (int w = 0; w < 3; ++w)
            workers.emplace_back ([&] {
                for (int i = next++; i < manifest.size(); i = next++)
                    runs[(size_t) i] = runHostOnPlugin (
                        "render", { "--state-in", chunks[i].toStdString(), "--in", "wav:" + input.getFullPathName().toStdString(), "--rate",
                                    std::to_string (rate), "--block", "512", "--seconds", std::to_string (RENDER_SECONDS), "--tempo",
                                    std::to_string (TEMPO), "--playing", "--out", chunks[i].replace (".chunk", "-" + juce::String (rate) + ".wav").toStdString() },
                        300000);
            });
        for (auto& worker : workers)
            worker.join();

        std::vector<std::vector<double>> spectra;
        for (int i = 0; i < manifest.size(); ++i)
        {
            const auto& name = manifest[i];
            ASSERT_EQ (runs[(size_t) i].exitCode, 0) << name << ": " << runs[(size_t) i].describe();
            WavAudio out;
            std::string error;
            ASSERT_TRUE (readWav (chunks[i].replace (".chunk", "-" + juce::String (rate) + ".wav").toStdString(), out, &error)) << error;
            ASSERT_EQ (out.numChannels(), 2);
            ASSERT_EQ (out.numFrames(), (size_t) (RENDER_SECONDS * rate));

            float peak = 0.0f;
            bool finite = true;
            for (const auto& channel : out.channels)
                for (auto v : channel)
                {
                    finite = finite && std::isfinite (v);
                    peak = std::max (peak, std::abs (v));
                }
            EXPECT_TRUE (finite) << name;
            EXPECT_LE (peak, 1.0f) << name << ": peak " << juce::Decibels::gainToDecibels (peak) << " dBFS";

            const auto playing = rmsDb (out.channels[0], 0, (size_t) (MUSIC_SECONDS * rate)) ;
            EXPECT_GT (playing, -40.0) << name << " is all but silent";

            // Five seconds after the music stops only a drone may still sound.
            const auto tailStart = (size_t) ((MUSIC_SECONDS + 5.0) * rate);
            const auto tail = std::max (rmsDb (out.channels[0], tailStart, out.numFrames()), rmsDb (out.channels[1], tailStart, out.numFrames()));
            if (! name.containsIgnoreCase ("drone"))
            {
                EXPECT_LT (tail, -70.0) << name << " still sounds 5 s after the input stopped";
            }
            std::cout << "[ preset   ] " << rate << " Hz " << name << ": peak " << juce::Decibels::gainToDecibels (peak) << " dBFS, playing "
                      << playing << " dB, tail " << tail << " dB\n";
            spectra.push_back (thirdOctaveLevels (out));
        }

        double closest = 1.0e9;
        juce::String closestPair;
        for (size_t a = 0; a < spectra.size(); ++a)
            for (size_t b = a + 1; b < spectra.size(); ++b)
            {
                const auto distance = spectralDistanceDb (spectra[a], spectra[b]);
                EXPECT_GT (distance, 1.0) << manifest[(int) a] << " and " << manifest[(int) b] << " sound alike";
                if (distance < closest)
                {
                    closest = distance;
                    closestPair = manifest[(int) a] + " / " + manifest[(int) b];
                }
            }
        std::cout << "[ spectra  ] " << rate << " Hz: closest pair " << closestPair << " at " << closest << " dB\n";
    }
}
