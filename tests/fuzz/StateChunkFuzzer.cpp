// Feeds arbitrary bytes to the plug-in's state restore, as a damaged or hostile project file would,
// and checks that whatever the instance then writes is a chunk it can read back.

#include "frame/OrbitoneAudioProcessor.h"
#include "frame/QXVPluginStateChunk.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <juce_events/juce_events.h>
#include <unistd.h>

// libFuzzer's entry points.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace juce
{
// JUCE's own Linux message dispatch, as the test support uses it; modal loops are off in this build.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
struct FuzzEnvironment
{
    FuzzEnvironment()
    {
        // Never touch the real support folder.
        char pattern[] = "/tmp/orbitone-fuzz-XXXXXX";
        if (const char* folder = ::mkdtemp (pattern))
        {
            ::setenv ("HOME", folder, 1);
            ::setenv ("XDG_CONFIG_HOME", folder, 1);
        }
        juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        processor.reset (createPluginFilter());
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    std::unique_ptr<juce::AudioProcessor> processor;
    int runs = 0;
};

FuzzEnvironment& environment()
{
    // Kept for the life of the process: libFuzzer exits without unwinding.
    static auto* fuzzEnvironment = new FuzzEnvironment();
    return *fuzzEnvironment;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& fuzz = environment();
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    fuzz.processor->setStateInformation (data, (int) size);

    juce::MemoryBlock written;
    fuzz.processor->getStateInformation (written);
    if (QXVPluginStateChunk::parseBlock (written.getData(), (int) written.getSize()) == nullptr)
        std::abort();

    // Deliver what the restores queued (graph rebuild notifications and the like) now and then.
    if (++fuzz.runs % 64 == 0)
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

    return 0;
}
