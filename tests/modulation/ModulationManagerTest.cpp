/*
 * Drives the modulation manager of a freshly created plugin processor through its public calls.
 * Results are checked in three places: the manager's own getters, the effect node's state tree,
 * and the analytics session funnel. In the state tree, each modulator's settings sit under one
 * property named by the modulator's index. The highlight state is read after edits to see which
 * modulator is selected and which is highlighted. Every test gets its own processor from the
 * fixture, so counts and highlights start fresh.
 */
#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVMessageManagerInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "modulation/QXVModulationManager.h"
#include "online/QXVAnalyticsManager.h"
#include "online/QXVNewSessionFunnel.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManagerInterface.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <gtest/gtest.h>

namespace
{
// Graph node id whose state tree holds the modulation properties the tests read back.
constexpr int EFFECT_NODE = 3;

class ModulationManager : public ::testing::Test
{
protected:
    // Members initialise in declaration order, so the processor exists before the manager and
    // highlight references bind to it.
    std::unique_ptr<OrbitoneAudioProcessor> processor { dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()) };
    QXVModulationManager& manager = *processor->getModulationManager();
    QXVModulationHighlightState& highlight = *manager.getModulationHighlightState();

    // Dereferences the lookup directly, so the index must name an existing parameter.
    QXVParameter& parameter (int index) { return *processor->getParameterManagerInterface()->getParameterForID (index); }
    juce::ValueTree& nodeState() { return processor->getAudioGraphManagerInterface()->getNodeProcessor (EFFECT_NODE)->getNodeState(); }
    QXVAnalyticsManager& analytics() { return *dynamic_cast<QXVAnalyticsManager*> (processor->getAnalyticsManagerInterface()); }
    // The usage session the edits opened.
    QXVNewSessionFunnel& session()
    {
        // Fails the test when no funnel is open, so every count read through here also checks that
        // the edits opened a session.
        EXPECT_TRUE (analytics().hasOpenSessionFunnel());
        return *analytics()._getSessionFunnel();
    }
};

// The tests never add it to a list, so the inherited constructor taking the processor is what lets
// it receive the calls.
struct BypassListener : QXVModulationManager::Listener
{
    using QXVModulationManager::Listener::Listener;
    void connectionBypassStateChanged (int parameterIndex, int modulatorIndex) override { calls.add ({ parameterIndex, modulatorIndex }); }
    juce::Array<std::pair<int, int>> calls;
};
} // namespace

TEST_F (ModulationManager, ANewConnectionTakesAQuarterOrWhatIsLeftAboveTheValue)
{
    // The expected amount is the smaller of 0.25 and the room left above the value: 0.9 leaves
    // 0.1, 0.75 leaves exactly 0.25, and 1.0 leaves nothing.
    const std::pair<float, float> cases[] = { { 0.5f, 0.25f }, { 0.9f, 0.1f }, { 0.75f, 0.25f }, { 0.0f, 0.25f }, { 1.0f, 0.0f } };
    for (const auto& [value, amount] : cases)
    {
        parameter (4).setValueNotifyingHost (value);
        // All five rounds reuse parameter 4 and modulator 2, yet each call is counted as a
        // creation, as the session count below shows.
        manager.createModulationConnection (4, 2, false);
        EXPECT_NEAR (manager.getModulationAmount (4, 2), amount, 1.0e-6f) << "value " << value;
        EXPECT_NEAR ((double) nodeState()["2"], amount, 1.0e-6) << "stored as the node property named by the modulator";
    }

    EXPECT_EQ (session().mModulationCreatedCount, (int) std::size (cases));
    EXPECT_EQ (highlight.getSelectedModulator(), 2);
    EXPECT_EQ (highlight.getHighlightedModulator(), 2);

    // The graph has no modulator node: nothing enters the graph, yet the effect node records the
    // request on the modulation channel (modulator 2, offset -1).
    auto* graph = processor->getAudioGraphManagerInterface();
    EXPECT_FALSE (graph->connectionExists (-1, 0, EFFECT_NODE, 1));
    EXPECT_TRUE (graph->destinationContainsAnyConnections (EFFECT_NODE, 1));
    EXPECT_FALSE (manager.isNewModConnectionAcceptable (4, 2)) << "no modulator node, so no connection is ever acceptable";
}

TEST_F (ModulationManager, EverySettingOfOneModulatorSharesTheModulatorsProperty)
{
    manager.setModulationAmount (0, 2, 0.5f);
    EXPECT_EQ (manager.getDepthModulationRange (0, 2), 0.5f);
    // The flag is written to the same property "2", so it replaces the 0.5 amount, and its true
    // value then also reads back as bypassed.
    manager.setModulationBipolar (0, 2, true);
    EXPECT_TRUE (manager.isModulationBiPolar (0, 2));
    EXPECT_TRUE (manager.isModulationBypassed (0, 2));
    EXPECT_TRUE ((bool) nodeState()["2"]);
    EXPECT_FALSE (nodeState().hasProperty ("3"));
    EXPECT_EQ (manager.getModulationAmount (0, 3), 0.0f) << "absent settings read as their defaults";
    EXPECT_FALSE (manager.isModulationBypassed (0, 3));
}

