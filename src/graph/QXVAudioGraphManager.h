#pragma once

#include "AudioProcessorGraph.h"
#include "QXVAudioGraphManagerInterface.h"
#include "frame/QXVProcessorAccess.h"
#include "frame/QXVSafeListenerList.h"
#include <atomic>

// Stand-in graph manager: the processing graph plus node lookup and the connection record.
class QXVAudioGraphManager : public Corvexa::AudioProcessorGraph,
                             public QXVAudioGraphManagerInterface,
                             public QXVProcessorAccess
{
public:
    explicit QXVAudioGraphManager (QXVProcessorInterface* processorInterface);
    ~QXVAudioGraphManager() override;

    QXVProcessorNodeBase* getNodeProcessor (int nodeId) override;
    juce::Array<QXVProcessorNodeBase*> getNodeProcessors() override;
    void setRebuildGraphOnChange (bool shouldRebuild) override;
    void createAndAddConnection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel, bool stereo) override;
    juce::ValueTree getConnectionsValueTree (juce::String name) override;
    void rebuildGraph() override;
    void addGraphListener (GraphListener* listener) override;
    void removeGraphListener (GraphListener* listener) override;

    bool didAnyNodeLatencyChanged() const noexcept { return mNodeLatencyChanged.load(); }
    void notifyLatencyChangeInGraphNode() noexcept { mNodeLatencyChanged = true; }

    // The graph's own flags: set by every rebuild and by node latency changes, read and
    // cleared by the block callback.
    std::atomic<bool>& mRenderingSequenceRebuilt = sequenceRebuilt;
    std::atomic<bool>& mNodeLatencyChanged = nodeLatencyChanged;
    int mPlayingState = 0;

protected:
    void renderingSequenceRebuilt() override;

private:
    QXVSafeListenerList<GraphListener> mGraphListeners;
};
