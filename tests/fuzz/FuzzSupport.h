#pragma once

// What every fuzz target of the plug-in needs: libFuzzer's entry points, a home folder of its own so
// the real support folder is never touched, and a way to deliver what the runs queued.

#include <cstdint>
#include <cstdlib>
#include <juce_events/juce_events.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace juce
{
// JUCE's own Linux message dispatch, as the test support uses it; modal loops are off in this build.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace orbitone::fuzz
{
// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder and returns it.
inline juce::File makeFuzzHome()
{
    char pattern[] = "/tmp/orbitone-fuzz-XXXXXX";
    const char* folder = ::mkdtemp (pattern);
    if (folder == nullptr)
        std::abort();
    ::setenv ("HOME", folder, 1);
    ::setenv ("XDG_CONFIG_HOME", folder, 1);
    return juce::File (folder);
}

// The target's environment, built at the first call and kept for the life of the process:
// libFuzzer exits without unwinding.
template <typename Environment>
Environment& sharedEnvironment()
{
    static auto* environment = new Environment();
    return *environment;
}

// Delivers everything queued on the message thread (notifications, graph notices and the like).
inline void drainMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace orbitone::fuzz
