#pragma once

// What every fuzz target of the plug-in needs: libFuzzer's entry points, a home folder of its own so
// the real support folder is never touched, and a way to deliver what the runs queued.

#include <cstdint>
#include <cstdlib>
#include <juce_events/juce_events.h>
#include <unistd.h>
#include <utility>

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

// Makes exit() call teardown first (FuzzSupport.cpp). libFuzzer ends a session with exit(), which
// runs the static destructors, JUCE's leak counters among them: whatever the environment still
// holds then would be reported as leaked, and a real leak would hide among those reports.
void setTeardownAtExit (void (*teardown)()) noexcept;

// The target's environment, built at the first call and kept until the process exits; it is
// deleted at exit, before any static destructor runs.
template <typename Environment>
Environment& sharedEnvironment()
{
    static Environment* environment = nullptr;
    if (environment == nullptr)
    {
        environment = new Environment();
        setTeardownAtExit ([] { delete std::exchange (environment, nullptr); });
    }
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
