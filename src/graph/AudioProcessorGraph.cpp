/*
 * Implements a float-only processor graph in which nodes own their processors and a separate list
 * holds the connections. Changes to topology or configuration all lead to buildRenderingSequence.
 * That rebuild prepares unprepared, unbypassed nodes, has RenderSequenceBuilder fill a fresh
 * GraphRenderSequence, and swaps it in under the callback lock. It then sets isPrepared and
 * signals mSequenceReady. processBlock renders the current sequence, or silence while unprepared;
 * in non-realtime mode it may wait a bounded time for a rebuild. AudioGraphIOProcessor nodes carry
 * the caller's audio and MIDI into that render and the sequence's output back out.
 */
#include "AudioProcessorGraph.h"

#include "GraphRenderSequence.h"
#include "RenderSequenceBuilder.h"
#include "frame/QXVLogger.h"
#include "platform/QXVVectorOps.h"

#include <algorithm>
#include <cmath>

namespace Corvexa
{
namespace
{
    // False on any thread other than the message thread, and also when no MessageManager exists.
    bool isOnMessageThread()
    {
        return juce::MessageManager::existsAndIsCurrentThread();
    }
} // namespace

//==============================================================================
bool AudioProcessorGraph::Connection::operator< (const Connection& other) const noexcept
{
    // Orders by source node, then destination node, then source channel, then destination channel,
    // so connections between one pair of nodes sort next to each other: 1→2 (ch 0→1) comes before
    // 1→3 (ch 0→0).
    if (source.nodeID != other.source.nodeID)
        return source.nodeID < other.source.nodeID;
    if (destination.nodeID != other.destination.nodeID)
        return destination.nodeID < other.destination.nodeID;
    if (source.channel != other.source.channel)
        return source.channel < other.source.channel;
    return destination.channel < other.destination.channel;
}

//==============================================================================
AudioProcessorGraph::Node::Node (NodeID nodeId, std::unique_ptr<juce::AudioProcessor> processorToOwn) noexcept
    : nodeID (nodeId), processor (std::move (processorToOwn))
{
}

bool AudioProcessorGraph::Node::isEffectivelyBypassed() const noexcept
{
    // When the processor has a bypass parameter, the node's own flag is ignored; any nonzero
    // value, such as 0.5, or NaN counts as bypassed.
    if (auto* bypassParameter = processor->getBypassParameter())
    {
        const auto value = bypassParameter->getValue();
        return value != 0.0f || std::isnan (value);
    }

    return bypassed.load();
}

void AudioProcessorGraph::Node::setParentGraph (AudioProcessorGraph* graph)
{
    // Only I/O processors take the graph pointer. Holding processorLock orders this with
    // preparation in buildRenderingSequence.
    const juce::ScopedLock sl (processorLock);

    if (auto* ioProcessor = dynamic_cast<AudioGraphIOProcessor*> (processor.get()))
        ioProcessor->setParentGraph (graph);
}

//==============================================================================
AudioProcessorGraph::AudioProcessorGraph() = default;

// Cancels a queued rebuild first, so none can run against a graph being destroyed.
AudioProcessorGraph::~AudioProcessorGraph()
{
    cancelPendingUpdate();

    std::unique_ptr<RenderSequenceFloat> oldSequence;
    {
        const juce::ScopedLock sl (getCallbackLock());
        oldSequence = std::move (renderSequence);
        // A graph on its way out has no reason to compile its emptied node list.
        isPrepared = false;
    }
    // Destroyed outside the callback lock, so a render waiting on that lock is not held up while
    // the sequence is freed. Because isPrepared is already false, the _topologyChanged inside
    // clear() returns without rebuilding.
    oldSequence.reset();

    clear();
    renderSequence.reset();
}

const juce::String AudioProcessorGraph::getName() const { return "Audio Graph"; }
bool AudioProcessorGraph::supportsDoublePrecisionProcessing() const { return false; }
double AudioProcessorGraph::getTailLengthSeconds() const { return 0.0; }
bool AudioProcessorGraph::acceptsMidi() const { return true; }
bool AudioProcessorGraph::producesMidi() const { return true; }
juce::AudioProcessorEditor* AudioProcessorGraph::createEditor() { return nullptr; }
bool AudioProcessorGraph::hasEditor() const { return false; }
int AudioProcessorGraph::getNumPrograms() { return 0; }
int AudioProcessorGraph::getCurrentProgram() { return 0; }
void AudioProcessorGraph::setCurrentProgram (int) {}
const juce::String AudioProcessorGraph::getProgramName (int) { return {}; }
void AudioProcessorGraph::changeProgramName (int, const juce::String&) {}
void AudioProcessorGraph::getStateInformation (juce::MemoryBlock&) {}
void AudioProcessorGraph::setStateInformation (const void*, int) {}

//==============================================================================
AudioProcessorGraph::Node::Ptr AudioProcessorGraph::addNode (std::unique_ptr<juce::AudioProcessor> newProcessor, NodeID nodeId)
{
    // A null processor gives a null Ptr.
    if (newProcessor == nullptr)
        return {};

    // The graph itself, or a processor a node already owns, is owned elsewhere: destroying
    // it here would delete it twice.
    if (newProcessor.get() == this)
    {
        newProcessor.release();
        return {};
    }

    // A processor that a node already owns is released, not destroyed. A duplicate ID returns
    // while newProcessor still owns its processor, so that processor is destroyed on return.
    for (auto* node : nodes)
    {
        if (node->getProcessor() == newProcessor.get())
        {
            newProcessor.release();
            return {};
        }

        if (node->nodeID == nodeId)
            return {};
    }

    // The node takes the graph's current play head.
    newProcessor->setPlayHead (getPlayHead());

    Node::Ptr node (new Node (nodeId, std::move (newProcessor)));

    {
        // Only the insertion holds the callback lock, so a render never sees a half-added node.
        const juce::ScopedLock sl (getCallbackLock());
        nodes.add (node);
    }

    // Done after insertion, so an I/O node sizes its channels from this graph. _topologyChanged
    // then rebuilds only if the graph is prepared.
    node->setParentGraph (this);
    _topologyChanged();
    return node;
}

void AudioProcessorGraph::clear()
{
    const juce::ScopedLock sl (getCallbackLock());

    // An empty graph returns without a rebuild. Nodes still referenced by a Ptr elsewhere outlive
    // their removal from the array.
    if (nodes.isEmpty())
        return;

    connections.clearQuick();
    connections.minimiseStorageOverheads();

    for (int i = nodes.size(); --i >= 0;)
        nodes.remove (i);

    nodes.clear();
    _topologyChanged();
}

AudioProcessorGraph::Node* AudioProcessorGraph::getNodeForId (NodeID nodeId) const
{
    // Linear search that returns null when no node has the ID.
    for (auto* node : nodes)
        if (node->nodeID == nodeId)
            return node;

    return nullptr;
}

std::vector<AudioProcessorGraph::Connection> AudioProcessorGraph::getConnections() const
{
    // connections may hold duplicates, because _recordConnection does not check. Sorting with
    // Connection::operator< and then std::unique returns each connection once.
    std::vector<Connection> result (connections.begin(), connections.end());
    std::sort (result.begin(), result.end());
    result.erase (std::unique (result.begin(), result.end()), result.end());
    return result;
}

bool AudioProcessorGraph::_recordConnection (const Connection& connection)
{
    auto* source = getNodeForId (NodeID { connection.source.nodeID });
    auto* destination = getNodeForId (NodeID { connection.destination.nodeID });

    if (source == nullptr || destination == nullptr)
        return false;

    // Each side stores the other node with channels from its own point of view: the source's
    // output entry has otherChannel set to the destination channel and thisChannel set to the
    // source channel. Nothing is checked for duplicates.
    source->outputs.add ({ destination, connection.destination.channel, connection.source.channel });
    destination->inputs.add ({ source, connection.source.channel, connection.destination.channel });
    connections.add (connection);
    return true;
}

bool AudioProcessorGraph::_eraseConnection (const Connection& connection)
{
    auto* source = getNodeForId (NodeID { connection.source.nodeID });
    auto* destination = getNodeForId (NodeID { connection.destination.nodeID });

    // Fails when either node is gone or the connection was never recorded.
    if (source == nullptr || destination == nullptr || ! connections.contains (connection))
        return false;

    // Removes every duplicate at once, and the removeIf calls drop every matching node entry, so
    // one erase undoes any number of identical records.
    connections.removeAllInstancesOf (connection);
    source->outputs.removeIf ([&] (const Node::Connection& c) {
        return c.otherNode == destination && c.otherChannel == connection.destination.channel
            && c.thisChannel == connection.source.channel;
    });
    destination->inputs.removeIf ([&] (const Node::Connection& c) {
        return c.otherNode == source && c.otherChannel == connection.source.channel
            && c.thisChannel == connection.destination.channel;
    });
    return true;
}

void AudioProcessorGraph::_topologyChanged()
{
    // Skipped changes are not lost: prepareToPlay always ends with handleAsyncUpdate, which
    // compiles the whole graph from its current nodes and connections.
    if (rebuildSuspendCount != 0 || ! isPrepared.load())
        return;

    if (isOnMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

//==============================================================================
void AudioProcessorGraph::_releaseNodeIfPrepared (Node& node)
{
    // isPrepared is checked and cleared under the node's lock, so releaseResources runs at most
    // once per preparation even when two callers race.
    const juce::ScopedLock sl (node.processorLock);

    if (node.isPrepared)
    {
        node.isPrepared = false;
        node.processor->releaseResources();
    }
}

void AudioProcessorGraph::prepareToPlay (double sampleRate, int estimatedSamplesPerBlock)
{
    std::unique_ptr<RenderSequenceFloat> oldSequence;

    {
        const juce::ScopedLock sl (getCallbackLock());
        setRateAndBufferSizeDetails (sampleRate, estimatedSamplesPerBlock);

        const auto precision = getProcessingPrecision();

        // Nodes are released only when there is no earlier valid configuration or when precision,
        // rate or block size changed; buildRenderingSequence then prepares them again at the new
        // values. Going from 44100 Hz/512 to 48000 Hz/512 releases every node, while repeating
        // 48000/512 keeps them prepared and only recompiles.
        if (! preparedConfig.valid || preparedConfig.precision != precision || preparedConfig.sampleRate != sampleRate
            || preparedConfig.blockSize != estimatedSamplesPerBlock)
        {
            preparedConfig.valid = false;
            isPrepared = false;
            // Resetting the event makes offline blocks wait for the coming rebuild rather than
            // pass on an old signal.
            mSequenceReady.reset();

            for (auto* node : nodes)
                _releaseNodeIfPrepared (*node);

            preparedConfig = { precision, sampleRate, estimatedSamplesPerBlock, true };
        }

        // The old sequence is taken out here and destroyed after the lock is released.
        oldSequence = std::move (renderSequence);
    }

    oldSequence.reset();
    // Compiles at once on the calling thread, unless rebuilding is suspended.
    handleAsyncUpdate();
}

void AudioProcessorGraph::releaseResources()
{
    const juce::ScopedLock sl (getCallbackLock());

    // Cancelled so that a queued rebuild cannot prepare the nodes again after this release.
    cancelPendingUpdate();
    preparedConfig.valid = false;
    isPrepared = false;
    mSequenceReady.reset();

    for (auto* node : nodes)
        _releaseNodeIfPrepared (*node);

    // The sequence object is kept and only its buffers are freed.
    if (renderSequence != nullptr)
        renderSequence->releaseBuffers();
}

void AudioProcessorGraph::reset()
{
    const juce::ScopedLock sl (getCallbackLock());

    for (auto* node : nodes)
        node->processor->reset();
}

void AudioProcessorGraph::setNonRealtime (bool isProcessingNonRealtime) noexcept
{
    const juce::ScopedLock sl (getCallbackLock());

    // Passes the mode to every node as well, so offline rendering reaches the whole graph.
    juce::AudioProcessor::setNonRealtime (isProcessingNonRealtime);

    for (auto* node : nodes)
        node->processor->setNonRealtime (isProcessingNonRealtime);
}

void AudioProcessorGraph::handleAsyncUpdate()
{
    // Direct calls from prepareToPlay and processBlock pass through here too, so a suspension
    // blocks every rebuild path.
    if (rebuildSuspendCount == 0)
        buildRenderingSequence();
}

void AudioProcessorGraph::buildRenderingSequence()
{
    // Nodes are prepared at the rate and block size that prepareToPlay stored through
    // setRateAndBufferSizeDetails.
    const double currentRate = getSampleRate();
    const int currentBlockSize = getBlockSize();

    // Prepare first, so that latencies and I/O channel counts are current when compiling.
    for (auto* node : nodes)
    {
        // The unlocked check skips the lock for prepared or bypassed nodes; isPrepared is checked
        // again under processorLock before preparing.
        if (node->isPrepared || node->isEffectivelyBypassed())
            continue;

        const juce::ScopedLock sl (node->processorLock);

        if (! node->isPrepared)
        {
            // The parent graph is set again so that an I/O node picks up the current channel
            // counts before it prepares.
            node->setParentGraph (this);
            // Forced to single precision to match the float-only graph.
            node->processor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
            node->processor->setRateAndBufferSizeDetails (currentRate, currentBlockSize);
            node->processor->prepareToPlay (currentRate, currentBlockSize);
            node->isPrepared = true;
        }
    }

    auto newSequence = std::make_unique<RenderSequenceFloat>();
    {
        // The builder is scoped so that its work on newSequence is finished before the buffers are
        // sized.
        const RenderSequenceBuilder<RenderSequenceFloat> builder (*this, *newSequence);
    }
    // Buffers are sized for the current block size before the sequence is published.
    newSequence->prepareBuffers (currentBlockSize);

    {
        // After the swap, newSequence holds the previous sequence, which is freed at the end
        // outside the lock.
        const juce::ScopedLock sl (getCallbackLock());
        std::swap (renderSequence, newSequence);
        isPrepared = true;
    }
    // Wakes offline blocks waiting in processBlock. The event stays signalled until prepareToPlay
    // or releaseResources resets it.
    mSequenceReady.signal();

    // Bypassed nodes were skipped above; any that an earlier rebuild prepared are released now
    // that the new sequence is live.
    for (auto* node : nodes)
        if (node->isEffectivelyBypassed())
            _releaseNodeIfPrepared (*node);

    // The flags are set before the virtual hook, and nodeLatencyChanged is cleared only after it,
    // so an override of renderingSequenceRebuilt still sees the latency flag.
    sequenceRebuilt = true;
    renderingSequenceRebuilt();
    nodeLatencyChanged = false;

    newSequence.reset();
}

//==============================================================================
void AudioProcessorGraph::_silence (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Does not clear a buffer that is already clear; MIDI is always emptied.
    if (! buffer.hasBeenCleared())
        buffer.clear();

    midiMessages.clear();
}

void AudioProcessorGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Audio thread: in realtime mode this never compiles, allocates or waits; it renders
    // the current sequence under the callback lock, or silence while unprepared.
    if (! isPrepared.load())
    {
        // Compiles here only on the message thread or offline; a realtime audio thread falls
        // through and renders silence.
        if (isOnMessageThread() || isNonRealtime())
            handleAsyncUpdate();
    }

    if (isNonRealtime())
    {
        // Offline rendering may wait for a rebuild elsewhere, but not forever: that rebuild
        // may itself depend on this thread.
        const auto waitStart = juce::Time::getMillisecondCounterHiRes();

        // Waits on mSequenceReady for the time that is left: with a 2000 ms limit and 1500.3 ms
        // gone, remaining is 499.7, waited as 500 ms. Each wake checks isPrepared again, because a
        // timeout also ends the wait.
        while (! isPrepared.load())
        {
            const auto remaining = (double) mNonRealtimeWaitMs - (juce::Time::getMillisecondCounterHiRes() - waitStart);
            if (remaining <= 0.0)
            {
                _silence (buffer, midiMessages);
                ++mSilencedOfflineBlocks;
                return;
            }

            mSequenceReady.wait ((int) std::ceil (remaining));
        }

        const juce::ScopedLock sl (getCallbackLock());

        if (renderSequence != nullptr)
            renderSequence->perform (buffer, midiMessages, getPlayHead());

        return;
    }

    const juce::ScopedLock sl (getCallbackLock());

    // Checked again under the lock, since releaseResources may have cleared it after the unlocked
    // check above.
    if (isPrepared.load())
    {
        if (renderSequence != nullptr)
            renderSequence->perform (buffer, midiMessages, getPlayHead());
    }
    else
    {
        _silence (buffer, midiMessages);
    }
}

void AudioProcessorGraph::logSilencedOfflineBlocks()
{
    // exchange(0) reads and resets in one step, so blocks counted while this logs go into the next
    // report.
    if (const int count = mSilencedOfflineBlocks.exchange (0); count > 0)
        QXVLogger::writeToLogStatic ("AudioProcessorGraph: no render sequence after waiting " + juce::String (mNonRealtimeWaitMs)
                                     + " ms in non-realtime mode; " + juce::String (count) + " block(s) rendered as silence");
}

//==============================================================================
AudioProcessorGraph::AudioGraphIOProcessor::AudioGraphIOProcessor (IODeviceType type) : mType (type) {}

AudioProcessorGraph::AudioGraphIOProcessor::~AudioGraphIOProcessor() = default;

void AudioProcessorGraph::AudioGraphIOProcessor::setParentGraph (AudioProcessorGraph* graph)
{
    // A null graph only clears the pointer and leaves the channel counts as they were.
    mGraph = graph;

    if (mGraph == nullptr)
        return;

    // Channel counts mirror the graph: an output node takes the graph's output channels as its
    // inputs, and an input node takes the graph's input channels as its outputs. A stereo-in,
    // stereo-out graph gives the output node 2 inputs and 0 outputs. MIDI nodes get 0 and 0.
    const int numIns = mType == audioOutputNode ? mGraph->getTotalNumOutputChannels() : 0;
    const int numOuts = mType == audioInputNode ? mGraph->getTotalNumInputChannels() : 0;

    setPlayConfigDetails (numIns, numOuts, getSampleRate(), getBlockSize());
    updateHostDisplay();
}

const juce::String AudioProcessorGraph::AudioGraphIOProcessor::getName() const
{
    switch (mType)
    {
        case audioInputNode:
            return "Audio Input";
        case audioOutputNode:
            return "Audio Output";
        case midiInputNode:
            return "MIDI Input";
        case midiOutputNode:
            return "MIDI Output";
        default:
            break;
    }

    return {};
}

void AudioProcessorGraph::AudioGraphIOProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = getName();
    d.category = "I/O devices";
    d.pluginFormatName = "Internal";
    d.manufacturerName = "JUCE";
    d.version = "1.0";
    d.isInstrument = false;

    // A 32-bit string hash of the name (hash = 31 * hash + character, wrapping on overflow), so
    // each I/O type gets the same ID every time; for the name "ab" it would be 31 * 97 + 98 =
    // 3105.
    juce::uint32 hash = 0;
    for (auto t = d.name.getCharPointer(); ! t.isEmpty();)
        hash = 31u * hash + (juce::uint32) t.getAndAdvance();

    d.deprecatedUid = d.uniqueId = (int) hash;

    d.numInputChannels = getTotalNumInputChannels();
    if (mType == audioOutputNode && mGraph != nullptr)
        d.numInputChannels = mGraph->getTotalNumInputChannels();

    d.numOutputChannels = getTotalNumOutputChannels();
    if (mType == audioInputNode && mGraph != nullptr)
        d.numOutputChannels = mGraph->getTotalNumOutputChannels();
}

void AudioProcessorGraph::AudioGraphIOProcessor::prepareToPlay (double, int) {}
void AudioProcessorGraph::AudioGraphIOProcessor::releaseResources() {}

void AudioProcessorGraph::AudioGraphIOProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Audio thread, inside the graph's perform: reads the sequence being performed.
    if (mGraph == nullptr || mGraph->renderSequence == nullptr)
        return;

