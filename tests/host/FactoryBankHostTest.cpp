// The factory bank as a host meets it: the plug-in file alone writes the bank on its first load, and
// every factory preset, restored in the host's state chunk, plays a musical phrase cleanly, dies away
// unless it is a drone, sounds unlike every other preset, and does what its name says.
#include "support/HostRunner.h"
#include "support/SanitizerBuild.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"
#include "frame/QXVPresetManagerInterface.h"
#include "presets/QXVSubPresetActions.h"
#include "parameters/QXVNoteHelpers.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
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

//==============================================================================
// What each preset's name promises, measured on a plain stimulus.
constexpr int PROPERTY_RATE = 48000;
constexpr double PROPERTY_SECONDS = 5.0;
constexpr double BURST_AT = 0.25;

WavAudio silence (double seconds)
{
    WavAudio audio;
    audio.sampleRate = PROPERTY_RATE;
    audio.channels.assign (2, std::vector<float> ((size_t) (seconds * PROPERTY_RATE), 0.0f));
    return audio;
}

// A steady sine, the same in both channels, at -12 dBFS.
WavAudio steadySine (double hz)
{
    auto audio = silence (PROPERTY_SECONDS);
    for (size_t i = 0; i < audio.numFrames(); ++i)
        audio.channels[0][i] = audio.channels[1][i] = (float) (0.25 * std::sin (2.0 * M_PI * hz * (double) i / PROPERTY_RATE));
    return audio;
}

// A 40 ms Hann-shaped 440 Hz burst in the centre at BURST_AT, then silence.
WavAudio centredBurst()
{
    auto audio = silence (PROPERTY_SECONDS);
    const auto first = (size_t) (BURST_AT * PROPERTY_RATE);
    const auto length = (size_t) (0.04 * PROPERTY_RATE);
    for (size_t i = 0; i < length; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / (double) length);
        audio.channels[0][first + i] = audio.channels[1][first + i] = (float) (0.5 * window * std::sin (2.0 * M_PI * 440.0 * (double) i / PROPERTY_RATE));
    }
    return audio;
}

// One sample at BURST_AT in both channels, then silence.
WavAudio centredClick()
{
    auto audio = silence (PROPERTY_SECONDS);
    audio.channels[0][(size_t) (BURST_AT * PROPERTY_RATE)] = audio.channels[1][(size_t) (BURST_AT * PROPERTY_RATE)] = 0.5f;
    return audio;
}

// Pink noise (Voss-McCartney, 16 rows), the same in both channels: a mono source.
WavAudio monoPinkNoise()
{
    auto audio = silence (PROPERTY_SECONDS);
    juce::Random random (47);
    std::array<float, 16> rows {};
    for (size_t i = 0; i < audio.numFrames(); ++i)
    {
        const int row = i == 0 ? 0 : juce::jmin (15, (int) __builtin_ctzll ((unsigned long long) i));
        rows[(size_t) row] = random.nextFloat() * 2.0f - 1.0f;
        float sum = 0.0f;
        for (auto v : rows)
            sum += v;
        audio.channels[0][i] = audio.channels[1][i] = 0.03f * sum;
    }
    return audio;
}

// Power spectrum of x[from, to) (Hann window, zero-padded to a power of two), with its bin width.
struct Spectrum
{
    std::vector<double> power;
    double binHz = 1.0;

    double band (double lowHz, double highHz) const
    {
        double sum = 0.0;
        for (size_t bin = (size_t) std::max (1.0, std::ceil (lowHz / binHz)); bin < power.size() && (double) bin * binHz <= highHz; ++bin)
            sum += power[bin];
        return sum;
    }
    double bandDb (double lowHz, double highHz) const { return 10.0 * std::log10 (band (lowHz, highHz) + 1.0e-20); }
    // The strongest bin's frequency between the two.
    double peakHz (double lowHz, double highHz) const
    {
        size_t best = 0;
        for (size_t bin = (size_t) std::max (1.0, std::ceil (lowHz / binHz)); bin < power.size() && (double) bin * binHz <= highHz; ++bin)
            if (best == 0 || power[bin] > power[best])
                best = bin;
        return (double) best * binHz;
    }
    double total() const { return band (binHz, (double) power.size() * binHz); }
    // Power-weighted mean frequency.
    double centroidHz() const
    {
        double weighted = 0.0, sum = 0.0;
        for (size_t bin = 1; bin < power.size(); ++bin)
        {
            weighted += power[bin] * (double) bin * binHz;
            sum += power[bin];
        }
        return sum > 0.0 ? weighted / sum : 0.0;
    }
};