TEST_F (ModulationManager, RemovingReturnsWhatTheConnectionHeldAndLeavesDefaults)
{
    parameter (1).setValueNotifyingHost (0.5f);
    manager.createModulationConnection (1, 2, false);
    // The selection is set after creation, so the checks at the end show that removal clears only
    // the highlight.
    highlight.setSelectedModulator (2);

    // The returned record holds the settings as read before removal; they all come from the single
    // property "2".
    const auto removed = manager.removeModulationConnection (1, 2, false);
    EXPECT_TRUE (removed.valid);
    EXPECT_EQ (removed.parameterIndex, 1);
    EXPECT_EQ (removed.modulatorIndex, 2);
    EXPECT_FLOAT_EQ (removed.amount, 0.25f);
    // The single shared property holds 0.25, which reads as true for the flags.
    EXPECT_TRUE (removed.bypassed);
    EXPECT_FLOAT_EQ (removed.remapSkew, 0.25f);
    EXPECT_TRUE (removed.depthRemoved) << "the node still records the modulation channel";
    EXPECT_EQ (removed.depthModulatorIndex, -1);
    EXPECT_EQ (removed.depthRange, 0.0f);

    EXPECT_EQ (manager.getModulationAmount (1, 2), 0.0f);
    EXPECT_FALSE (manager.isModulationBypassed (1, 2));
    EXPECT_EQ (highlight.getHighlightedModulator(), -1);
    EXPECT_EQ (highlight.getSelectedModulator(), 2);
}

TEST_F (ModulationManager, DepthRangesFoldBackIntoTheAmountBySign)
{
    struct Case
    {
        float amount, range, expected;
    };
    // When the signs match, or the amount is zero, the range is added and clamped to [-1, 1]: 0.6
    // + 0.5 gives 1.0, and 0.2 + 0.3 gives 0.5. When the signs are opposite, the amount is left as
    // it was: 0.6 with -0.5 stays 0.6.
    const Case cases[] = { { 0.6f, 0.5f, 1.0f }, { 0.6f, -0.5f, 0.6f }, { 0.0f, -0.3f, -0.3f }, { -0.6f, -0.5f, -1.0f },
                           { -0.2f, 0.4f, -0.2f }, { 0.2f, 0.3f, 0.5f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (QXVModulationManager::_foldDepthIntoAmount (c.amount, c.range), c.expected) << c.amount << " " << c.range;

    manager.setModulationAmount (5, 1, 0.4f);
    // Adds a depth connection from modulator 0 onto the (5, 1) connection, counts it in the
    // session and moves the selection to modulator 1.
    manager.createDepthModulationConnection (5, 1, 0, false, false);
    EXPECT_EQ (session().mDepthModulationCreatedCount, 1);
    EXPECT_EQ (manager.getModulationAmount (5, 1), 0.0f) << "range and amount share the property; the amount is written last";
    EXPECT_EQ (highlight.getSelectedModulator(), 1);

    manager.setModulationAmount (5, 1, -0.3f);
    // Returns the depth modulator index as passed in and the range read from the shared property,
    // then folds that range into the amount: -0.3 with -0.3 gives -0.6.
    const auto [depthModulator, range] = manager.removeDepthModulationConnection (5, 7, 1, false);
    EXPECT_EQ (depthModulator, 7);
    EXPECT_FLOAT_EQ (range, -0.3f);
    EXPECT_FLOAT_EQ (manager.getModulationAmount (5, 1), -0.6f) << "amount and range were both read as -0.3 before the fold";
}

TEST_F (ModulationManager, ListenersHearBypassChangesAndAFinishedPresetLoadClearsTheHighlight)
{
    BypassListener listener (processor.get());
    manager.sendConnectionBypassChangedMessage (6, 3);
    ASSERT_EQ (listener.calls.size(), 1);
    EXPECT_EQ (listener.calls[0], std::make_pair (6, 3));

    highlight.setSelectedModulator (4);
    // The checks follow at once, so a post with false is expected to be handled before postMessage
    // returns.
    processor->getMessageManagerInterface()->postMessage ("PRESET_LOAD_FINISHED", false);
    EXPECT_EQ (highlight.getHighlightedModulator(), -1);
    EXPECT_EQ (highlight.getSelectedModulator(), 4);
}

TEST_F (ModulationManager, ColoursAndFlagsStartAsTheEditorExpects)
{
    using namespace QXVInterfaceDefines::Colors;
    EXPECT_EQ (manager.getModulationColours (QXVModulationManager::CurrentModulatorColour), std::make_pair (YELLOW_100, YELLOW_200));
    EXPECT_EQ (manager.getModulationColours (QXVModulationManager::OtherModulatorColour), std::make_pair (PURPS_200, BLUE_300));
    EXPECT_EQ (manager.getModulationColours (QXVModulationManager::BypassedModulatorColour), std::make_pair (MONO_300, MONO_400));
    // The matrix is reported unavailable, yet the matrix and panel state objects still exist.
    EXPECT_FALSE (manager.isModulationMatrixAvailable());
    EXPECT_EQ (manager.getModulationHighlightState(), &highlight);
    EXPECT_NE (manager.getModulationMatrixState(), nullptr);
    EXPECT_NE (manager.getModulationPanelState(), nullptr);
}