    auto& sequence = *mGraph->renderSequence;
    const int numSamples = buffer.getNumSamples();

    switch (mType)
    {
        case audioInputNode:
        {
            if (sequence.callerAudio == nullptr || numSamples <= 0)
                break;

            auto& caller = *sequence.callerAudio;

            // Copies only the channels both buffers have, counting down from the last one. A
            // cleared caller buffer becomes silence here, and that step is skipped when this
            // buffer is already clear.
            for (int ch = juce::jmin (buffer.getNumChannels(), caller.getNumChannels()); --ch >= 0;)
            {
                if (caller.hasBeenCleared())
                {
                    if (! buffer.hasBeenCleared())
                        QXVVectorOps::clear (buffer.getWritePointer (ch), numSamples);
                }
                else
                {
                    QXVVectorOps::copy (buffer.getWritePointer (ch), caller.getReadPointer (ch), numSamples);
                }
            }
            break;
        }

        case audioOutputNode:
        {
            // A cleared buffer adds nothing, so the output keeps its cleared state.
            if (numSamples <= 0 || buffer.hasBeenCleared())
                break;

            auto& output = sequence.outputAudio;

            for (int ch = juce::jmin (buffer.getNumChannels(), output.getNumChannels()); --ch >= 0;)
            {
                // The first contribution to a cleared output is copied and marks the output not
                // clear; later ones are added, so several output nodes sum: blocks of 0.25 and 0.5
                // give 0.75.
                if (output.hasBeenCleared())
                {
                    QXVVectorOps::copy (output.getWritePointer (ch), buffer.getReadPointer (ch), numSamples);
                    output.setNotClear();
                }
                else
                {
                    QXVVectorOps::add (output.getWritePointer (ch), buffer.getReadPointer (ch), numSamples);
                }
            }
            break;
        }

        case midiInputNode:
            if (sequence.callerMidi != nullptr)
                midiMessages.addEvents (*sequence.callerMidi, 0, numSamples, 0);
            break;

        case midiOutputNode:
            // Events are appended to the sequence's output MIDI, so several MIDI output nodes
            // merge.
            sequence.outputMidi.addEvents (midiMessages, 0, numSamples, 0);
            break;

        default:
            break;
    }
}