Spectrum spectrumOf (const std::vector<float>& x, size_t from, size_t to)
{
    to = std::min (to, x.size());
    const auto length = to > from ? to - from : 0;
    int order = 10;
    while ((size_t) (1 << order) < length && order < 18)
        ++order;
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> buffer ((size_t) size * 2, 0.0f);
    for (size_t i = 0; i < length && i < (size_t) size; ++i)
        buffer[i] = x[from + i] * (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / (double) length));
    fft.performFrequencyOnlyForwardTransform (buffer.data(), true);
    Spectrum spectrum;
    spectrum.binHz = (double) PROPERTY_RATE / size;
    spectrum.power.resize ((size_t) size / 2 + 1);
    for (size_t bin = 0; bin < spectrum.power.size(); ++bin)
        spectrum.power[bin] = (double) buffer[bin] * buffer[bin];
    return spectrum;
}

size_t at (double seconds) { return (size_t) (seconds * PROPERTY_RATE); }

std::vector<float> mixOf (const WavAudio& audio, float left, float right)
{
    std::vector<float> out (audio.numFrames());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = left * audio.channels[0][i] + right * audio.channels[1][i];
    return out;
}

double energyDb (const std::vector<float>& x, double fromSeconds, double toSeconds) { return rmsDb (x, at (fromSeconds), std::min (x.size(), at (toSeconds))); }

// The note a name ends with ("Tuned Shift To A2" -> A2) in the display's convention, in hertz.
double hzOfNoteInName (const juce::String& name, juce::String& note)
{
    note = name.fromLastOccurrenceOf (" ", false, false);
    const int midi = QXVNoteHelpers::get_midi_note_from_note (note);
    return 440.0 * std::pow (2.0, (midi - 69) / 12.0);
}

// One row of the property table: which stimulus, and the check on the rendered output.
struct PresetProperty
{
    juce::String preset; // "Folder/Name.xml"
    juce::String promise;
    std::function<WavAudio()> stimulus;
    std::function<void (const WavAudio& out, const HostRun& run, juce::String& measured)> check;
    juce::String sidechain { "silence" };
};

// Checks of one kind each; every one writes what it measured into `measured`.
using Check = std::function<void (const WavAudio&, const HostRun&, juce::String&)>;

// A sine at fromHz comes out with a line at fromHz + hz (within 12 dB of the strongest) and the
// mirror line on the other side at least 20 dB under it: shifted by hz, in that direction.
void expectShift (const std::vector<float>& x, double fromHz, double hz, juce::String& measured)
{
    const auto spectrum = spectrumOf (x, at (1.0), at (4.5));
    const auto strongest = spectrum.bandDb (spectrum.peakHz (20.0, 8000.0) - 3.0, spectrum.peakHz (20.0, 8000.0) + 3.0);
    const auto line = spectrum.bandDb (fromHz + hz - 3.0, fromHz + hz + 3.0);
    const auto mirror = spectrum.bandDb (fromHz - hz - 3.0, fromHz - hz + 3.0);
    measured << "line at " << (fromHz + hz) << " Hz " << juce::String (line - strongest, 1) << " dB re strongest, mirror "
             << juce::String (mirror - line, 1) << " dB; ";
    EXPECT_GT (line - strongest, -12.0);
    EXPECT_LT (mirror - line, -20.0);
}

Check shiftedBy (double hz)
{
    return [hz] (const WavAudio& out, const HostRun&, juce::String& measured) { expectShift (mixOf (out, 0.5f, 0.5f), 440.0, hz, measured); };
}

