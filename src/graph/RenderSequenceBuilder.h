#pragma once

#include "AudioProcessorGraph.h"

#include <map>
#include <unordered_map>
#include <unordered_set>

namespace Corvexa
{
// Compiles the graph's nodes and connections into a render sequence: the order nodes run
// in, the slot each channel uses, and the copies, clears, sums and delays between them so
// that every path into a node arrives with the same latency. Lives for one compile; runs
// off the audio thread, after the nodes were prepared.
template <typename RenderSequence>
class RenderSequenceBuilder
{
public:
    RenderSequenceBuilder (AudioProcessorGraph& graph, RenderSequence& sequence);
    ~RenderSequenceBuilder();

    const juce::Array<AudioProcessorGraph::Node*>& getOrderedNodes() const noexcept { return orderedNodes; }
    int getTotalLatency() const noexcept { return totalLatency; }

private:
    using Node = AudioProcessorGraph::Node;
    using NodeAndChannel = AudioProcessorGraph::NodeAndChannel;
    using AncestorMap = std::unordered_map<Node*, std::unordered_set<Node*>>;

    struct AssignedBuffer
    {
        NodeAndChannel channel;

        static AssignedBuffer createReadOnlyEmpty() noexcept;
        static AssignedBuffer createFree() noexcept;

        bool isReadOnlyEmpty() const noexcept;
        bool isFree() const noexcept;
        bool isAssigned() const noexcept { return ! (isReadOnlyEmpty() || isFree()); }
        void setFree() noexcept;
        void setAssignedToNoNode() noexcept;
    };

    void _orderNodes();
    static void getAllParentsOfNode (Node* child, std::unordered_set<Node*>& parents, const AncestorMap& ancestors);

    void createRenderingOpsForNode (Node& node, int renderingIndex);
    int _chooseAudioInputSlot (Node& node, int renderingIndex, int channel, int numOuts, int maxLatency,
                               const juce::Array<NodeAndChannel>& sources,
                               std::map<NodeAndChannel, int>& copies, bool& assignCopyToNode);
    int _chooseMidiSlot (Node& node, int renderingIndex, int maxLatency, const juce::Array<NodeAndChannel>& sources);
    int _mixSources (bool isMidi, int renderingIndex, int ignoredChannel, int maxLatency,
                     const juce::Array<NodeAndChannel>& sources);

    void markAnyUnusedBuffersAsFree (juce::Array<AssignedBuffer>& buffers, int stepIndex);
    static int _getFreeBuffer (juce::Array<AssignedBuffer>& buffers);
    int _getBufferContaining (NodeAndChannel output) const noexcept;
    bool _isBufferNeededLater (int stepIndex, int ignoredChannel, NodeAndChannel output) const;
    int _getNodeDelay (juce::uint32 nodeId) const;
    int _getInputLatencyForNode (const Node& node) const;

    void _addCopy (bool isMidi, int src, int dst);
    void _addClear (bool isMidi, int index);
    void _addAdd (bool isMidi, int src, int dst);
    void _addDelay (bool isMidi, int index, int samples);

    AudioProcessorGraph& graph;
    RenderSequence& sequence;
    juce::Array<Node*> orderedNodes;
    juce::Array<AssignedBuffer> audioBuffers;
    juce::Array<AssignedBuffer> midiBuffers;
    std::unordered_map<juce::uint32, int> delays;
    int totalLatency = 0;

    JUCE_DECLARE_NON_COPYABLE (RenderSequenceBuilder)
};

} // namespace Corvexa