bool AudioProcessorGraph::AudioGraphIOProcessor::supportsDoublePrecisionProcessing() const { return false; }
double AudioProcessorGraph::AudioGraphIOProcessor::getTailLengthSeconds() const { return 0.0; }
// From the graph's point of view, the MIDI output node takes MIDI in and the MIDI input node
// produces it.
bool AudioProcessorGraph::AudioGraphIOProcessor::acceptsMidi() const { return mType == midiOutputNode; }
bool AudioProcessorGraph::AudioGraphIOProcessor::producesMidi() const { return mType == midiInputNode; }
juce::AudioProcessorEditor* AudioProcessorGraph::AudioGraphIOProcessor::createEditor() { return nullptr; }
bool AudioProcessorGraph::AudioGraphIOProcessor::hasEditor() const { return false; }
int AudioProcessorGraph::AudioGraphIOProcessor::getNumPrograms() { return 0; }
int AudioProcessorGraph::AudioGraphIOProcessor::getCurrentProgram() { return 0; }
void AudioProcessorGraph::AudioGraphIOProcessor::setCurrentProgram (int) {}
const juce::String AudioProcessorGraph::AudioGraphIOProcessor::getProgramName (int) { return {}; }
void AudioProcessorGraph::AudioGraphIOProcessor::changeProgramName (int, const juce::String&) {}
void AudioProcessorGraph::AudioGraphIOProcessor::getStateInformation (juce::MemoryBlock&) {}
void AudioProcessorGraph::AudioGraphIOProcessor::setStateInformation (const void*, int) {}

} // namespace Corvexa
