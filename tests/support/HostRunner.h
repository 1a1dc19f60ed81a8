#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orbitone::test
{
// One run of tools/vst2host: its exit code, what it printed, and its key=value lines.
struct HostRun
{
    int exitCode = -1;     // -1 when it could not start, was killed by a signal or timed out
    int signal = 0;        // the signal that ended it, if any
    bool timedOut = false;
    std::string output;    // stdout
    std::string errors;    // stderr
    std::vector<std::pair<std::string, std::string>> lines; // every key=value line, in order

    bool has (const std::string& key) const;
    // The last value printed for key (keys such as "am.automate.event" repeat: see getAll).
    std::string get (const std::string& key, const std::string& fallback = {}) const;
    std::vector<std::string> getAll (const std::string& key) const;
    // Parsed values; the fallback when the key is missing or not a number ("-inf" parses).
    double getDouble (const std::string& key, double fallback = std::numeric_limits<double>::quiet_NaN()) const;
    long long getInt (const std::string& key, long long fallback = std::numeric_limits<long long>::min()) const;

    // Exit code, signal and stderr in one line, for failure messages.
    std::string describe() const;
};

// Paths of the built host tool and plug-in (from the build's compile definitions).
std::string hostPath();
std::string pluginPath();

// Variables the host runs with in place of this process's own: a value sets one, none removes it.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Whether a display is named (DISPLAY) for the host to open the editor on.
bool hasDisplay();

// A home of the host's own, new and empty below this process's temporary home and named after
// name: HOME and XDG_CONFIG_HOME for a run that must not meet the settings other runs stored.
EnvironmentChanges freshHome (const std::string& name);

// Runs the host with the given arguments (not including the program name).
HostRun runHost (const std::vector<std::string>& arguments, int timeoutMilliseconds = 60000,
                 const EnvironmentChanges& environmentChanges = {});

// Runs "vst2host COMMAND <built plug-in> OPTIONS...".
HostRun runHostOnPlugin (const std::string& command, const std::vector<std::string>& options = {},
                         int timeoutMilliseconds = 60000, const EnvironmentChanges& environmentChanges = {});

// Audio as the host writes it: 32-bit float WAV, one vector per channel.
struct WavAudio
{
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;

    int numChannels() const { return (int) channels.size(); }
    std::size_t numFrames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Reads 32-bit float WAV (and 16/24/32-bit PCM, for test inputs); false with a reason otherwise.
bool readWav (const std::string& path, WavAudio& audio, std::string* error = nullptr);

// Writes 32-bit float WAV, e.g. to feed the host a "wav:PATH" input.
bool writeFloatWav (const std::string& path, const WavAudio& audio);
} // namespace orbitone::test
