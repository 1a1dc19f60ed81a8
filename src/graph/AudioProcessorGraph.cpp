#include "AudioProcessorGraph.h"

namespace Corvexa
{
const juce::String AudioProcessorGraph::AudioGraphIOProcessor::getName() const
{
    switch (mType)
    {
        case audioInputNode: return "Audio Input";
        case audioOutputNode: return "Audio Output";
        case midiInputNode: return "MIDI Input";
        case midiOutputNode: return "MIDI Output";
    }
    return {};
}

AudioProcessorGraph::AudioProcessorGraph() : juce::AudioProcessor (BusesProperties()) {}
AudioProcessorGraph::~AudioProcessorGraph() { cancelPendingUpdate(); }

void AudioProcessorGraph::clear()
{
    mNodes.clear();
    mConnections.clear();
}

AudioProcessorGraph::Node::Ptr AudioProcessorGraph::addNode (std::unique_ptr<juce::AudioProcessor> processor, NodeID id)
{
    if (processor == nullptr || processor.get() == this)
        return {};
    for (auto* node : mNodes)
        if (node->nodeID.uid == id.uid || node->getProcessor() == processor.get())
            return {};

    Node::Ptr node (new Node (id, std::move (processor)));
    node->getProcessor()->setPlayHead (getPlayHead());
    mNodes.add (node);
    return node;
}

bool AudioProcessorGraph::addConnection (const Connection& connection)
{
    mConnections.push_back (connection);
    return true;
}

void AudioProcessorGraph::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    for (auto* node : mNodes)
        node->getProcessor()->prepareToPlay (sampleRate, maximumBlockSize);
    mPrepared = true;
    renderingSequenceBuilt();
}

void AudioProcessorGraph::releaseResources()
{
    for (auto* node : mNodes)
        node->getProcessor()->releaseResources();
    mPrepared = false;
}

void AudioProcessorGraph::reset()
{
    for (auto* node : mNodes)
        node->getProcessor()->reset();
}

void AudioProcessorGraph::setNonRealtime (bool isNonRealtime) noexcept
{
    juce::AudioProcessor::setNonRealtime (isNonRealtime);
    for (auto* node : mNodes)
        node->getProcessor()->setNonRealtime (isNonRealtime);
}

void AudioProcessorGraph::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    juce::AudioProcessor::setPlayHead (newPlayHead);
    for (auto* node : mNodes)
        node->getProcessor()->setPlayHead (newPlayHead);
}

void AudioProcessorGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    midi.clear();
    if (! mPrepared)
    {
        buffer.clear();
        return;
    }
    // Main input stays in channels 0-1; nothing else reaches the output.
    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}
} // namespace Corvexa
