#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Corvexa
{
// Stand-in: a graph of numbered nodes. It keeps nodes and connections; rendering passes the
// first two channels (the main input) through unchanged.
class AudioProcessorGraph : public juce::AudioProcessor,
                            public juce::AsyncUpdater
{
public:
    struct NodeID
    {
        juce::uint32 uid = 0;
    };

    class Node : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Node>;
        Node (NodeID id, std::unique_ptr<juce::AudioProcessor> p) : nodeID (id), processor (std::move (p)) {}
        juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }
        const NodeID nodeID;

    private:
        std::unique_ptr<juce::AudioProcessor> processor;
    };

    class AudioGraphIOProcessor : public juce::AudioPluginInstance
    {
    public:
        enum IODeviceType
        {
            audioInputNode = 0,
            audioOutputNode,
            midiInputNode,
            midiOutputNode
        };

        explicit AudioGraphIOProcessor (IODeviceType type) : mType (type) {}
        IODeviceType getType() const noexcept { return mType; }

        const juce::String getName() const override;
        void fillInPluginDescription (juce::PluginDescription&) const override {}
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        using juce::AudioProcessor::processBlock;
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return mType == midiOutputNode; }
        bool producesMidi() const override { return mType == midiInputNode; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 0; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

    private:
        IODeviceType mType;
    };

    struct Connection
    {
        int sourceNode, sourceChannel, destinationNode, destinationChannel;
    };

    AudioProcessorGraph();
    ~AudioProcessorGraph() override;

    void clear();
    Node::Ptr addNode (std::unique_ptr<juce::AudioProcessor> processor, NodeID id);
    bool addConnection (const Connection& connection);
    const juce::ReferenceCountedArray<Node>& getNodes() const noexcept { return mNodes; }
    const std::vector<Connection>& getConnections() const noexcept { return mConnections; }
    bool isPrepared() const noexcept { return mPrepared; }

    using juce::AudioProcessor::processBlock;
    const juce::String getName() const override { return "Graph"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void reset() override;
    void setNonRealtime (bool isNonRealtime) noexcept override;
    void setPlayHead (juce::AudioPlayHead* playHead) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
    void handleAsyncUpdate() override {}

protected:
    virtual void renderingSequenceBuilt() {}

private:
    juce::ReferenceCountedArray<Node> mNodes;
    std::vector<Connection> mConnections;
    bool mPrepared = false;
};
} // namespace Corvexa
