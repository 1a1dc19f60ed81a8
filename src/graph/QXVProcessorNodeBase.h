#pragma once

#include "QXVNodeHandler_Parameters.h"
#include "frame/QXVProcessorAccess.h"
#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

// Stand-in: base of every graph node of the program.
class QXVProcessorNodeBase : public juce::AudioProcessor,
                             public QXVProcessorAccess
{
public:
    QXVProcessorNodeBase (int nodeId, QXVProcessorInterface* processorInterface, const BusesProperties& buses);

    int getNodeId() const noexcept { return mNodeId; }
    QXVNodeHandler_Parameters& getParameterHandler() noexcept { return mParameterHandler; }
    juce::ValueTree& getState() noexcept { return mState; }

    // 1 arms the playback-start sync of the node's next block, 0 its playback-ended reset.
    void playbackChanged (int state) noexcept;
    int getPendingPlaybackState() const noexcept { return mPendingPlaybackState; }
    float getCurrentBPM();

    std::atomic<bool> mPrepared { false };
    bool mTempoResyncRequested = false;

protected:
    int mPendingPlaybackState = -1;

private:
    int mNodeId;
    QXVNodeHandler_Parameters mParameterHandler;
    juce::ValueTree mState;
};
