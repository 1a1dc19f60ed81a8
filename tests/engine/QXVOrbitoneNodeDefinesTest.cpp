/*
 * Checks that the node and channel definitions hold their expected names and numbers. Property
 * identifiers must spell their stored text and share JUCE's pooled storage. The test-sample keys
 * must have the expected strings and read as false or empty on an empty tree. Node names must map
 * to fixed numbers. Each channel ID-to-name map must invert to its name-to-ID map. The tests share
 * no state.
 */
#include <graph/QXVOrbitoneNodeDefines.h>
#include <processor/QXVProcessorTestAudio.h>
#include <frame/QXVSharedDefines.h>

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

namespace
{
TEST (QXVOrbitoneNodeDefines, PropertyIdentifiersSpellTheStoredNames)
{
    using namespace QXVOrbitoneNodeInfo;
    // Each pair holds an identifier and the exact text it must spell, so a renamed constant fails
    // here.
    const std::pair<juce::Identifier, const char*> cases[] = {
        { ShiftModePropertyIdentifier, "ShiftMode" },
        { MidSideActivePropertyIdentifier, "MidSideActive" },
        { FMSourcePropertyIdentifier, "FMSource" },
        { LeftInvertActivePropertyIdentifier, "LeftInvertActive" },
        { RightInvertActivePropertyIdentifier, "RightInvertActive" },
        { SoftSyncActivePropertyIdentifier, "SoftSyncActive" },
        { CrossFeedbackActivePropertyIdentifier, "CrossFeedbackActive" },
        { ModBypassActivePropertyIdentifier, "ModBypassActive" },
        { StereoRandomizeActivePropertyIdentifier, "StereoRandomizeActive" },
        { InputSendModePropertyIdentifier, "InputSendMode" },
        { OutputLimiterModePropertyIdentifier, "OutputLimiterMode" },
        { ModRateCurrentMappingPropertyIdentifier, "ModRateCurrentMapping" },
        { ModShapeCurrentMappingPropertyIdentifier, "ModShapeCurrentMapping" },
        { FrequencyCurrentMappingPropertyIdentifier, "FrequencyCurrentMapping" },
        { DelayTimeCurrentMappingPropertyIdentifier, "DelayTimeCurrentMapping" },
    };
    for (const auto& [identifier, text] : cases)
    {
        EXPECT_EQ (identifier.toString(), juce::String (text));
        // Pooled: an identifier made from the same text is the same object.
        EXPECT_EQ (identifier.getCharPointer().getAddress(), juce::Identifier (text).getCharPointer().getAddress());
    }
}

TEST (QXVOrbitoneNodeDefines, TestSampleSettingsHaveTheirKeysAndDefaults)
{
    EXPECT_EQ (QXVProcessorTestAudio::PLAY_STANDALONE_TEST_SAMPLE_ID.toString(), "PLAY_STANDALONE_TEST_SAMPLE");
    EXPECT_EQ (QXVProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID.toString(), "STANDALONE_TEST_SAMPLE_PATH_ID");

    // A new tree has no properties, so getProperty returns the given default (false) or, with no
    // default, a void var whose string is empty.
    const juce::ValueTree settings ("GlobalSettings");
    EXPECT_FALSE ((bool) settings.getProperty (QXVProcessorTestAudio::PLAY_STANDALONE_TEST_SAMPLE_ID, false));
    EXPECT_TRUE (settings.getProperty (QXVProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID).toString().isEmpty());
}

TEST (QXVOrbitoneNodeDefines, NodeNamesMapToTheirNumbers)
{
    EXPECT_EQ (QXVNodeDefines::NodeStringToIDMap.size(), 5u);
    EXPECT_EQ (QXVNodeDefines::getNodeID ("AudioInputNode"), 1);
    EXPECT_EQ (QXVNodeDefines::getNodeID ("MidiInputNode"), 2);
    // The key is built from NodeTypeString[0] plus "_Main", so editing that entry moves the key
    // this lookup depends on.
    EXPECT_EQ (QXVNodeDefines::getNodeID (QXVNodeDefines::NodeTypeString[0] + "_Main"), 3);
    EXPECT_EQ (QXVNodeDefines::getNodeID ("AudioOutputNode"), 4);
    EXPECT_EQ (QXVNodeDefines::getNodeID ("MidiOutputNode"), 5);
    // The lowercase spelling of a real key gives -1, which shows that lookup is case-sensitive.
    EXPECT_EQ (QXVNodeDefines::getNodeID ("qxvorbitonenode_main"), -1);
    EXPECT_EQ (QXVNodeDefines::getNodeID (""), -1);

    // Ordered by case-sensitive code-point comparison.
    juce::StringArray order;
    // Structured bindings walk the map in key order; for example "AudioInputNode" precedes
    // "AudioOutputNode" because 'I' (73) is below 'O' (79).
    for (const auto& [name, id] : QXVNodeDefines::NodeStringToIDMap)
        order.add (name);
    EXPECT_EQ (order.joinIntoString (","), "AudioInputNode,AudioOutputNode,MidiInputNode,MidiOutputNode,QXVOrbitoneNode_Main");
}

TEST (QXVOrbitoneNodeDefines, ChannelMapsAreMutualInverses)
{
    using namespace QXVOrbitoneNodeInfo;
    EXPECT_EQ (InputIDToNameMap.at (3), "SidechainIn1");
    EXPECT_EQ (InputIDToNameMap.at (4096), "MidiChannelIndex");
    EXPECT_EQ (OutputIDToNameMap.at (4096), "MidiChannelIndex");
    EXPECT_EQ (InputNameToIDMap.at ("MidiChannelIndex"), 4096);
    EXPECT_EQ (OutputNameToIDMap.at ("MidiChannelIndex"), 4096);
    // The output map lacks IDs 2 and 3, which are input-only, so the two sides differ in size (5
    // and 3).
    EXPECT_EQ (OutputIDToNameMap.count (2), 0u);
    EXPECT_EQ (OutputIDToNameMap.count (3), 0u);
    EXPECT_EQ (InputIDToNameMap.size(), 5u);
    EXPECT_EQ (OutputIDToNameMap.size(), 3u);

    // The reverse map is chosen by comparing addresses. Equal sizes plus a round trip for every ID
    // to name and back prove that each pair of maps are exact inverses.
    for (const auto* maps : { &InputIDToNameMap, &OutputIDToNameMap })
    {
        const auto& reverse = maps == &InputIDToNameMap ? InputNameToIDMap : OutputNameToIDMap;
        EXPECT_EQ (reverse.size(), maps->size());
        for (const auto& [id, name] : *maps)
            EXPECT_EQ (reverse.at (name), id) << name;
    }
}
} // namespace
