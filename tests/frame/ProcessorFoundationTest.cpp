/*
 * Tests the fully built plugin processor from the host's side. It checks the fixed identity
 * answers, which bus layouts are accepted, that each exposed manager exists and is stable, and the
 * defaults built at construction. It also checks the parameter list, the five-node audio graph,
 * the request and notice queued at start-up, and how processBlock treats audio. Each test builds
 * its own processor with makeProcessor. The only state shared between tests is the settings folder
 * on disk, which the start-up test redirects through XDG_CONFIG_HOME and then restores.
 * Table-driven tests stream each row's name so a failure shows which row broke.
 */
#include "support/PluginInstances.h"
#include "support/TestEnvironment.h"

#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVFolderManager.h"
#include "engine/QXVGlobalFormatManager.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVProcessorSettings.h"
#include "frame/QXVSharedDefines.h"
#include "graph/QXVAudioGraphManager.h"
#include "graph/QXVNodeHandler_Parameters.h"
#include "graph/QXVProcessorNodeBase.h"
#include "online/QXVActionableIssueManager.h"
#include "online/QXVRequestManagerInterface.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManagerInterface.h"

#include <gtest/gtest.h>

namespace
{
using orbitone::test::makeProcessor;
using Set = juce::AudioChannelSet;

// Builds a host layout from plain lists in bus order. An empty list gives that side no buses,
// which the absent-main and absent-output rows use.
juce::AudioProcessor::BusesLayout layoutOf (std::vector<Set> inputs, std::vector<Set> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    for (auto& set : inputs)
        layout.inputBuses.add (set);
    for (auto& set : outputs)
        layout.outputBuses.add (set);
    return layout;
}
} // namespace

TEST (ProcessorIdentity, AnswersTheHostsFixedQuestions)
{
    auto processor = makeProcessor();
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getName(), "Orbitone");
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getNumPrograms(), 1);
    // Only program 0 exists, so selecting 3 leaves the current program at 0. Renaming has no
    // effect: both the valid index 0 and the out-of-range 5 report "None".
    processor->setCurrentProgram (3);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    processor->changeProgramName (0, "Renamed");
    EXPECT_EQ (processor->getProgramName (0), "None");
    EXPECT_EQ (processor->getProgramName (5), "None");

    // Indices 0 to 18 come from the parameter string table. An index outside it, such as 19 or -1,
    // falls back to the number written as text.
    EXPECT_EQ (processor->getParameterID (0), QXVParameters::StringID[0]);
    EXPECT_EQ (processor->getParameterID (18), QXVParameters::StringID[18]);
    EXPECT_EQ (processor->getParameterID (19), "19");
    EXPECT_EQ (processor->getParameterID (-1), "-1");
}