// A 100 Hz sine comes out as both sidebands at 100 +- hz, equal within 3 dB, each within 12 dB of
// the strongest line.
Check ringModulatedAt (double hz)
{
    return [hz] (const WavAudio& out, const HostRun&, juce::String& measured) {
        const auto spectrum = spectrumOf (mixOf (out, 0.5f, 0.5f), at (1.0), at (4.5));
        const auto peak = spectrum.peakHz (20.0, 8000.0);
        const auto strongest = spectrum.bandDb (peak - 3.0, peak + 3.0);
        const auto upper = spectrum.bandDb (hz + 100.0 - 3.0, hz + 100.0 + 3.0);
        const auto lower = spectrum.bandDb (std::abs (hz - 100.0) - 3.0, std::abs (hz - 100.0) + 3.0);
        measured << "sidebands " << juce::String (lower - strongest, 1) << " / " << juce::String (upper - strongest, 1) << " dB re strongest; ";
        EXPECT_GT (upper - strongest, -12.0);
        EXPECT_GT (lower - strongest, -12.0);
        EXPECT_NEAR (upper, lower, 3.0);
    };
}

// The display of the Frequency knob reads the note the name ends with, and the shift or carrier
// lies on that note's frequency.
Check onTheNamedNote (const juce::String& name, bool ring)
{
    juce::String note;
    const auto hz = hzOfNoteInName (name, note);
    const auto onFrequency = ring ? ringModulatedAt (hz) : shiftedBy (hz);
    return [note, hz, onFrequency] (const WavAudio& out, const HostRun& run, juce::String& measured) {
        const auto display = juce::String::fromUTF8 (run.get ("state_in.param.8.display").c_str());
        measured << "display \"" << display << "\", " << note << " = " << juce::String (hz, 2) << " Hz; ";
        EXPECT_EQ (display, note);
        onFrequency (out, run, measured);
    };
}

// The level of a steady sine swings at a rate between the two (the strongest swing of its square).
Check levelSwingsAt (double lowHz, double highHz)
{
    return [lowHz, highHz] (const WavAudio& out, const HostRun&, juce::String& measured) {
        auto squared = mixOf (out, 0.5f, 0.5f);
        double mean = 0.0;
        for (auto& v : squared)
            mean += (double) (v = v * v);
        mean /= (double) squared.size();
        for (auto& v : squared)
            v -= (float) mean;
        const auto rate = spectrumOf (squared, at (0.5), at (4.9)).peakHz (0.3, 30.0);
        measured << "level swings at " << juce::String (rate, 2) << " Hz; ";
        EXPECT_GE (rate, lowHz);
        EXPECT_LE (rate, highHz);
    };
}

