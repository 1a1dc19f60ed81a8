/*
 * Starts the host program as a child with posix_spawn and passes it the parent's environment, with
 * chosen variables replaced or removed. It collects the child's stdout and stderr through two
 * pipes until a deadline. Lines of stdout of the form key=value become an ordered list that
 * HostRun's accessors search. runHostOnPlugin puts a command and the plug-in's path before the
 * options. readWav and writeFloatWav read and write little-endian RIFF/WAVE files, so tests can
 * check what the host rendered.
 */
#include "HostRunner.h"
#include "TestEnvironment.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orbitone::test
{
namespace
{
// Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c". Lines without '=' or
// starting with it are skipped. A last line without a newline is still taken.
void parseLines (HostRun& run)
{
    size_t start = 0;
    while (start < run.output.size())
    {
        auto end = run.output.find ('\n', start);
        if (end == std::string::npos)
            end = run.output.size();
        const auto line = run.output.substr (start, end - start);
        const auto eq = line.find ('=');
        if (eq != std::string::npos && eq > 0)
            run.lines.emplace_back (line.substr (0, eq), line.substr (eq + 1));
        start = end + 1;
    }
}

// Both ends are close-on-exec, so the child keeps only the descriptors the spawn's dup2 actions
// place on stdout and stderr.
struct Pipe
{
    int fds[2] { -1, -1 };

    bool open() { return ::pipe2 (fds, O_CLOEXEC) == 0; }
    void closeRead() { closeFd (fds[0]); }
    void closeWrite() { closeFd (fds[1]); }
    ~Pipe() { closeRead(); closeWrite(); }

    // Resetting to -1 lets the destructor call this again on an end already closed.
    static void closeFd (int& fd)
    {
        if (fd >= 0)
            ::close (fd);
        fd = -1;
    }
};

// Little-endian, as WAV stores integers: bytes 01 00 00 00 give 1.
std::uint32_t u32 (const unsigned char* p)
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
}

std::uint16_t u16 (const unsigned char* p)
{
    return (std::uint16_t) (p[0] | (p[1] << 8));
}

void put32 (std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back ((char) ((v >> (8 * i)) & 0xff));
}

void put16 (std::string& s, std::uint16_t v)
{
    s.push_back ((char) (v & 0xff));
    s.push_back ((char) (v >> 8));
}

// Returns false, so callers can return its result directly; the message is dropped when error is
// null.
bool failWith (std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error = message;
    return false;
}
} // namespace

//==============================================================================
bool HostRun::has (const std::string& key) const
{
    for (const auto& [k, v] : lines)
        if (k == key)
            return true;
    return false;
}

std::string HostRun::get (const std::string& key, const std::string& fallback) const
{
    // Searches from the end, so the last of repeated values wins; getAll keeps them all in order.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->first == key)
            return it->second;
    return fallback;
}

std::vector<std::string> HostRun::getAll (const std::string& key) const
{
    std::vector<std::string> values;
    for (const auto& [k, v] : lines)
        if (k == key)
            values.push_back (v);
    return values;
}

double HostRun::getDouble (const std::string& key, double fallback) const
{
    if (! has (key))
        return fallback;
    const auto text = get (key);
    char* end = nullptr;
    const double value = std::strtod (text.c_str(), &end);
    // Only a value parsed to its end counts: "1.5" gives 1.5, while "1.5ms" or an empty value
    // gives the fallback.
    return (text.empty() || *end != 0) ? fallback : value;
}

long long HostRun::getInt (const std::string& key, long long fallback) const
{
    if (! has (key))
        return fallback;
    const auto text = get (key);
    char* end = nullptr;
    // Base 0 reads "0x10" as 16 and "010" as 8.
    const long long value = std::strtoll (text.c_str(), &end, 0);
    return (text.empty() || *end != 0) ? fallback : value;
}

std::string HostRun::describe() const
{
    std::string s = "exit " + std::to_string (exitCode);
    if (signal != 0)
        s += ", signal " + std::to_string (signal);
    if (timedOut)
        s += ", timed out";
    if (! errors.empty())
        s += ", stderr: " + errors;
    return s;
}

//==============================================================================
std::string hostPath()
{
#ifdef ORBITONE_HOST_PATH
    return ORBITONE_HOST_PATH;
#else
    return {};
#endif
}

std::string pluginPath()
{
#ifdef ORBITONE_PLUGIN_PATH
    return ORBITONE_PLUGIN_PATH;
#else
    return {};
#endif
}

bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

