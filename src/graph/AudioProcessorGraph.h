#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Corvexa
{
template <typename FloatType>
class GraphRenderSequence;

namespace AudioProcessorGraphDefines
{
    // Channel index that stands for a node's MIDI stream in connections.
    constexpr int MIDI_CHANNEL_INDEX = 4096;

    // How long a non-realtime block waits for another thread to finish a rebuild before it
    // gives up and renders silence.
    constexpr int NON_REALTIME_PREPARE_WAIT_MS = 2000;
} // namespace AudioProcessorGraphDefines

// A processing graph of numbered nodes, compiled into a flat render sequence that the audio
// thread runs once per block. Float audio only.
class AudioProcessorGraph : public juce::AudioProcessor,
                            private juce::AsyncUpdater
{
public:
    using RenderSequenceFloat = GraphRenderSequence<float>;

    struct NodeID
    {
        juce::uint32 uid = 0;

        bool operator== (const NodeID& other) const noexcept { return uid == other.uid; }
        bool operator!= (const NodeID& other) const noexcept { return uid != other.uid; }
        bool operator< (const NodeID& other) const noexcept { return uid < other.uid; }
    };

    struct NodeAndChannel
    {
        juce::uint32 nodeID = 0;
        int channel = 0;

        bool isMIDI() const noexcept { return channel == AudioProcessorGraphDefines::MIDI_CHANNEL_INDEX; }

        bool operator== (const NodeAndChannel& other) const noexcept
        {
            return nodeID == other.nodeID && channel == other.channel;
        }
        bool operator!= (const NodeAndChannel& other) const noexcept { return ! operator== (other); }
        bool operator< (const NodeAndChannel& other) const noexcept
        {
            return nodeID != other.nodeID ? nodeID < other.nodeID : channel < other.channel;
        }
    };

    struct Connection
    {
        NodeAndChannel source;
        NodeAndChannel destination;

        bool operator== (const Connection& other) const noexcept
        {
            return source == other.source && destination == other.destination;
        }
        bool operator!= (const Connection& other) const noexcept { return ! operator== (other); }
        bool operator< (const Connection& other) const noexcept;
    };

    class Node : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Node>;

        struct Connection
        {
            Node* otherNode = nullptr;
            int otherChannel = 0;
            int thisChannel = 0;
        };

        Node (NodeID nodeId, std::unique_ptr<juce::AudioProcessor> processorToOwn) noexcept;

        juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }

        // The processor's own bypass parameter wins over the node's flag when it has one.
        bool isEffectivelyBypassed() const noexcept;

        void setParentGraph (AudioProcessorGraph* graph);

        const NodeID nodeID;
        const std::unique_ptr<juce::AudioProcessor> processor;
        bool isPrepared = false;
        std::atomic<bool> bypassed { false };
        // A suspended node renders as silence and is not called. Set under processorLock, so a
        // block of the node in flight has ended when a suspension is in place.
        std::atomic<bool> suspended { false };
        juce::Array<Connection> inputs;
        juce::Array<Connection> outputs;
        juce::CriticalSection processorLock;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Node)
    };

    class AudioGraphIOProcessor;

    AudioProcessorGraph();
    ~AudioProcessorGraph() override;

    Node::Ptr addNode (std::unique_ptr<juce::AudioProcessor> newProcessor, NodeID nodeId);
    void clear();

    const juce::ReferenceCountedArray<Node>& getNodes() const noexcept { return nodes; }
    int getNumNodes() const noexcept { return nodes.size(); }
    Node* getNode (int index) const noexcept { return nodes[index].get(); }
    Node* getNodeForId (NodeID nodeId) const;

    std::vector<Connection> getConnections() const;

    bool isGraphPrepared() const noexcept { return isPrepared.load(); }

    // Test and recovery hook: how long a non-realtime block waits for a rebuild elsewhere.
    void setNonRealtimePrepareWaitMs (int milliseconds) noexcept { mNonRealtimeWaitMs = milliseconds; }

    // Logs the offline blocks that gave up waiting since the last call. Never on the audio thread.
    void logSilencedOfflineBlocks();

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int estimatedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    void setNonRealtime (bool isProcessingNonRealtime) noexcept override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Rebuilds the render sequence unless rebuilding is suspended. Target of the asynchronous
    // update; also called directly for a synchronous rebuild.
    void handleAsyncUpdate() override;

protected:
    // Called after every rebuild; the graph manager notifies its listeners from here.
    virtual void renderingSequenceRebuilt() {}

    // Rebuilds at once on the message thread, asynchronously elsewhere, when the graph is
    // prepared and rebuilding is not suspended.
    void _topologyChanged();

    // Records a connection in the graph's list and in both nodes' lists. Refuses (false)
    // connections whose nodes are not in the graph. Does not rebuild.
    bool _recordConnection (const Connection& connection);
    // Removes every record of the connection. Does not rebuild.
    bool _eraseConnection (const Connection& connection);

    juce::Array<Connection> connections;
    juce::ReferenceCountedArray<Node> nodes;
    // Written on the message thread, read by offline blocks on the audio thread.
    std::atomic<int> rebuildSuspendCount { 0 };
    std::atomic<bool> nodeLatencyChanged { false };
    std::atomic<bool> sequenceRebuilt { false };

private:
    struct PreparedConfig
    {
        juce::AudioProcessor::ProcessingPrecision precision = juce::AudioProcessor::singlePrecision;
        double sampleRate = 0.0;
        int blockSize = 0;
        bool valid = false;
    };

    void buildRenderingSequence();
    void _releaseNodeIfPrepared (Node& node);
    void _silence (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages);

    std::unique_ptr<RenderSequenceFloat> renderSequence;
    PreparedConfig preparedConfig;
    std::atomic<bool> isPrepared { false };
    // Signalled when a rebuild has made the graph prepared; an offline block waits on it.
    juce::WaitableEvent mSequenceReady { true };
    // Offline blocks rendered silent because no sequence arrived in time; logged off the audio thread.
    std::atomic<int> mSilencedOfflineBlocks { 0 };
    int mNonRealtimeWaitMs = AudioProcessorGraphDefines::NON_REALTIME_PREPARE_WAIT_MS;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorGraph)
};

// The processor inside the graph's end nodes: moves the caller's audio and MIDI into the
// graph and the graph's result back out, through the sequence that is performing.
class AudioProcessorGraph::AudioGraphIOProcessor : public juce::AudioPluginInstance
{
public:
    enum IODeviceType
    {
        audioInputNode = 0,
        audioOutputNode = 1,
        midiInputNode = 2,
        midiOutputNode = 3
    };
    using IOType = IODeviceType;

    explicit AudioGraphIOProcessor (IODeviceType type);
    ~AudioGraphIOProcessor() override;

    IODeviceType getType() const noexcept { return mType; }
    AudioProcessorGraph* getParentGraph() const noexcept { return mGraph; }
    void setParentGraph (AudioProcessorGraph* graph);

    const juce::String getName() const override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void prepareToPlay (double sampleRate, int estimatedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioPluginInstance::processBlock;
    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    const IODeviceType mType;
    AudioProcessorGraph* mGraph = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioGraphIOProcessor)
};

} // namespace Corvexa
