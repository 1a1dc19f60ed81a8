#pragma once

#include <juce_data_structures/juce_data_structures.h>

class QXVProcessorNodeBase;

// Node lookup, connections, rebuild control and graph listeners.
class QXVAudioGraphManagerInterface
{
public:
    class GraphListener
    {
    public:
        virtual ~GraphListener() = default;
        virtual void renderingSequenceRebuilt() = 0;
    };

    virtual ~QXVAudioGraphManagerInterface() = default;

    virtual QXVProcessorNodeBase* getNodeProcessor (int nodeId) = 0;
    virtual juce::Array<QXVProcessorNodeBase*> getNodeProcessors() = 0;
    virtual void setRebuildGraphOnChange (bool shouldRebuild) = 0;
    virtual void createAndAddConnection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel, bool stereo) = 0;
    virtual juce::ValueTree getConnectionsValueTree (juce::String name) = 0;
    virtual void rebuildGraph() = 0;
    virtual void addGraphListener (GraphListener* listener) = 0;
    virtual void removeGraphListener (GraphListener* listener) = 0;
};