EnvironmentChanges freshHome (const std::string& name)
{
    // A child not yet on disk, so homes asked for with one name in a run stay apart.
    const auto home = getTemporaryHome().getNonexistentChildFile (name, "", false);
    const auto config = home.getChildFile (".config");
    EXPECT_TRUE (config.createDirectory()) << "a fresh home at " << home.getFullPathName();
    // Both variables point into the new home, so the host finds its settings there whichever one
    // it reads.
    return { { "HOME", home.getFullPathName().toStdString() }, { "XDG_CONFIG_HOME", config.getFullPathName().toStdString() } };
}

HostRun runHost (const std::vector<std::string>& arguments, int timeoutMilliseconds, const EnvironmentChanges& environmentChanges)
{
    HostRun run;
    const std::string program = hostPath();

    if (program.empty())
    {
        run.errors = "host path unknown (ORBITONE_HOST_PATH not defined)";
        return run;
    }

    std::vector<std::string> args { program };
    args.insert (args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into args, which must outlive the spawn.
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    Pipe out, err;
    if (! out.open() || ! err.open())
    {
        run.errors = "cannot create pipes";
        return run;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, out.fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, err.fds[1], STDERR_FILENO);
    // The child reads end-of-file from stdin instead of waiting on the test's terminal.
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    pid_t pid = -1;
    std::vector<std::string> environment;
    // Any inherited variable named in the changes is dropped. A change with a value adds it back,
    // and one without a value leaves it removed.
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string entry (*variable);
        const auto name = entry.substr (0, entry.find ('='));
        if (std::none_of (environmentChanges.begin(), environmentChanges.end(), [&] (const auto& change) { return change.first == name; }))
            environment.push_back (entry);
    }
    for (const auto& [name, value] : environmentChanges)
        if (value.has_value())
            environment.push_back (name + "=" + *value);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back (entry.data());
    envp.push_back (nullptr);

    // posix_spawn returns its error number instead of setting errno, which is why strerror takes
    // spawned.
    const int spawned = ::posix_spawn (&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    // Without closing the parent's write ends, reads would never see end-of-file after the child
    // exits.
    out.closeWrite();
    err.closeWrite();

    if (spawned != 0)
    {
        run.errors = "cannot start " + program + ": " + std::strerror (spawned);
        return run;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    pollfd fds[2] { { out.fds[0], POLLIN, 0 }, { err.fds[0], POLLIN, 0 } };
    std::string* sinks[2] { &run.output, &run.errors };
    int open = 2;

    while (open > 0)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
        {
            // What was read before the timeout is kept; the kill is reaped below.
            run.timedOut = true;
            ::kill (pid, SIGKILL);
            break;
        }

        // At most one second per wait, so the deadline is checked again even when the child is
        // silent.
        const int ready = ::poll (fds, 2, (int) std::min<long long> (left, 1000));
        // An interrupted poll is retried; any other failure stops reading.
        if (ready < 0 && errno != EINTR)
            break;

        for (int i = 0; i < 2; ++i)
        {
            // POLLHUP and POLLERR count too, so a closed pipe is read once more to see its end.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;

            char buffer[8192];
            const auto n = ::read (fds[i].fd, buffer, sizeof (buffer));
            if (n > 0)
                sinks[i]->append (buffer, (size_t) n);
            else if (n == 0 || errno != EINTR)
            {
                // poll ignores an entry with a negative descriptor.
                fds[i].fd = -1; // closed by the Pipe destructor
                --open;
            }
        }
    }

    int status = 0;
    // Always waits for the child, so it is reaped even after a timeout or a read failure.
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }

    // After a timeout the exit code keeps its initial value, and the kill shows in signal instead.
    if (WIFEXITED (status) && ! run.timedOut)
        run.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        run.signal = WTERMSIG (status);

    parseLines (run);
    return run;
}

HostRun runHostOnPlugin (const std::string& command, const std::vector<std::string>& options, int timeoutMilliseconds,
                         const EnvironmentChanges& environmentChanges)
{
    std::vector<std::string> args { command, pluginPath() };
    args.insert (args.end(), options.begin(), options.end());
    return runHost (args, timeoutMilliseconds, environmentChanges);
}

