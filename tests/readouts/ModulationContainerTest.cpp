/*
 * Drives a modulation container through drag-and-drop and connection messages without a real
 * modulator node. FakeGraph wraps the processor's graph: node -1 resolves to the effect node,
 * connections from -1 go into a list that connectionExists answers from, and the other graph calls
 * do nothing or return fixed answers. FakeGraphProcessor hands out that graph and a modulation
 * manager of its own, so the container, its renderer, its depth slider and its dropdown all see
 * the recorded connections. The test checks what drops write into the node state, which messages
 * they post, and when the renderer shows.
 */
#include "support/UiHarness.h"
#include "toolkit/ToolkitTestProcessor.h"

#include "frame/QXVMessageListener.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "modulation/QXVModulationManager.h"
#include "ui/controls/QXVModulationContainer.h"
#include "ui/controls/QXVModulationAssignmentDropdown.h"
#include "ui/controls/QXVModulationRenderer.h"
#include "ui/controls/QXVModulationSlider.h"

#include <gtest/gtest.h>

namespace
{
// Parameter indices, and the node whose value tree holds the parameters' modulation state.
constexpr int filterFrequency = 17, filterWidth = 18, effectNode = 3;

// A graph over the real one that also holds a modulator node (-1) and the connections from it, so
// the modulation model accepts connections; everything else goes to the real graph.
struct FakeGraph : QXVAudioGraphManagerInterface
{
    explicit FakeGraph (QXVAudioGraphManagerInterface& real) : mReal (real) {}

    // A lookup of the modulator node -1 returns the effect node's processor, so code that asks for
    // the source node gets a real one.
    QXVProcessorNodeBase* getNodeProcessor (int node) override { return mReal.getNodeProcessor (node == -1 ? effectNode : node); }
    juce::Array<QXVProcessorNodeBase*> getNodeProcessors() override { return mReal.getNodeProcessors(); }
    // Keeps only connections whose source is -1, as (node, channel) points; a repeated connection
    // is added again.
    void createAndAddConnection (int source, int, int node, int channel, bool) override
    {
        if (source == -1)
            modulation.add ({ node, channel });
    }
    void findAndRemoveConnection (int, int, int, int, bool) override {}
    // Answers from the recorded list, so connections made by a drop and ones added to modulation
    // directly both count.
    bool connectionExists (int source, int, int node, int channel) override
    {
        return source == -1 && modulation.contains ({ node, channel });
    }
    // The remaining queries report no connections and the edits do nothing, so the recorded list
    // alone decides what the modulation model sees.
    bool sourceHasConnectionToDestination (int, int) override { return false; }
    bool destinationContainsAnyConnections (int, int) override { return false; }
    void removeAllConnectionsToDestination (int, int) override {}
    int getSourceNodeToDestination (int, int) override { return 0; }
    void setNodeBypassed (int, bool) override {}
    void setNodeSuspended (int, bool) override {}
    bool getNodeBypassed (int) override { return false; }
    QXVProcessorGroup* getProcessorGroup (int) override { return nullptr; }
    QXVProcessorGroupBank* getProcessorGroupBank (int) override { return nullptr; }
    juce::ValueTree getConnectionsValueTree (juce::String) override { return {}; }
    void setConnectionsValueTree (juce::ValueTree) override {}
    void setRebuildGraphOnChange (bool) override {}
    void resetGraph() override {}
    void prepareNode (int) override {}
    void releaseNode (int) override {}
    bool isGraphPrepared() override { return true; }
    void rebuildGraph() override {}
    void notifyLatencyChangeInGraphNode() override {}
    bool didAnyNodeLatencyChanged() const override { return false; }
    void addGraphListener (GraphListener*) override {}
    void removeGraphListener (GraphListener*) override {}

    juce::Array<juce::Point<int>> modulation; // (node, channel) of each connection from node -1

private:
    QXVAudioGraphManagerInterface& mReal;
};

// The real processor seen through the fake graph, with a modulation model of its own on top.
struct FakeGraphProcessor : ToolkitTestProcessor
{
    // The qualified call reaches the base's real graph rather than the override below.
    FakeGraph graph { *ToolkitTestProcessor::getAudioGraphManagerInterface() };
    QXVModulationManager modulationManager { this };

    QXVAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return &graph; }
    QXVModulationManager* getModulationManager() override { return &modulationManager; }
};

// Builds the drag description the container accepts: an array of the text "modulation source" and
// the modulator index. A plain string such as "some other drag" is refused.
juce::var modulationSource (int modulator)
{
    juce::var description;
    description.append ("modulation source");
    description.append (modulator);
    return description;
}
} // namespace

