// Feeds arbitrary bytes to the plug-in as a full preset file and as a sub-preset file, as a damaged
// or hostile download would be, and checks that the instance still writes a state it can read back.

#include "frame/QXVProcessorInterface.h"
#include "processor/QXVPluginStateChunk.h"
#include "presets/QXVPresetActions.h"
#include "frame/QXVPresetManagerInterface.h"
#include "presets/QXVSubPresetActions.h"

#include "FuzzSupport.h"

namespace
{
struct FuzzEnvironment : orbitone::fuzz::PluginEnvironment
{
    juce::File presetFile = home.getChildFile ("Fuzzed.xml");
};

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
    if (! fuzz.presetFile.replaceWithData (data, size))
        return 0;

    auto* presets = fuzz.processor->getPresetManagerInterface();
    presets->getPresetActions()->loadDiskBasedPresetFile (fuzz.presetFile, "User");

    auto* subPresets = presets->getSubPresetActions();
    subPresets->loadSubPreset (fuzz.presetFile, subPresets->getStandardSubPresetLoadFunction (3), "Orbitone", false);

    juce::MemoryBlock written;
    fuzz.processor->getStateInformation (written);
    // Read back, and restored again: what the instance writes passes every check a restore makes.
    const auto document = QXVPluginStateChunk::parseBlock (written.getData(), (int) written.getSize());
    auto* chunk = QXVPluginStateChunk::of (dynamic_cast<QXVProcessorInterface*> (fuzz.processor.get()));
    if (document == nullptr || chunk == nullptr || chunk->checkRestore (*document) != QXVGuardedXmlReader::Refusal::None)
        std::abort();

    // Deliver the queued notifications and graph notices now and then.
    if (++fuzz.runs % 64 == 0)
        orbitone::fuzz::drainMessages();

    return 0;
}
