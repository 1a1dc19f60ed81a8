// The parameter manager: lookups, live values and the "Parameters" tree in both directions.
#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVSessionInfo.h"
#include "graph/QXVAudioGraphManager.h"
#include "graph/QXVNodeHandler_Parameters.h"
#include "graph/QXVProcessorNodeBase.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManager.h"
#include "support/PluginInstances.h"

#include <gtest/gtest.h>

namespace
{
using orbitone::test::makeProcessor;
// Exercises the parameter manager of a newly made processor: finding parameters by index or full
// identifier, live values that add a node's modulation offset, and the "Parameters" tree it writes
// and reads. Reading a tree matches children by type name and skips unknown or unusable entries.
// It keeps locked parameters, locks being properties in the session tree, except during a host
// restore, and it tells host listeners only about changes made outside a restore. Sub-preset trees
// follow the same rules but use node parameter names.
const juce::String dryWetID = "QXVOrbitoneNode_Main_DryWet";
const juce::String inputGainID = "QXVOrbitoneNode_Main_InputGain";

// Records the index of each parameter change the processor reports to its listeners, so a case can
// tell whether the host was told.
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { indices.add (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    juce::Array<int> indices;
};

// Builds one tree entry named after a parameter; a void value leaves out the mapped value, giving
// the "missing mapped value" case below.
juce::ValueTree entry (const juce::String& type, const juce::var& mapped)
{
    juce::ValueTree child { juce::Identifier (type) };
    if (! mapped.isVoid())
        child.setProperty (QXVParameterManager::mapped_value_identifier, mapped, nullptr);
    return child;
}
} // namespace

TEST (ParameterManager, LooksParametersUpByIndexAndIdentifier)
{
    auto processor = makeProcessor();
    auto* manager = processor->getParameterManagerInterface();
    EXPECT_EQ (manager->getParameterForID (-1), nullptr);
    EXPECT_EQ (manager->getParameterForID (19), nullptr);
    // Only the full prefixed identifier is found; the bare node parameter name is not.
    EXPECT_EQ (manager->getParameterForIdString ("DryWet"), nullptr);
    ASSERT_NE (manager->getParameterForIdString (dryWetID), nullptr);
    EXPECT_EQ (manager->getParameterForIdString (dryWetID), manager->getParameterForID (2));
    // The node tree comes back by reference, the very object the node processor holds; node 1 has
    // no tree here.
    EXPECT_EQ (&manager->getNodeValueTree (3), &processor->getAudioGraphManager()->getNodeProcessor (3)->getNodeState());
    EXPECT_FALSE (manager->getNodeValueTree (1).isValid());
}

TEST (ParameterManager, LiveValuesAddTheNodeOffsetWithinTheRange)
{
    auto processor = makeProcessor();
    auto* manager = processor->getParameterManagerInterface();
    auto& handler = processor->getAudioGraphManager()->getNodeProcessor (3)->getParameterHandler();

    manager->getParameterForID (3)->setValue (0.75f);
    EXPECT_FLOAT_EQ (manager->getLiveParameterValue (3), 0.75f);
    // The live value adds the handler's offset to the normalised value: 0.75 + 0.125 = 0.875,
    // which ModDepth's -1..1 range maps to -1 + 2 × 0.875 = 0.75; 0.75 + 0.5 = 1.25 is held at 1.
    handler.mModulationOffsets[3] = 0.125f;
    EXPECT_FLOAT_EQ (manager->getLiveParameterValue (3), 0.875f);
    EXPECT_FLOAT_EQ (manager->getLiveParameterMappedValue (3), 0.75f) << "-1..1 at 0.875";
    handler.mModulationOffsets[3] = 0.5f;
    EXPECT_FLOAT_EQ (manager->getLiveParameterValue (3), 1.0f);
    handler.mModulationOffsets[3] = 0.0f;
}

TEST (ParameterManager, FullTreeRoundTripsAndReadsMappedValuesOnTheCurrentMapping)
{
    auto processor = makeProcessor();
    auto* manager = processor->getParameterManagerInterface();

    // Values 0.05, 0.10 up to 0.95 give each parameter a distinct setting.
    for (int i = 0; i < 19; ++i)
        manager->getParameterForID (i)->setValue (0.05f * (float) (i + 1));
    const auto saved = manager->getParameterValueTree();
    ASSERT_EQ (saved.getNumChildren(), 19);
    EXPECT_EQ (saved.getChild (0).getType().toString(), inputGainID);
    // Children are named by full identifier and carry the unmapped value as well as the mapped
    // one.
    EXPECT_TRUE (saved.getChild (0).hasProperty ("unmapped_value"));

    std::vector<float> mapped;
    for (int i = 0; i < 19; ++i)
    {
        mapped.push_back (manager->getParameterForID (i)->getMappedValue());
        manager->getParameterForID (i)->setValue (0.9f);
    }
    // After every parameter is moved to 0.9, the restore must give back exactly the saved mapped
    // values.
    manager->setParameterValueTree (saved, true);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ (manager->getParameterForID (i)->getMappedValue(), mapped[(size_t) i]) << i;

    // Saved at "Fast" (up to 5000 Hz), read at "Slow" (up to 50 Hz): the value is clamped there.
    auto* frequency = manager->getParameterForID (8);
    frequency->setValue (1.0f);
    const auto fast = manager->getParameterValueTree();
    // Setting the node's mapping property is expected to move Frequency to mapping 2 (-50..50), so
    // the saved 5000 Hz is read on that mapping and held at its end, 50.
    processor->getAudioGraphManager()->getNodeProcessor (3)->getNodeState().setProperty ("FrequencyCurrentMapping", 2, nullptr);
    frequency->setValue (0.5f);
    manager->setParameterValueTree (fast, true);
    EXPECT_FLOAT_EQ (frequency->getMappedValue(), 50.0f);
}

TEST (ParameterManager, AppliesEntriesWithLocksAndLeavesUnusableValuesAlone)
{
    struct Case
    {
        const char* name;
        juce::ValueTree tree;
        bool isRestoringState;
        bool dryWetLocked;
        float expectedDryWet;
        bool hostTold;
    };
    // Each case's tree gets copies of its entries, so cases share no tree.
    const auto tree = [] (std::initializer_list<juce::ValueTree> children) {
        juce::ValueTree parameters ("Parameters");
        for (const auto& child : children)
            parameters.appendChild (child.createCopy(), nullptr);
        return parameters;
    };

    // DryWet starts at 0.5 in each new processor, so loading 0.5 changes nothing and tells nobody.
    // A restore applies even a locked value but never tells the host. Missing, non-numeric, partly
    // numeric, NaN or infinite values leave 0.5, padded numeric text is read, 7.0 is held at 1.0,
    // and an unknown entry does not stop the entries after it.
    const Case cases[] = {
        { "preset load sets and tells the host", tree ({ entry (dryWetID, 0.25) }), false, false, 0.25f, true },
        { "preset load of the same value is silent", tree ({ entry (dryWetID, 0.5) }), false, false, 0.5f, false },
        { "host restore sets without telling the host", tree ({ entry (dryWetID, 0.25) }), true, false, 0.25f, false },
        { "preset load keeps a locked parameter", tree ({ entry (dryWetID, 0.25) }), false, true, 0.5f, false },
        { "host restore applies a locked parameter", tree ({ entry (dryWetID, 0.25) }), true, true, 0.25f, false },
        { "missing mapped value", tree ({ entry (dryWetID, {}) }), false, false, 0.5f, false },
        { "text that is no number", tree ({ entry (dryWetID, "loud") }), false, false, 0.5f, false },
        { "number with trailing text", tree ({ entry (dryWetID, "0.2x") }), false, false, 0.5f, false },
        { "not a number", tree ({ entry (dryWetID, std::numeric_limits<double>::quiet_NaN()) }), false, false, 0.5f, false },
        { "infinite", tree ({ entry (dryWetID, "inf") }), false, false, 0.5f, false },
        { "numeric text from XML", tree ({ entry (dryWetID, " 0.75 ") }), false, false, 0.75f, true },
        { "above the range is clamped", tree ({ entry (dryWetID, 7.0) }), false, false, 1.0f, true },
        { "unknown entries are ignored", tree ({ entry ("NoSuchParameter", 0.1), entry (dryWetID, 0.1) }), false, false, 0.1f, true },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        auto* manager = processor->getParameterManagerInterface();
        auto* dryWet = manager->getParameterForIdString (dryWetID);
        auto* inputGain = manager->getParameterForIdString (inputGainID);
        // A lock is a session-tree property named "PARAM_LOCK_" plus the full identifier.
        processor->getSessionInfo()->getValueTree().setProperty ("PARAM_LOCK_" + dryWetID, c.dryWetLocked, nullptr);
        HostRecorder host;
        processor->addListener (&host);

        manager->setParameterValueTree (c.tree, c.isRestoringState);
        EXPECT_NEAR (dryWet->getMappedValue(), c.expectedDryWet, 1.0e-6f) << c.name;
        EXPECT_EQ (host.indices.contains (2), c.hostTold) << c.name;
        EXPECT_FLOAT_EQ (inputGain->getMappedValue(), 0.0f) << c.name << ": a parameter the tree does not name keeps its value";
        processor->removeListener (&host);
    }
}

TEST (ParameterManager, SubPresetTreeUsesNodeNamesAndRespectsLocks)
{
    auto processor = makeProcessor();
    auto* manager = processor->getParameterManagerInterface();
    manager->getParameterForID (2)->setValue (0.3f);

    // The sub-preset tree for node 3 names children by node parameter name; node 4 gives an empty
    // tree.
    const auto tree = manager->getParameterSubPresetValueTree (3);
    ASSERT_EQ (tree.getNumChildren(), 19);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "InputGain");
    EXPECT_EQ (tree.getChild (2).getType().toString(), "DryWet");
    EXPECT_EQ (manager->getParameterSubPresetValueTree (4).getNumChildren(), 0);

    juce::ValueTree incoming ("Parameters");
    incoming.appendChild (entry ("DryWet", 0.9), nullptr);
    incoming.appendChild (entry ("Depth", 0.2), nullptr);
    incoming.appendChild (entry ("InputGain", "broken"), nullptr);
    // The lock uses the full identifier even though the sub-preset names the entry "Depth". Depth
    // stays at 0.5, the unreadable InputGain entry is skipped, and the host hears only about index
    // 2.
    processor->getSessionInfo()->getValueTree().setProperty ("PARAM_LOCK_QXVOrbitoneNode_Main_Depth", true, nullptr);
    HostRecorder host;
    processor->addListener (&host);
    manager->setParameterSubPresetValueTree (incoming, 3);
    processor->removeListener (&host);

    EXPECT_FLOAT_EQ (manager->getParameterForID (2)->getMappedValue(), 0.9f);
    EXPECT_FLOAT_EQ (manager->getParameterForID (14)->getMappedValue(), 0.5f) << "locked";
    EXPECT_FLOAT_EQ (manager->getParameterForID (0)->getMappedValue(), 0.0f) << "unreadable";
    EXPECT_EQ (host.indices, juce::Array<int> ({ 2 }));
}