TEST (ModulationContainer, DropConnectsWithShiftAltBipolarAndOnlyItsOwnParameterShowsTheRenderer)
{
    FakeGraphProcessor processor;
    QXVModulationContainer container (&processor);
    container.setBounds (0, 0, 80, 20);
    // The slider gets the renderer at construction, and the renderer gets the slider and dropdown
    // afterwards, before the container takes ownership of the renderer.
    auto rendererToGive = std::make_unique<QXVModulationRenderer> (&processor);
    QXVModulationSlider depthSlider (&processor, rendererToGive.get());
    QXVModulationAssignmentDropdown dropdown (&processor);
    rendererToGive->mModulationSlider = &depthSlider;
    rendererToGive->mAssignmentDropdown = &dropdown;
    container.setRenderer (std::move (rendererToGive));
    // Drops connect to the frequency parameter. mOpenMatrixOnDrop makes each drop post
    // OPEN_MOD_MATRIX, which the listener below collects.
    container.attachToParameter (filterFrequency);
    container.mOpenMatrixOnDrop = true;

    juce::StringArray posted;
    QXVMessageListener listener (&processor);
    listener.onMessage = [&] (const QXVMessage* m) { posted.add (m->identifier); };
    listener.listenToMessage ("OPEN_MOD_MATRIX");

    auto& modulation = *processor.getModulationManager();
    const juce::DragAndDropTarget::SourceDetails other ("some other drag", nullptr, {});
    const juce::DragAndDropTarget::SourceDetails first (modulationSource (0), nullptr, {});
    const juce::DragAndDropTarget::SourceDetails second (modulationSource (1), nullptr, {});
    EXPECT_FALSE (container.isInterestedInDragSource (other));
    EXPECT_TRUE (container.isInterestedInDragSource (first));

    // What the drops write into the node state, in order.
    struct Writes : juce::ValueTree::Listener
    {
        // Records every property write on the effect node's tree in order, so a bipolar flag
        // written true still shows even if it is later overwritten.
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            written.add ({ property, tree.getProperty (property) });
        }
        juce::Array<std::pair<juce::Identifier, juce::var>> written;
        bool wroteBipolar (const juce::Identifier& property) const
        {
            for (const auto& [id, value] : written)
                if (id == property && value.isBool() && (bool) value)
                    return true;
            return false;
        }
    } writes;
    // The listener is added after setup, so only the drops' writes are recorded.
    processor.nodeTree (effectNode).addListener (&writes);

    // Shift and Alt held: a bipolar connection; Shift alone: unipolar.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);
    container.itemDropped (first);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    container.itemDropped (second);
    juce::ModifierKeys::currentModifiers = {};

    const auto& info = processor.parameter (filterFrequency).getParamInfo();
    processor.nodeTree (effectNode).removeListener (&writes);
    // Each modulator connects on its own channel, the parameter's modulationChannelOffset plus the
    // modulator index.
    EXPECT_TRUE (processor.graph.connectionExists (-1, 0, effectNode, info.modulationChannelOffset + 0));
    EXPECT_TRUE (processor.graph.connectionExists (-1, 0, effectNode, info.modulationChannelOffset + 1));
    EXPECT_TRUE (processor.nodeTree (effectNode).hasProperty (info.getModIdentifier (QXVParamInfo::ModAmount, 0)));
    EXPECT_TRUE (writes.wroteBipolar (info.getModIdentifier (QXVParamInfo::ModBiPolar, 0)));
    EXPECT_FALSE (writes.wroteBipolar (info.getModIdentifier (QXVParamInfo::ModBiPolar, 1)));
    // Both drops posted the open-matrix message and selected the frequency parameter in the matrix
    // state.
    EXPECT_EQ (posted.size(), 2);
    EXPECT_EQ (modulation.getModulationMatrixState()->getSelectedParameter(), filterFrequency);

    // The renderer shows the current modulator's connection, and follows connection changes of its
    // own parameter only.
    auto& renderer = *container.mRenderer;
    auto& highlight = *modulation.getModulationHighlightState();
    EXPECT_TRUE (renderer.isVisible()); // the drop selected modulator 1, now connected
    EXPECT_EQ (renderer.mParameterIndex, filterFrequency);
    // Modulator 2 has no connection yet, so selecting it hides the renderer.
    highlight.setSelectedModulator (2);
    EXPECT_FALSE (renderer.isVisible());
    // The connection is added behind the model's back; announcing it on the width parameter leaves
    // the renderer hidden, and only the announcement on its own parameter makes it check again and
    // show.
    processor.graph.modulation.add ({ effectNode, info.modulationChannelOffset + 2 });
    processor.parameter (filterWidth).sendModulatorConnectionChangedMessage (2);
    EXPECT_FALSE (renderer.isVisible());
    processor.parameter (filterFrequency).sendModulatorConnectionChangedMessage (2);
    EXPECT_TRUE (renderer.isVisible());

    // Its depth slider edits that connection's amount; the dropdown stays hidden.
    EXPECT_EQ (depthSlider.mModulatorIndex, 2);
    // The depth slider now targets modulator 2 on this parameter, editing the ModAmount property
    // for slot 2.
    EXPECT_EQ (depthSlider.mParameterIndex, filterFrequency);
    EXPECT_EQ (depthSlider.mPropertyID, info.getModIdentifier (QXVParamInfo::ModAmount, 2));
    EXPECT_FALSE (dropdown.isVisible());
    container.setRenderer (nullptr); // the renderer goes before the slider and dropdown it points at
}