// The first moment after BURST_AT where the mix peaks (the dry sound, with the plug-in's latency).
size_t drySoundAt (const std::vector<float>& x)
{
    size_t best = at (BURST_AT);
    for (size_t i = at (BURST_AT); i < at (BURST_AT + 0.1); ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

// Energy envelope in frames of the given length, from the sample on.
double frameDb (const std::vector<float>& x, size_t from, size_t length) { return rmsDb (x, from, std::min (x.size(), from + length)); }

// The first echo of a centred click or burst peaks `seconds` after the dry sound, at most 30 dB
// under it.
Check echoesAfter (double seconds)
{
    return [seconds] (const WavAudio& out, const HostRun&, juce::String& measured) {
        const auto x = mixOf (out, 0.5f, 0.5f);
        const auto dry = drySoundAt (x);
        const auto frame = std::max<size_t> (4, at (std::min (seconds / 40.0, 0.005)));
        size_t best = dry + at (seconds * 0.5);
        for (size_t i = best; i < dry + at (seconds * 1.5); i += frame / 4)
            if (frameDb (x, i, frame) > frameDb (x, best, frame))
                best = i;
        const double lag = (double) (best + frame / 2 - dry) / PROPERTY_RATE;
        const auto level = frameDb (x, best, frame) - frameDb (x, dry - frame / 2, frame);
        measured << "first echo after " << juce::String (lag * 1000.0, 1) << " ms at " << juce::String (level, 1) << " dB; ";
        EXPECT_NEAR (lag, seconds, std::max (0.001, 0.03 * seconds));
        EXPECT_GT (level, -30.0);
    };
}

// Echoes of a 440 Hz burst every `seconds`, each repeat's pitch `stepHz` from the one before.
Check echoesStepping (double seconds, double stepHz)
{
    const auto echo = echoesAfter (seconds);
    return [seconds, stepHz, echo] (const WavAudio& out, const HostRun& run, juce::String& measured) {
        echo (out, run, measured);
        const auto x = mixOf (out, 0.5f, 0.5f);
        const auto dry = (double) drySoundAt (x) / PROPERTY_RATE;
        const auto pitchOf = [&] (int repeat) {
            return spectrumOf (x, at (dry + repeat * seconds - 0.03), at (dry + repeat * seconds + 0.05)).peakHz (50.0, 5000.0);
        };
        const auto first = pitchOf (1), second = pitchOf (2);
        measured << "repeats at " << juce::String (first, 0) << " and " << juce::String (second, 0) << " Hz; ";
        EXPECT_NEAR (second - first, stepHz, 0.2 * std::abs (stepHz));
    };
}

// A centred burst's echoes alternate between the sides (odd repeats: side over mid) and the centre
// (even repeats: mid over side), each repeat lower than the one before.
Check echoesAlternateCentreAndSides (double seconds)
{
    return [seconds] (const WavAudio& out, const HostRun&, juce::String& measured) {
        const auto mid = mixOf (out, 0.5f, 0.5f), side = mixOf (out, 0.5f, -0.5f);
        const auto dry = (double) drySoundAt (mid) / PROPERTY_RATE;
        for (int repeat = 1; repeat <= 3; ++repeat)
        {
            const auto from = dry + repeat * seconds - 0.03, to = dry + repeat * seconds + 0.05;
            const auto sideOverMid = energyDb (side, from, to) - energyDb (mid, from, to);
            measured << "repeat " << repeat << ": side " << juce::String (sideOverMid, 1) << " dB re mid";
            if (repeat % 2 == 1)
                EXPECT_GT (sideOverMid, 10.0) << "repeat " << repeat;
            else
                EXPECT_LT (sideOverMid, -10.0) << "repeat " << repeat;
            measured << "; ";
        }
        // Each pass shifts down further (until the line leaves the audible range).
        const auto pitchOf = [&] (int repeat, const std::vector<float>& x) {
            return spectrumOf (x, at (dry + repeat * seconds - 0.03), at (dry + repeat * seconds + 0.05)).peakHz (50.0, 5000.0);
        };
        const auto first = pitchOf (1, side), second = pitchOf (2, mid);
        measured << "repeats at " << juce::String (first, 0) << " and " << juce::String (second, 0) << " Hz; ";
        EXPECT_LT (second, first - 60.0);
    };
}

// A mono source comes out with side energy at least `minimumDb` re mid.
Check widensMono (double minimumDb)
{
    return [minimumDb] (const WavAudio& out, const HostRun&, juce::String& measured) {
        const auto sideOverMid = energyDb (mixOf (out, 0.5f, -0.5f), 0.5, 4.5) - energyDb (mixOf (out, 0.5f, 0.5f), 0.5, 4.5);
        measured << "mono source: side " << juce::String (sideOverMid, 1) << " dB re mid; ";
        EXPECT_GE (sideOverMid, minimumDb);
    };
}

// Still sounding seconds after a burst has gone.
Check drones()
{
    return [] (const WavAudio& out, const HostRun&, juce::String& measured) {
        const auto tail = std::max (energyDb (out.channels[0], 4.0, 5.0), energyDb (out.channels[1], 4.0, 5.0));
        measured << "3.7 s after the burst: " << juce::String (tail, 1) << " dBFS; ";
        EXPECT_GT (tail, -50.0);
    };
}

// Centroid of short frames of x over time.
std::vector<double> centroidTrack (const std::vector<float>& x, double frameSeconds, double hopSeconds, double from, double to)
{
    std::vector<double> track;
    for (double t = from; t + frameSeconds <= to; t += hopSeconds)
        track.push_back (spectrumOf (x, at (t), at (t + frameSeconds)).centroidHz());
    return track;
}

// A steady sine's pitch in the left channel moves and comes back every `seconds`: the track one
// period on differs from itself by less than half of what half a period on does. A rising sweep
// rises in most steps (a falling one falls).
enum class Sweep
{
    AnyWay,
    Rising
};
Check sweepsEvery (double seconds, Sweep direction = Sweep::AnyWay)
{
    return [seconds, direction] (const WavAudio& out, const HostRun&, juce::String& measured) {
        const double hop = seconds / 16.0;
        const auto track = centroidTrack (out.channels[0], std::min (0.08, seconds / 4.0), hop, 0.5, 4.9);
        const auto meanDifference = [&track] (size_t lag) {
            double sum = 0.0;
            size_t count = 0;
            for (size_t i = 0; i + lag < track.size(); ++i, ++count)
                sum += std::abs (track[i] - track[i + lag]);
            return count > 0 ? sum / (double) count : 0.0;
        };
        const auto period = meanDifference (16), half = meanDifference (8);
        measured << "pitch differs " << juce::String (period, 1) << " Hz a period on, " << juce::String (half, 1) << " Hz half a period on; ";
        EXPECT_GT (half, 10.0) << "the pitch moves";
        EXPECT_LT (period, 0.5 * half);
        if (direction == Sweep::Rising)
        {
            int rising = 0;
            for (size_t i = 1; i < track.size(); ++i)
                rising += track[i] > track[i - 1] ? 1 : 0;
            measured << rising << " of " << (track.size() - 1) << " steps rise; ";
            EXPECT_GT (rising, (int) (track.size() - 1) * 2 / 3);
        }
    };
}

// The left and the right pitch of a mono sine drift apart.
Check driftsApart()
{
    return [] (const WavAudio& out, const HostRun&, juce::String& measured) {
        const auto left = centroidTrack (out.channels[0], 0.08, 0.04, 0.5, 4.9);
        const auto right = centroidTrack (out.channels[1], 0.08, 0.04, 0.5, 4.9);
        double apart = 0.0;
        for (size_t i = 0; i < left.size(); ++i)
            apart += std::abs (left[i] - right[i]);
        apart /= (double) std::max<size_t> (1, left.size());
        measured << "left and right pitch " << juce::String (apart, 1) << " Hz apart on average; ";
        EXPECT_GT (apart, 10.0);
    };
}

// A sine comes out with at least `share` of its energy away from the lines the plain style gives
// (the dry sine and `lines`): frequency modulation at work.
Check frequencyModulated (std::vector<double> lines, double share)
{
    return [lines, share] (const WavAudio& out, const HostRun&, juce::String& measured) {
        const auto spectrum = spectrumOf (mixOf (out, 0.5f, 0.5f), at (1.0), at (4.5));
        double onLines = spectrum.band (437.0, 443.0);
        for (auto hz : lines)
            onLines += spectrum.band (std::abs (hz) - 3.0, std::abs (hz) + 3.0);
        const auto away = 1.0 - onLines / spectrum.total();
        measured << juce::String (100.0 * away, 1) << " % of the energy off the plain lines; ";
        EXPECT_GT (away, share);
    };
}

// Every parameter reads back as a fresh instance's.
Check freshInstanceSettings()
{
    return [] (const WavAudio&, const HostRun& run, juce::String& measured) {
        const auto fresh = runHostOnPlugin ("info");
        ASSERT_EQ (fresh.exitCode, 0) << fresh.describe();
        int differing = 0;
        for (int i = 0; i < (int) fresh.getInt ("param.count", 0); ++i)
        {
            const auto index = std::to_string (i);
            if (run.get ("state_in.param." + index + ".display") != fresh.get ("param." + index + ".display"))
            {
                ++differing;
                ADD_FAILURE() << "parameter " << i << ": " << run.get ("state_in.param." + index + ".display") << " where a fresh instance has "
                              << fresh.get ("param." + index + ".display");
            }
        }
        measured << differing << " parameters differ from a fresh instance's; ";
        EXPECT_GT (fresh.getInt ("param.count", 0), 0);
    };
}

// The promise of every preset of the bank; a preset without a row fails.
std::vector<PresetProperty> presetProperties()
{
    const auto sine = [] { return steadySine (440.0); };
    const auto lowSine = [] { return steadySine (100.0); };
    return {
        { "Feedback Echoes/Climbing Echoes.xml", "echoes every 250 ms, each 110 Hz higher", centredBurst, echoesStepping (0.25, 110.0) },
        { "Feedback Echoes/Falling Mid Side Echoes.xml", "echoes alternate between sides and centre, falling",
          centredBurst, echoesAlternateCentreAndSides (0.33) },
        { "Feedback Echoes/Metallic Comb Flange.xml", "a comb of 6 ms repeats", centredClick, echoesAfter (0.006) },
        { "Feedback Echoes/Saturated Shimmer Drone.xml", "drones on", centredBurst, drones() },
        { "Plain Shifts/Gentle Detune.xml", "beats slowly against the dry sound", sine, levelSwingsAt (0.3, 3.0) },
        { "Plain Shifts/Inharmonic Up 100 Hz.xml", "shifts up by 100 Hz", sine, shiftedBy (100.0) },
        { "Plain Shifts/Sub Shift Down.xml", "shifts down by 55 Hz", sine, shiftedBy (-55.0) },
        { "Plain Shifts/Tuned Shift To A2.xml", "shifts by A2, as the display names it", sine, onTheNamedNote ("Tuned Shift To A2", false) },
        { "Ring And Amp Mod/AM Noise Grit.xml", "noise-modulated amplitude modulation", sine, frequencyModulated ({ 460.0, 1340.0 }, 0.03) },
        { "Ring And Amp Mod/Ring Mod Bell A3.xml", "ring modulation at A3, as the display names it", lowSine, onTheNamedNote ("Ring Mod Bell A3", true) },
        { "Ring And Amp Mod/Ring Mod Sine FM Growl.xml", "ring modulation with sine FM", sine, frequencyModulated ({ 378.0, 502.0 }, 0.03) },
        { "Ring And Amp Mod/Slow Tremolo.xml", "a 5.5 Hz tremolo", sine, levelSwingsAt (5.2, 5.8) },
        { "Sound Design/Dirty FM Robot.xml", "ring modulation with dirty FM", sine, frequencyModulated ({ 330.0, 550.0 }, 0.03) },
        { "Sound Design/Even Harmonic Metal.xml", "a shift with even-harmonic FM", sine, frequencyModulated ({ 920.0 }, 0.03) },
        { "Sound Design/Input FM Crunch.xml", "a shift with input FM", sine, frequencyModulated ({ 620.0 }, 0.03) },
        { "Sound Design/Output FM Swirl.xml", "a shift with output FM", sine, frequencyModulated ({ 200.0, 40.0 }, 0.03) },
        { "Sound Design/Sidechain FM Shift.xml", "a shift with side-chain FM", sine, frequencyModulated ({ 1140.0 }, 0.03), "noise:-12" },
        { "Stereo Movement/Mid Side Widener.xml", "widens a mono source", [] { return monoPinkNoise(); }, widensMono (-20.0) },
        { "Stereo Movement/Mirror Shift Left Down Right Up.xml", "left shifts down, right up", sine,
          [] (const WavAudio& out, const HostRun&, juce::String& measured) {
              measured << "left: ";
              expectShift (out.channels[0], 440.0, -35.0, measured);
              measured << "right: ";
              expectShift (out.channels[1], 440.0, 35.0, measured);
          } },
        { "Stereo Movement/Random Stereo Drift.xml", "left and right drift apart", sine, driftsApart() },
        { "Stereo Movement/Wide Spread Shimmer.xml", "widens a mono source", [] { return monoPinkNoise(); }, widensMono (-20.0) },
        { "Tempo Synced/Dotted Eighth Dub Echo.xml", "echoes a dotted eighth (375 ms at 120 BPM)", centredBurst, echoesAfter (0.375) },
        { "Tempo Synced/Dotted Ramp Rise.xml", "rises every dotted quarter (750 ms)", sine, sweepsEvery (0.75, Sweep::Rising) },
        { "Tempo Synced/Quarter Note Sine Sweep.xml", "sweeps every quarter (500 ms)", sine, sweepsEvery (0.5) },
        { "Tempo Synced/Sixteenth Note Tremolo.xml", "a tremolo in sixteenths (8 Hz)", sine, levelSwingsAt (7.6, 8.4) },
        { "Tempo Synced/Square Step Ring Mod.xml", "steps up and down every eighth (250 ms)", lowSine, sweepsEvery (0.25) },
        { "Tempo Synced/Triangle Wobble Bar.xml", "wobbles once a bar (2 s)", sine, sweepsEvery (2.0) },
        { "User/DEFAULT.xml", "a fresh instance's settings", sine, freshInstanceSettings() },
    };
}

// Renders every preset's stimulus through the host and checks what its name promises.
void checkWhatEachNamePromises (const juce::StringArray& manifest, const juce::StringArray& chunks, const juce::File& work)
{
    const auto properties = presetProperties();
    std::vector<const PresetProperty*> rows;
    for (const auto& path : manifest)
    {
        const auto row = std::find_if (properties.begin(), properties.end(), [&path] (const PresetProperty& p) { return p.preset == path; });
        EXPECT_NE (row, properties.end()) << path << " has no row in the property table";
        rows.push_back (row == properties.end() ? nullptr : &*row);
    }

    std::vector<HostRun> runs (rows.size());
    std::vector<juce::File> outputs (rows.size());
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back ([&] {
            for (size_t i = next++; i < rows.size(); i = next++)
            {
                if (rows[i] == nullptr)
                    continue;
                const auto input = work.getChildFile ("promise-" + juce::String ((int) i) + "-in.wav");
                outputs[i] = work.getChildFile ("promise-" + juce::String ((int) i) + "-out.wav");
                if (! writeFloatWav (input.getFullPathName().toStdString(), rows[i]->stimulus()))
                    continue;
                runs[i] = runHostOnPlugin ("render",
                                           { "--state-in", chunks[(int) i].toStdString(), "--in", "wav:" + input.getFullPathName().toStdString(),
                                             "--sidechain", rows[i]->sidechain.toStdString(), "--rate", std::to_string (PROPERTY_RATE), "--block", "512",
                                             "--seconds", std::to_string (PROPERTY_SECONDS), "--tempo", std::to_string (TEMPO), "--playing", "--out",
                                             outputs[i].getFullPathName().toStdString() },
                                           300000);
            }
        });
    for (auto& worker : workers)
        worker.join();

    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i] == nullptr)
            continue;
        SCOPED_TRACE (manifest[(int) i] + ": " + rows[i]->promise);
        ASSERT_EQ (runs[i].exitCode, 0) << runs[i].describe();
        WavAudio out;
        std::string error;
        ASSERT_TRUE (readWav (outputs[i].getFullPathName().toStdString(), out, &error)) << error;
        ASSERT_EQ (out.numChannels(), 2);
        juce::String measured;
        rows[i]->check (out, runs[i], measured);
        std::cout << "[ promise  ] " << manifest[(int) i] << " (" << rows[i]->promise << "): " << measured << "\n";
    }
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