// A layout is accepted only with a mono or stereo main input, a stereo main output and, if
// present, a side-chain that is mono, stereo or disabled. Buses after these are ignored, as the
// last row shows with its 5.1 buses.
TEST (ProcessorIdentity, BusRuleAcceptsOnlyMonoOrStereoMainWithOptionalSideChain)
{
    auto processor = makeProcessor();
    const Set mono = Set::mono(), stereo = Set::stereo(), off = Set::disabled();
    Set oneDiscrete;
    // A one-channel set made of a discrete channel is not mono, and the table expects it to be
    // rejected even though it has a single channel.
    oneDiscrete.addChannel (juce::AudioChannelSet::discreteChannel0);

    struct Case
    {
        const char* name;
        std::vector<Set> inputs, outputs;
        bool accepted;
    };
    const Case cases[] = {
        { "stereo, stereo, stereo", { stereo, stereo }, { stereo }, true },
        { "mono, stereo, stereo", { mono, stereo }, { stereo }, true },
        { "stereo, mono, stereo", { stereo, mono }, { stereo }, true },
        { "mono, disabled, stereo", { mono, off }, { stereo }, true },
        { "stereo, disabled, stereo", { stereo, off }, { stereo }, true },
        { "mono main only", { mono }, { stereo }, true },
        { "stereo main only", { stereo }, { stereo }, true },
        { "disabled main", { off, stereo }, { stereo }, false },
        { "absent main", {}, { stereo }, false },
        { "three-channel main", { Set::createLCR(), stereo }, { stereo }, false },
        { "one discrete channel main", { oneDiscrete, stereo }, { stereo }, false },
        { "mono output", { stereo, stereo }, { mono }, false },
        { "disabled output", { stereo, stereo }, { off }, false },
        { "absent output", { stereo, stereo }, {}, false },
        { "three-channel side-chain", { stereo, Set::createLCR() }, { stereo }, false },
        { "extra buses do not matter", { stereo, stereo, Set::create5point1() }, { stereo, Set::create5point1() }, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor->isBusesLayoutSupported (layoutOf (c.inputs, c.outputs)), c.accepted) << c.name;
}

TEST (ManagersContainer, BuildsEveryManagerAndKeepsThemStable)
{
    auto processor = makeProcessor();
    QXVProcessorInterface* iface = processor.get();

    EXPECT_EQ (iface->getProcessor(), static_cast<juce::AudioProcessor*> (processor.get()));
    // Casting the host-facing processor back must reach the same interface pointer, so code that
    // holds only the host object can recover the interface.
    EXPECT_EQ (dynamic_cast<QXVProcessorInterface*> (iface->getProcessor()), iface);

    // Results are compared as const void* so that accessors of unrelated types fit in one table.
    const std::vector<std::pair<const char*, std::function<const void*()>>> accessors = {
        { "processor settings", [&] { return (const void*) iface->getProcessorSettings(); } },
        { "issue manager", [&] { return (const void*) iface->getActionableIssueManager(); } },
        { "graph manager", [&] { return (const void*) iface->getAudioGraphManagerInterface(); } },
        { "global info", [&] { return (const void*) iface->getGlobalInfo(); } },
        { "message manager", [&] { return (const void*) iface->getMessageManagerInterface(); } },
        { "modulation manager", [&] { return (const void*) iface->getModulationManager(); } },
        { "parameter manager", [&] { return (const void*) iface->getParameterManagerInterface(); } },
        { "preset manager", [&] { return (const void*) iface->getPresetManagerInterface(); } },
        { "request manager", [&] { return (const void*) iface->getRequestManagerInterface(); } },
        { "analytics manager", [&] { return (const void*) iface->getAnalyticsManagerInterface(); } },
        { "session info", [&] { return (const void*) iface->getSessionInfo(); } },
        { "thread pools", [&] { return (const void*) iface->getThreadPoolManagerInterface(); } },
        { "format manager", [&] { return (const void*) iface->getGlobalFormatManager(); } },
        { "logger", [&] { return (const void*) iface->getLogger(); } },
    };
    // Each accessor must return non-null and the same pointer on a second call, which catches any
    // accessor that builds a new object each time.
    for (const auto& [name, get] : accessors)
    {
        const void* first = get();
        EXPECT_NE (first, nullptr) << name;
        EXPECT_EQ (get(), first) << name;
    }
    // The log stream writes to the same logger the processor exposes.
    EXPECT_EQ (iface->getLogStream().getLogger(), iface->getLogger());
}

TEST (ManagersContainer, DeclaresBusesAndBuildsDefaults)
{
    auto processor = makeProcessor();
    // Two inputs (main and side-chain) and one output, each stereo and enabled by default.
    ASSERT_EQ (processor->getBusCount (true), 2);
    ASSERT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    for (auto* bus : { processor->getBus (true, 0), processor->getBus (true, 1), processor->getBus (false, 0) })
    {
        EXPECT_EQ (bus->getCurrentLayout(), Set::stereo());
        EXPECT_TRUE (bus->isEnabled());
    }

    auto* globalInfo = processor->getGlobalInfo();
    // Each fallback passed to getSetting is the opposite of the expected value, so a setting that
    // was never stored would fail its check rather than pass by default.
    EXPECT_TRUE ((bool) globalInfo->getSetting ("TOOLTIP_STATE", false));
    EXPECT_EQ ((int) globalInfo->getSetting ("FRAME_RATE_INDEX", -1), 2);
    EXPECT_FALSE ((bool) globalInfo->getSetting ("CRASH_LOG", true));
    EXPECT_FALSE ((bool) globalInfo->getSetting ("ENABLE_OPEN_GL", true));

    // Oversampling 0 and block-size index 5 match the defaults that ProcessorSettingsTest checks
    // on a bare settings object.
    auto& settings = processor->getProcessorSettings()->getValueTree();
    EXPECT_EQ (settings.getType().toString(), "Global_Properties");
    EXPECT_EQ ((int) settings.getProperty ("OversamplingFactor"), 0);
    EXPECT_EQ ((int) settings.getProperty ("InternalBlockSize"), 5);

    juce::StringArray formatNames;
    auto* formats = processor->getGlobalFormatManager();
    for (int i = 0; i < formats->getNumKnownFormats(); ++i)
        formatNames.add (formats->getKnownFormat (i)->getFormatName());
    // Linux has no CoreAudio format; the rest keep their order.
    EXPECT_EQ (formatNames.joinIntoString (","), "WAV file,AIFF file,FLAC file,Ogg-Vorbis file,MP3 file,Corvexa Wav,Corvexa Mp3");
    // WAV, first in the list, is also the default format.
    EXPECT_EQ (formats->getDefaultFormat()->getFormatName(), "WAV file");
}

TEST (ManagersContainer, ParametersFollowDefinitionOrderAndBindToTheEffectNode)
{
    auto processor = makeProcessor();
    auto* parameters = processor->getParameterManagerInterface();
    const auto& hostParameters = processor->getParameters();
    // All 19 parameters are exposed to the host.
    ASSERT_EQ (hostParameters.size(), 19);

    auto* node = processor->getAudioGraphManager()->getNodeProcessor (3);
    ASSERT_NE (node, nullptr);
    // For each parameter, the host list, lookup by index, lookup by string ID and graph node 3's
    // parameter handler must all return the same object, not separate copies.
    for (int i = 0; i < 19; ++i)
    {
        auto* parameter = parameters->getParameterForID (i);
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (parameter), hostParameters[i]) << i;
        EXPECT_EQ (parameters->getParameterForIdString (QXVParameters::StringID[i]), parameter) << i;
        EXPECT_EQ (node->getParameterHandler().getParameterPointer (i), parameter) << i;
    }
    // Indices outside 0 to 18 return nullptr.
    EXPECT_EQ (parameters->getParameterForID (-1), nullptr);
    EXPECT_EQ (parameters->getParameterForID (19), nullptr);
}

