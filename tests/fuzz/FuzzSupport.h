#pragma once

// What every fuzz target of the plug-in needs: libFuzzer's entry points, a home folder of its own so
// the real support folder is never touched, and a way to deliver what the runs queued.

#include "processor/OrbitoneAudioProcessor.h"

#include <cstdint>
#include <cstdlib>
#include <juce_events/juce_events.h>
#include <memory>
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

// One plug-in instance in a home folder of its own, as every target fuzzes it.
struct PluginEnvironment
{
    PluginEnvironment() : home (makeFuzzHome()), juceInitialiser (std::make_unique<juce::ScopedJuceInitialiser_GUI>())
    {
        processor.reset (dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()));
    }

    // At exit: what the last runs queued is delivered, the instance goes as a host would delete it,
    // then JUCE, then the home folder.
    ~PluginEnvironment()
    {
        drainMessages();
        processor.reset();
        drainMessages();
        juceInitialiser.reset();
        home.deleteRecursively();
    }

    juce::File home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    std::unique_ptr<OrbitoneAudioProcessor> processor;
    int runs = 0;
};
} // namespace orbitone::fuzz