// A state chunk for each preset of the manifest, in a fresh folder: their paths in manifest order,
// or fewer where one could not be written.
static juce::StringArray writePresetChunks (const juce::StringArray& manifest, const juce::File& folder)
{
    folder.deleteRecursively();
    folder.createDirectory();
    juce::StringArray chunks;
    for (const auto& path : manifest)
    {
        const auto chunk = folder.getChildFile (juce::File::createLegalFileName (path.replace ("/", " - ")) + ".chunk");
        const auto state = stateWithPreset (bankSourceFolder().getChildFile (path));
        if (! chunk.replaceWithData (state.getData(), state.getSize()))
            break;
        chunks.add (chunk.getFullPathName());
    }
    return chunks;
}

TEST (FactoryBankHost, EveryPresetPlaysCleanlyDiesAwayAndSoundsUnlikeTheOthers)
{
    const auto manifest = bankManifest();
    ASSERT_GE (manifest.size(), 20);

    // One state chunk per preset, loaded through the sub-preset actions as the preset bar does.
    const auto work = getTemporaryHome().getChildFile ("factory-renders");
    const auto chunks = writePresetChunks (manifest, work);
    ASSERT_EQ (chunks.size(), manifest.size());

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
    }}

TEST (FactoryBankHost, EveryPresetDoesWhatItsNameSays)
{
    const auto manifest = bankManifest();
    ASSERT_GE (manifest.size(), 20);
    const auto work = getTemporaryHome().getChildFile ("factory-promises");
    const auto chunks = writePresetChunks (manifest, work);
    ASSERT_EQ (chunks.size(), manifest.size());
    checkWhatEachNamePromises (manifest, chunks, work);
}
