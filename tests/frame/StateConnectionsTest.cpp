// The "Connections" section of the state chunk: a restore always ends with the product's graph.
#include "processor/OrbitoneAudioProcessor.h"
#include "processor/QXVPluginStateChunk.h"
#include "graph/QXVAudioGraphManager.h"
#include "graph/QXVProcessorNodeBase.h"
#include "support/PluginInstances.h"

#include <gtest/gtest.h>

namespace
{
using orbitone::test::makeProcessor;
using orbitone::test::stateOf;
// Renders blocks of a constant input and returns the level of the last one's left channel.
float levelAfterBlocks (juce::AudioProcessor& processor, int blocks)
{
    // The buffer has four channels of 256 samples, the block size the processor is prepared with
    // in the tests below.
    juce::AudioBuffer<float> block (4, 256);
    juce::MidiBuffer midi;
    float level = 0.0f;
    for (int i = 0; i < blocks; ++i)
    {
        // The block is refilled on every pass because processBlock overwrites it in place;
        // channels 0 and 1 carry 0.5, and channels 2 and 3 are silent.
        for (int channel = 0; channel < 4; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), channel < 2 ? 0.5f : 0.0f, 256);
        processor.processBlock (block, midi);
        // Each pass overwrites level, so only the peak of channel 0 in the final block is
        // returned.
        level = block.getMagnitude (0, 0, 256);
    }
    return level;
}

// Appends one Connection child with the four attributes written as given, so callers can pass node
// names or channels the graph does not know.
void addConnection (juce::XmlElement& section, const char* source, const char* sourceChannel, const char* dest, const char* destChannel)
{
    auto* child = section.createNewChildElement ("Connection");
    child->setAttribute ("SourceNode", source);
    child->setAttribute ("SourceChannel", sourceChannel);
    child->setAttribute ("DestinationNode", dest);
    child->setAttribute ("DestinationChannel", destChannel);
}
} // namespace

TEST (StateConnections, EveryRestoreEndsWithTheSixConnectionsAndAudioFlowing)
{
    // One saved default chunk is the base every case edits. The value defaults is the connection
    // tree of a fresh processor, which every restore must match.
    const auto saved = stateOf (*makeProcessor());
    const auto defaults = makeProcessor()->getAudioGraphManager()->getConnectionsValueTree ("Connections");

    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement& appState)> edit;
    };
    // Each case changes the Connections section of App_State in a different way: it removes the
    // section, empties it, fills it with unknown or ERROR names, lowercases the source names, or
    // adds an extra input-to-output connection.
    const Case cases[] = {
        { "unchanged", [] (juce::XmlElement&) {} },
        { "missing section", [] (juce::XmlElement& appState) { appState.removeChildElement (appState.getChildByName ("Connections"), true); } },
        { "empty section", [] (juce::XmlElement& appState) { appState.getChildByName ("Connections")->deleteAllChildElements(); } },
        { "unknown node names",
          [] (juce::XmlElement& appState) {
              auto* section = appState.getChildByName ("Connections");
              section->deleteAllChildElements();
              addConnection (*section, "Microphone", "0", "Speaker", "0");
          } },
        { "wrong case",
          [] (juce::XmlElement& appState) {
              for (auto* child : appState.getChildByName ("Connections")->getChildIterator())
                  child->setAttribute ("SourceNode", child->getStringAttribute ("SourceNode").toLowerCase());
          } },
        { "ERROR entries",
          [] (juce::XmlElement& appState) {
              auto* section = appState.getChildByName ("Connections");
              section->deleteAllChildElements();
              addConnection (*section, "ERROR", "ERROR", "ERROR", "ERROR");
          } },
        { "extra input-to-output connection",
          [] (juce::XmlElement& appState) { addConnection (*appState.getChildByName ("Connections"), "AudioInputNode", "0", "AudioOutputNode", "0"); } },
    };

    for (const auto& c : cases)
    {
        // The saved chunk is parsed again for each case, so every edit starts from the unedited
        // document.
        auto document = QXVPluginStateChunk::parseBlock (saved.getData(), (int) saved.getSize());
        ASSERT_NE (document, nullptr);
        c.edit (*document->getChildByName ("App_State"));
        juce::MemoryBlock edited;
        // The edited document is turned back into binary with the toolkit's XML-to-binary helper
        // before it is handed to setStateInformation.
        juce::AudioProcessor::copyXmlToBinary (*document, edited);

        auto processor = makeProcessor();
        // The rate and block size are set and the processor is prepared before the restore, so the
        // restore acts on a prepared graph.
        processor->setRateAndBufferSizeDetails (48000.0, 256);
        processor->prepareToPlay (48000.0, 256);
        processor->setStateInformation (edited.getData(), (int) edited.getSize());

        auto* graph = processor->getAudioGraphManager();
        // The whole connection tree must equal the default one, so an extra connection or unknown
        // entries are not kept alongside the defaults.
        EXPECT_TRUE (graph->getConnectionsValueTree ("Connections").isEquivalentTo (defaults)) << c.name;
        // The default mix is half dry: the constant input reaches the output at least at half its level.
        EXPECT_GT (levelAfterBlocks (*processor, 40), 0.24f) << c.name << ": audio reaches the output";

        // What the host saves next holds the six connections again.
        const auto resavedBlock = stateOf (*processor);
        auto resaved = QXVPluginStateChunk::parseBlock (resavedBlock.getData(), (int) resavedBlock.getSize());
        ASSERT_NE (resaved, nullptr);
        EXPECT_EQ (resaved->getChildByName ("App_State")->getChildByName ("Connections")->getNumChildElements(), 6) << c.name;
    }
}

TEST (StateConnections, RestoredBypassReachesTheGraph)
{
    auto source = makeProcessor();
    // Bypass is set on node 3 of the source processor, and the saved chunk carries it into a
    // second processor.
    source->getAudioGraphManager()->setNodeBypassed (3, true);
    const auto saved = stateOf (*source);

    auto processor = makeProcessor();
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    auto* graph = processor->getAudioGraphManager();
    // Bypass is checked in three places: the manager's flag, the node processor's mIsBypassed, and
    // the atomic bypassed flag of graph node 2.
    EXPECT_TRUE (graph->getNodeBypassed (3));
    EXPECT_TRUE (graph->getNodeProcessor (3)->mIsBypassed);
    auto* node = graph->getNode (2);
    ASSERT_NE (node, nullptr);
    EXPECT_TRUE (node->bypassed.load());
    // The bypassed processor is expected to be unprepared after the restore, even though
    // prepareToPlay ran before setStateInformation.
    EXPECT_FALSE (graph->getNodeProcessor (3)->mIsNodePrepared);
}
