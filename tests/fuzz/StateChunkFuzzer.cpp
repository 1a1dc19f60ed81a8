// Feeds arbitrary bytes to the plug-in's state restore, as a damaged or hostile project file would,
// and checks that whatever the instance then writes is a chunk it can read back.

#include "frame/QXVProcessorInterface.h"
#include "processor/QXVPluginStateChunk.h"

#include "FuzzSupport.h"

#include <limits>

namespace
{
using FuzzEnvironment = orbitone::fuzz::PluginEnvironment;

FuzzEnvironment& environment() { return orbitone::fuzz::sharedEnvironment<FuzzEnvironment>(); }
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
    // Read back, and restored again: what the instance writes passes every check a restore makes.
    const auto document = QXVPluginStateChunk::parseBlock (written.getData(), (int) written.getSize());
    auto* chunk = QXVPluginStateChunk::of (dynamic_cast<QXVProcessorInterface*> (fuzz.processor.get()));
    if (document == nullptr || chunk == nullptr || chunk->checkRestore (*document) != QXVGuardedXmlReader::Refusal::None)
        std::abort();

    // Deliver what the restores queued (graph rebuild notifications and the like) now and then.
    if (++fuzz.runs % 64 == 0)
        orbitone::fuzz::drainMessages();

    return 0;
}