TEST (ProcessorConstruction, BuildsTheFiveNodeGraphWithThreeStereoConnections)
{
    auto processor = makeProcessor();
    auto* graph = processor->getAudioGraphManager();
    ASSERT_EQ (graph->getNodes().size(), 5);
    // Nodes carry uids 1 to 5 in list order.
    for (int id = 1; id <= 5; ++id)
        EXPECT_EQ ((int) graph->getNodes()[id - 1]->nodeID.uid, id);
    // Only node 3 has a node processor. uid 6 does not exist and also returns nullptr.
    EXPECT_EQ (graph->getNodeProcessor (1), nullptr);
    EXPECT_NE (graph->getNodeProcessor (3), nullptr);
    EXPECT_EQ (graph->getNodeProcessor (6), nullptr);
    EXPECT_EQ (graph->getNodeProcessors().size(), 1);

    const auto connections = graph->getConnectionsValueTree ("Connections");
    using Row = std::array<juce::String, 4>;
    // Input channels 0 and 1 feed the main node's audio inputs, channels 2 and 3 feed its
    // side-chain inputs, and its two outputs feed output channels 0 and 1. Rows are compared in
    // order, so a reordering also fails.
    const std::vector<Row> expected = { { "AudioInputNode", "0", "QXVOrbitoneNode_Main", "AudioIn0" },
                                        { "AudioInputNode", "1", "QXVOrbitoneNode_Main", "AudioIn1" },
                                        { "AudioInputNode", "2", "QXVOrbitoneNode_Main", "SidechainIn0" },
                                        { "AudioInputNode", "3", "QXVOrbitoneNode_Main", "SidechainIn1" },
                                        { "QXVOrbitoneNode_Main", "AudioOut0", "AudioOutputNode", "0" },
                                        { "QXVOrbitoneNode_Main", "AudioOut1", "AudioOutputNode", "1" } };
    ASSERT_EQ (connections.getNumChildren(), (int) expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto child = connections.getChild ((int) i);
        EXPECT_EQ (child.getType().toString(), "Connection");
        const Row actual { child["SourceNode"].toString(), child["SourceChannel"].toString(), child["DestinationNode"].toString(),
                           child["DestinationChannel"].toString() };
        EXPECT_EQ (actual, expected[i]) << i;
    }

    // Before any audio has run, the tempo reads 120, no timeline skip is reported and CPU usage is
    // zero.
    EXPECT_EQ (processor->getLastBPM(), 120.0f);
    EXPECT_FALSE (processor->didTimelineJustSkip());
    EXPECT_EQ (processor->getCurrentCPUUsage(), 0.0f);
}

