/*
 * Compiles a graph into a render sequence in a single pass at construction. Nodes are first
 * ordered so each follows its ancestors. Then, for each node in that order, slots are picked for
 * its audio channels and its MIDI, and clear, copy, delay and sum ops are added. After each node,
 * slots whose contents no later node reads are freed. Each slot records the node output it holds,
 * or a reserved id marking the read-only empty slot, a free slot or a mix owned by no node.
 * Per-node delays are tracked so that shorter input paths are delayed to match the longest one.
 */
#include "RenderSequenceBuilder.h"

#include "GraphRenderSequence.h"

namespace Corvexa
{
namespace
{
    // Reserved node ids that mark a slot's state instead of a node output; the channel stored with
    // them is always 0.
    constexpr juce::uint32 NO_NODE_ID = 0x7FFFFFFD;
    constexpr juce::uint32 READ_ONLY_EMPTY_ID = 0x7FFFFFFE;
    constexpr juce::uint32 FREE_ID = 0x7FFFFFFF;
    // MIDI is handled as a pseudo-channel of each node under this index.
    constexpr int MIDI_CHANNEL = AudioProcessorGraphDefines::MIDI_CHANNEL_INDEX;
} // namespace

template <typename RS>
typename RenderSequenceBuilder<RS>::AssignedBuffer RenderSequenceBuilder<RS>::AssignedBuffer::createReadOnlyEmpty() noexcept
{
    return { { READ_ONLY_EMPTY_ID, 0 } };
}

template <typename RS>
typename RenderSequenceBuilder<RS>::AssignedBuffer RenderSequenceBuilder<RS>::AssignedBuffer::createFree() noexcept
{
    return { { FREE_ID, 0 } };
}

template <typename RS>
bool RenderSequenceBuilder<RS>::AssignedBuffer::isReadOnlyEmpty() const noexcept
{
    return channel.nodeID == READ_ONLY_EMPTY_ID;
}

template <typename RS>
bool RenderSequenceBuilder<RS>::AssignedBuffer::isFree() const noexcept
{
    return channel.nodeID == FREE_ID;
}

template <typename RS>
void RenderSequenceBuilder<RS>::AssignedBuffer::setFree() noexcept
{
    channel = { FREE_ID, 0 };
}

template <typename RS>
void RenderSequenceBuilder<RS>::AssignedBuffer::setAssignedToNoNode() noexcept
{
    channel = { NO_NODE_ID, 0 };
}

template <typename RS>
RenderSequenceBuilder<RS>::RenderSequenceBuilder (AudioProcessorGraph& g, RS& s) : graph (g), sequence (s)
{
    _orderNodes();

    // Slot 0 of each kind is the read-only empty slot. _getFreeBuffer never hands it out, so
    // input-only channels without a source read silence from it.
    audioBuffers.add (AssignedBuffer::createReadOnlyEmpty());
    midiBuffers.add (AssignedBuffer::createReadOnlyEmpty());

    for (int i = 0; i < orderedNodes.size(); ++i)
    {
        createRenderingOpsForNode (*orderedNodes.getUnchecked (i), i);
        // Freeing after each node lets later nodes reuse slots that have no reader at this step or
        // after it.
        markAnyUnusedBuffersAsFree (audioBuffers, i);
        markAnyUnusedBuffersAsFree (midiBuffers, i);
    }

    // The graph reports the largest delay reached at a node without outputs.
    graph.setLatencySamples (totalLatency);

    // Slot counts are final only once every node is compiled, because slots are appended on
    // demand.
    sequence.numBuffersNeeded = audioBuffers.size();
    sequence.numMidiBuffersNeeded = midiBuffers.size();
}

template <typename RS>
RenderSequenceBuilder<RS>::~RenderSequenceBuilder() = default;

template <typename RS>
void RenderSequenceBuilder<RS>::_orderNodes()
{
    // Each node's full ancestor set, filled as nodes are inserted, so later lookups reuse earlier
    // results.
    AncestorMap ancestors;

    for (auto* node : graph.getNodes())
    {
        int insertionIndex = 0;

        // Ahead of the first node that descends from this one; otherwise at the end, which
        // keeps unrelated nodes in insertion order.
        for (; insertionIndex < orderedNodes.size(); ++insertionIndex)
        {
            const auto found = ancestors.find (orderedNodes.getUnchecked (insertionIndex));
            if (found != ancestors.end() && found->second.count (node) != 0)
                break;
        }

        // Example: nodes arrive as C then A, with A feeding C. C's ancestors contain A, so A is
        // inserted at index 0, ahead of C.
        orderedNodes.insert (insertionIndex, node);
        auto& parents = ancestors[node];
        // The new node's ancestors are gathered after its insertion, for use by the nodes inserted
        // after it.
        getAllParentsOfNode (node, parents, ancestors);
    }
}

template <typename RS>
void RenderSequenceBuilder<RS>::getAllParentsOfNode (Node* child, std::unordered_set<Node*>& parents, const AncestorMap& ancestors)
{
    for (const auto& input : child->inputs)
    {
        auto* parent = input.otherNode;

        // Null and self connections contribute no ancestor.
        if (parent == nullptr || parent == child)
            continue;

        // Parents already present are not followed again, so cycles terminate.
        if (! parents.insert (parent).second)
            continue;

        // A parent whose set is already known contributes that set wholesale instead of being
        // walked again.
        const auto known = ancestors.find (parent);
        if (known != ancestors.end())
            parents.insert (known->second.begin(), known->second.end());
        else
            getAllParentsOfNode (parent, parents, ancestors);
    }
}

template <typename RS>
void RenderSequenceBuilder<RS>::createRenderingOpsForNode (Node& node, int renderingIndex)
{
    auto& processor = *node.getProcessor();
    const int numIns = processor.getTotalNumInputChannels();
    const int numOuts = processor.getTotalNumOutputChannels();
    const int totalChans = juce::jmax (numIns, numOuts);
    const int maxLatency = _getInputLatencyForNode (node);

    // Sources per input channel, in connection order: that order decides which source's
    // slot is reused and the order of summation.
    std::map<int, juce::Array<NodeAndChannel>> sourcesPerChannel;
    // The MIDI connection is grouped under MIDI_CHANNEL just like an audio channel.
    for (const auto& input : node.inputs)
        sourcesPerChannel[input.thisChannel].add ({ input.otherNode->nodeID.uid, input.otherChannel });

    // Channels without connections share one empty list that lives for the whole call, so the
    // returned reference stays valid.
    const juce::Array<NodeAndChannel> noSources;
    const auto sourcesOf = [&] (int channel) -> const juce::Array<NodeAndChannel>& {
        const auto found = sourcesPerChannel.find (channel);
        return found != sourcesPerChannel.end() ? found->second : noSources;
    };

    // For each node channel in order, the slot index that channel reads and writes.
    juce::Array<int> audioChannelsToUse;
    std::map<NodeAndChannel, int> copies;

    for (int ch = 0; ch < numIns; ++ch)
    {
        bool assignCopyToNode = false;
        const int index = _chooseAudioInputSlot (node, renderingIndex, ch, numOuts, maxLatency, sourcesOf (ch), copies, assignCopyToNode);

        audioChannelsToUse.add (index);

        // The slot is claimed for this node's channel when the node writes it as an output, or
        // when it is a private copy shared by input-only channels. Lookups and the free pass then
        // treat it as holding this node's channel.
        if (ch < numOuts || assignCopyToNode)
            audioBuffers.getReference (index).channel = { node.nodeID.uid, ch };
    }

    // Channels past the inputs are outputs only, and each takes a fresh free slot.
    for (int ch = numIns; ch < numOuts; ++ch)
    {
        const int index = _getFreeBuffer (audioBuffers);
        audioChannelsToUse.add (index);
        audioBuffers.getReference (index).channel = { node.nodeID.uid, ch };
    }

    const int midiIndex = _chooseMidiSlot (node, renderingIndex, maxLatency, sourcesOf (MIDI_CHANNEL));

    // The MIDI slot is claimed as this node's output only if the processor produces MIDI;
    // otherwise it keeps whatever the chooser gave it.
    if (processor.producesMidi())
        midiBuffers.getReference (midiIndex).channel = { node.nodeID.uid, MIDI_CHANNEL };

    // Example: inputs with delays 64 and 0 give maxLatency 64, and a processor latency of 32 makes
    // this node's delay 96.
    const int nodeDelay = maxLatency + processor.getLatencySamples();
    delays[node.nodeID.uid] = nodeDelay;

    // Only nodes without outputs feed the graph latency.
    if (numOuts == 0)
        totalLatency = juce::jmax (totalLatency, nodeDelay);

    // totalChans, the larger of the input and output counts, is the number of channels the process
    // op works on.
    sequence.addProcessOp (AudioProcessorGraph::Node::Ptr (&node), audioChannelsToUse, totalChans, midiIndex);
}

template <typename RS>
int RenderSequenceBuilder<RS>::_chooseAudioInputSlot (Node&, int renderingIndex, int ch, int numOuts, int maxLatency,
                                                       const juce::Array<NodeAndChannel>& sources,
                                                       std::map<NodeAndChannel, int>& copies, bool& assignCopyToNode)
{
    // Aligns a source to the slowest input. For example, a source with delay 0 at a node with
    // maxLatency 64 gets 64 samples of delay in its slot.
    const auto applyDelayRule = [&] (int index, NodeAndChannel source) {
        const int delay = _getNodeDelay (source.nodeID);
        if (delay < maxLatency)
            _addDelay (false, index, maxLatency - delay);
    };

    // A single source that no slot holds (only inside a feedback loop) reads as silence; it
    // must never be worked on in place, as that would be the read-only empty slot.
    const bool unheldSingleSource = sources.size() == 1 && _getBufferContaining (sources.getReference (0)) < 0;

    // Without a usable source, an output channel gets a cleared free slot to write into, and an
    // input-only channel reads slot 0.
    if (sources.isEmpty() || unheldSingleSource)
    {
        if (ch < numOuts)
        {
            const int index = _getFreeBuffer (audioBuffers);
            _addClear (false, index);
            return index;
        }

        return 0;
    }

    if (sources.size() == 1)
    {
        const auto source = sources.getReference (0);
        int index = _getBufferContaining (source);

        // The check ignores this channel's own connection but counts other channels of this node,
        // so a source feeding two channels gets copied. A source read by nobody later is worked on
        // in its own slot.
        if (! _isBufferNeededLater (renderingIndex, ch, source))
        {
            applyDelayRule (index, source);
            return index;
        }

        if (ch >= numOuts)
        {
            // Input-only channels fed by the same still-needed source share one copy.
            const auto existing = copies.find (source);
            if (existing != copies.end())
                return existing->second;
        }

        // The source is still needed elsewhere, so the node works on a copy, and the delay goes
        // onto the copy, leaving the original for other readers.
        const int copyIndex = _getFreeBuffer (audioBuffers);
        _addCopy (false, index, copyIndex);
        index = copyIndex;

        if (ch >= numOuts)
        {
            copies[source] = index;
            assignCopyToNode = true;
        }

        applyDelayRule (index, source);
        return index;
    }

    // Two or more sources are summed by _mixSources.
    return _mixSources (false, renderingIndex, ch, maxLatency, sources);
}

template <typename RS>
int RenderSequenceBuilder<RS>::_chooseMidiSlot (Node& node, int renderingIndex, int maxLatency,
                                                const juce::Array<NodeAndChannel>& sources)
{
    auto& processor = *node.getProcessor();

    // Without a MIDI source the node gets a fresh slot, cleared only if the node takes or makes
    // MIDI.
    if (sources.isEmpty())
    {
        const int index = _getFreeBuffer (midiBuffers);
        if (processor.acceptsMidi() || processor.producesMidi())
            _addClear (true, index);
        return index;
    }

    if (sources.size() == 1)
    {
        const auto source = sources.getReference (0);
        int index = _getBufferContaining (source);

        // A held source is copied only when later nodes still read it; otherwise its slot is used
        // directly.
        if (index >= 0)
        {
            if (_isBufferNeededLater (renderingIndex, MIDI_CHANNEL, source))
            {
                const int copyIndex = _getFreeBuffer (midiBuffers);
                _addCopy (true, index, copyIndex);
                index = copyIndex;
            }
        }
        else
        {
            // A source that no slot holds gets a free slot, with no clear op added.
            index = _getFreeBuffer (midiBuffers);
        }

        // MIDI delays follow the same alignment rule as audio.
        const int delay = _getNodeDelay (source.nodeID);
        if (delay < maxLatency)
            _addDelay (true, index, maxLatency - delay);

        return index;
    }

    return _mixSources (true, renderingIndex, MIDI_CHANNEL, maxLatency, sources);
}

template <typename RS>
int RenderSequenceBuilder<RS>::_mixSources (bool isMidi, int renderingIndex, int ignoredChannel, int maxLatency,
                                            const juce::Array<NodeAndChannel>& sources)
{
    // index is the slot that receives the sum; reusedSource is the position in sources of the
    // source already in that slot.
    auto& buffers = isMidi ? midiBuffers : audioBuffers;
    int index = -1;
    int reusedSource = -1;

    const auto applyDelayRule = [&] (int slot, NodeAndChannel source) {
        const int delay = _getNodeDelay (source.nodeID);
        if (delay < maxLatency)
            _addDelay (isMidi, slot, maxLatency - delay);
    };

    // Sum into the slot of a source that nobody needs afterwards, when there is one.
    for (int i = 0; i < sources.size(); ++i)
    {
        const auto source = sources.getReference (i);
        const int held = _getBufferContaining (source);

        // Example: with sources A, B and C, where only B has no later reader, B's slot becomes the
        // sum, and A and C are added into it.
        if (held >= 0 && ! _isBufferNeededLater (renderingIndex, ignoredChannel, source))
        {
            index = held;
            reusedSource = i;
            applyDelayRule (index, source);
            break;
        }
    }

    // Every source is still read later, so the sum goes into a fresh slot owned by no node. It
    // starts as a copy of the first source, or cleared when no slot holds that source.
    if (reusedSource < 0)
    {
        index = _getFreeBuffer (buffers);
        buffers.getReference (index).setAssignedToNoNode();

        const auto first = sources.getReference (0);
        const int held = _getBufferContaining (first);

        if (held >= 0)
            _addCopy (isMidi, held, index);
        else
            _addClear (isMidi, index);

        // The first source now counts as already in the sum, so the loop below skips it.
        reusedSource = 0;
        applyDelayRule (index, first);
    }

    for (int i = 0; i < sources.size(); ++i)
    {
        if (i == reusedSource)
            continue;

        const auto source = sources.getReference (i);
        int held = _getBufferContaining (source);

        // A source that no slot holds adds nothing to the sum.
        if (held < 0)
            continue;

        const int delay = _getNodeDelay (source.nodeID);

        if (delay < maxLatency)
        {
            // Delay a private copy when the source's own slot is still read later.
            if (_isBufferNeededLater (renderingIndex, ignoredChannel, source))
            {
                const int copyIndex = _getFreeBuffer (buffers);
                _addCopy (isMidi, held, copyIndex);
                held = copyIndex;
            }

            _addDelay (isMidi, held, maxLatency - delay);
        }

        // Sums in connection order into the chosen slot.
        _addAdd (isMidi, held, index);
    }

    return index;
}

template <typename RS>
void RenderSequenceBuilder<RS>::markAnyUnusedBuffersAsFree (juce::Array<AssignedBuffer>& buffers, int stepIndex)
{
    // Passing -1 ignores no channel, so any reader at stepIndex or later keeps the slot.
    for (auto& buffer : buffers)
        if (buffer.isAssigned() && ! _isBufferNeededLater (stepIndex, -1, buffer.channel))
            buffer.setFree();
}

template <typename RS>
int RenderSequenceBuilder<RS>::_getFreeBuffer (juce::Array<AssignedBuffer>& buffers)
{
    // Starting at 1 keeps the read-only empty slot from being handed out. When no slot is free,
    // the array grows by one.
    for (int i = 1; i < buffers.size(); ++i)
        if (buffers.getReference (i).isFree())
            return i;

    buffers.add (AssignedBuffer::createFree());
    return buffers.size() - 1;
}

template <typename RS>
int RenderSequenceBuilder<RS>::_getBufferContaining (NodeAndChannel output) const noexcept
{
    // Audio and MIDI outputs are searched in separate slot arrays, chosen by the output's channel;
    // -1 means no slot holds it.
    const auto& buffers = output.isMIDI() ? midiBuffers : audioBuffers;

    for (int i = 0; i < buffers.size(); ++i)
        if (buffers.getReference (i).channel == output)
            return i;

    return -1;
}

template <typename RS>
bool RenderSequenceBuilder<RS>::_isBufferNeededLater (int stepIndex, int ignoredChannel, NodeAndChannel output) const
{
    // Scans this node and every later node in render order for a connection that reads output.
    for (; stepIndex < orderedNodes.size(); ++stepIndex)
    {
        const auto* node = orderedNodes.getUnchecked (stepIndex);

        for (const auto& input : node->inputs)
            if (input.otherNode->nodeID.uid == output.nodeID && input.otherChannel == output.channel
                && input.thisChannel != ignoredChannel)
                return true;

        // The ignored channel applies to the node being compiled only.
        ignoredChannel = -1;
    }

    return false;
}

template <typename RS>
int RenderSequenceBuilder<RS>::_getNodeDelay (juce::uint32 nodeId) const
{
    const auto found = delays.find (nodeId);
    // A node not compiled yet counts as delay 0, which is what a source inside a feedback loop
    // yields.
    return found != delays.end() ? found->second : 0;
}

template <typename RS>
int RenderSequenceBuilder<RS>::_getInputLatencyForNode (const Node& node) const
{
    int maxLatency = 0;

    // The largest delay among the input sources; a node without inputs gets 0.
    for (const auto& input : node.inputs)
        maxLatency = juce::jmax (maxLatency, _getNodeDelay (input.otherNode->nodeID.uid));

    return maxLatency;
}

template <typename RS>
void RenderSequenceBuilder<RS>::_addCopy (bool isMidi, int src, int dst)
{
    // Each op wrapper picks the MIDI or audio variant, and the slot indices refer to the matching
    // slot array.
    if (isMidi)
        sequence.addCopyMidiBufferOp (src, dst);
    else
        sequence.addCopyChannelOp (src, dst);
}

template <typename RS>
void RenderSequenceBuilder<RS>::_addClear (bool isMidi, int index)
{
    if (isMidi)
        sequence.addClearMidiBufferOp (index);
    else
        sequence.addClearChannelOp (index);
}

template <typename RS>
void RenderSequenceBuilder<RS>::_addAdd (bool isMidi, int src, int dst)
{
    if (isMidi)
        sequence.addAddMidiBufferOp (src, dst);
    else
        sequence.addAddChannelOp (src, dst);
}

template <typename RS>
void RenderSequenceBuilder<RS>::_addDelay (bool isMidi, int index, int samples)
{
    if (isMidi)
        sequence.addDelayMidiBufferOp (index, samples);
    else
        sequence.addDelayChannelOp (index, samples);
}

// Only the float render sequence gets a builder from this file.
template class RenderSequenceBuilder<AudioProcessorGraph::RenderSequenceFloat>;

} // namespace Corvexa