//==============================================================================
bool readWav (const std::string& path, WavAudio& audio, std::string* error)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return failWith (error, "cannot open " + path);

    // Read in one piece: a character at a time, a render of minutes took seconds in a debug build.
    std::string bytes;
    in.seekg (0, std::ios::end);
    // tellg gives -1 on failure, clamped to an empty read.
    bytes.resize ((size_t) std::max<std::streamoff> (0, in.tellg()));
    in.seekg (0);
    in.read (bytes.data(), (std::streamsize) bytes.size());
    if (! in)
        return failWith (error, "cannot read " + path);
    const auto* b = reinterpret_cast<const unsigned char*> (bytes.data());
    const size_t size = bytes.size();

    // The 12-byte header is "RIFF", a size, then "WAVE".
    if (size < 12 || std::memcmp (b, "RIFF", 4) != 0 || std::memcmp (b + 8, "WAVE", 4) != 0)
        return failWith (error, "not a RIFF/WAVE file: " + path);

    std::uint16_t format = 0, numChannels = 0, bits = 0;
    std::uint32_t rate = 0;
    const unsigned char* data = nullptr;
    size_t dataBytes = 0;

    // Each chunk has a 4-byte id and a 4-byte size, and odd sizes are padded to even: a 17-byte
    // chunk at 12 moves pos to 12 + 8 + 17 + 1 = 38.
    for (size_t pos = 12; pos + 8 <= size;)
    {
        const unsigned char* chunk = b + pos;
        const size_t chunkSize = u32 (chunk + 4);
        const size_t available = size - (pos + 8);

        // Offsets count from the chunk's id: format at 8, channels at 10, rate at 12, bits per
        // sample at 22.
        if (std::memcmp (chunk, "fmt ", 4) == 0 && chunkSize >= 16 && chunkSize <= available)
        {
            format = u16 (chunk + 8);
            numChannels = u16 (chunk + 10);
            rate = u32 (chunk + 12);
            bits = u16 (chunk + 22);
            // For the extensible format, the actual format code is the first two bytes of the
            // subformat at offset 32.
            if (format == 0xfffe && chunkSize >= 40)
                format = u16 (chunk + 32);
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            data = chunk + 8;
            // A data chunk whose size runs past the file is clipped to what the file holds.
            dataBytes = std::min (chunkSize, available);
        }

        pos += 8 + chunkSize + (chunkSize & 1);
    }

    // 32-bit float and 16-, 24- and 32-bit integer PCM are read; anything else fails below.
    const bool isFloat = format == 3 && bits == 32;
    const bool isPcm = format == 1 && (bits == 16 || bits == 24 || bits == 32);

    if (data == nullptr || numChannels == 0 || rate == 0 || ! (isFloat || isPcm))
        return failWith (error, "unsupported or incomplete WAV: " + path);

    const size_t bytesPerSample = bits / 8u;
    // A trailing partial frame is dropped: 1001 bytes of 16-bit stereo give 250 frames.
    const size_t frames = dataBytes / (bytesPerSample * numChannels);
    audio.sampleRate = (int) rate;
    audio.channels.assign (numChannels, std::vector<float> (frames));

    for (size_t f = 0; f < frames; ++f)
    {
        for (size_t c = 0; c < numChannels; ++c)
        {
            // Samples are interleaved, one frame after another.
            const unsigned char* p = data + (f * numChannels + c) * bytesPerSample;
            float v;
            if (isFloat)
            {
                const std::uint32_t u = u32 (p);
                std::memcpy (&v, &u, 4);
            }
            else if (bits == 16)
                v = (float) (std::int16_t) u16 (p) / 32768.0f;
            else if (bits == 24)
                v = (float) ((std::int32_t) ((std::uint32_t) p[0] << 8 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 24) >> 8) / 8388608.0f;
            else
                v = (float) ((double) (std::int32_t) u32 (p) / 2147483648.0);
            audio.channels[c][f] = v;
        }
    }

    return true;
}

bool writeFloatWav (const std::string& path, const WavAudio& audio)
{
    const auto numChannels = (std::uint16_t) audio.numChannels();
    const auto frames = (std::uint32_t) audio.numFrames();
    const std::uint32_t dataBytes = frames * numChannels * 4u;

    std::string s;
    s += "RIFF";
    // The RIFF size covers "WAVE" (4 bytes), the fmt chunk (24 bytes) and the data header (8
    // bytes) ahead of the samples.
    put32 (s, 36 + dataBytes);
    s += "WAVEfmt ";
    put32 (s, 16);
    // Format 3 is IEEE float, with 32 bits per sample.
    put16 (s, 3);
    put16 (s, numChannels);
    put32 (s, (std::uint32_t) audio.sampleRate);
    // Byte rate, then block align: stereo at 48000 Hz gives 384000 bytes per second and 8 bytes
    // per frame.
    put32 (s, (std::uint32_t) audio.sampleRate * numChannels * 4u);
    put16 (s, (std::uint16_t) (numChannels * 4));
    put16 (s, 32);
    s += "data";
    put32 (s, dataBytes);

    for (std::uint32_t f = 0; f < frames; ++f)
    {
        for (std::uint16_t c = 0; c < numChannels; ++c)
        {
            std::uint32_t u;
            // The float's bits are copied out, so put32 writes them little-endian.
            std::memcpy (&u, &audio.channels[c][f], 4);
            put32 (s, u);
        }
    }

    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    // False when the file cannot be opened or the write fails.
    return out && out.write (s.data(), (std::streamsize) s.size());
}
} // namespace orbitone::test