TEST (StartUpActions, QueuesOneHealthRequestAndTheMissingFolderNoticeOnlyWhenTheRootIsMissing)
{
    // The root is created on demand, so it is missing only where it cannot be created: below a file.
    const juce::String configHome = std::getenv ("XDG_CONFIG_HOME");
    // A plain file stands where the config home's parent folder would be, so no root folder can be
    // created below it.
    const auto blocker = orbitone::test::getTemporaryHome().getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    ::setenv ("XDG_CONFIG_HOME", blocker.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    {
        auto processor = makeProcessor();
        // With the root missing, start-up queues one request and also raises one actionable issue.
        EXPECT_FALSE (QXVFolderManager::getRootFolder().exists());
        // The start-up requests are queued on the first message-thread tick after construction.
        EXPECT_TRUE (orbitone::test::waitUntil ([&] { return processor->getRequestManagerInterface()->getNumQueuedRequests() == 1; }, 20000));
        EXPECT_EQ (processor->getActionableIssueManager()->getNumIssues(), 1);
    }
    ::setenv ("XDG_CONFIG_HOME", configHome.toRawUTF8(), 1);
    // The blocking file is deleted after the config home is restored, so the root can be created
    // for the second half.
    blocker.deleteFile();

    // With the real config home back, the root exists, so the second processor queues the same
    // single request but raises no issue.
    ASSERT_TRUE (QXVFolderManager::getRootFolder().isDirectory());
    {
        auto processor = makeProcessor();
        EXPECT_TRUE (orbitone::test::waitUntil ([&] { return processor->getRequestManagerInterface()->getNumQueuedRequests() == 1; }, 20000));
        EXPECT_EQ (processor->getActionableIssueManager()->getNumIssues(), 0);
    }
}

TEST (ProcessorAudio, ABlockBeforePreparationIsSilent)
{
    auto processor = makeProcessor();
    juce::AudioBuffer<float> block (4, 64);
    // All four channels, main and side-chain, are filled with 0.5 before processing.
    for (int channel = 0; channel < 4; ++channel)
        juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.5f, 64);
    juce::MidiBuffer midi;
    processor->processBlock (block, midi);
    // Zero magnitude across every channel shows the unprepared processor cleared the whole block.
    EXPECT_EQ (block.getMagnitude (0, 64), 0.0f);
}

TEST (ProcessorAudio, PassesTheMainInputAndNeverTheSideChain)
{
    // All dry at a rate the effect does not oversample: the output is the main input itself.
    auto processor = makeProcessor();
    // Sets parameter 2 to normalised 0, the all-dry state the comment above relies on.
    processor->getParameters()[2]->setValue (0.0f);
    // Prepared for blocks of at most 512 samples, yet blocks of up to 4096 are sent below.
    processor->prepareToPlay (96000.0, 512);

    // Covers an empty block, a single sample, an odd size, exactly the prepared size and eight
    // times that size.
    for (const int blockSize : { 0, 1, 31, 512, 4096 })
    {
        // jmax keeps the backing buffer at one sample or more even for the empty case. The view
        // built below carries the true length.
        juce::AudioBuffer<float> buffer (4, juce::jmax (1, blockSize));
        for (int i = 0; i < blockSize; ++i)
        {
            buffer.setSample (0, i, 0.25f);
            buffer.setSample (1, i, -0.5f);
            // The side-chain holds 0.9, which would show up in the main outputs if the side-chain
            // leaked into them.
            buffer.setSample (2, i, 0.9f);
            buffer.setSample (3, i, 0.9f);
        }
        // A view over the same channel pointers with the exact length, so processBlock really does
        // receive a zero-length block.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 4, blockSize);
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            // Only the two main channels are checked, and they must equal the input exactly.
            // ASSERT stops at the first wrong sample instead of reporting thousands.
            ASSERT_FLOAT_EQ (block.getSample (0, i), 0.25f) << "block " << blockSize << " sample " << i;
            ASSERT_FLOAT_EQ (block.getSample (1, i), -0.5f) << "block " << blockSize << " sample " << i;
        }
    }
    processor->releaseResources();
}
