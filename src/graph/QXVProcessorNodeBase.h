#pragma once

#include "QXVCircularBuffer.h"
#include "QXVNodeBaseDefines.h"
#include "QXVProcessorNodeDeepBase.h"
#include "frame/QXVProcessorAccess.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QXVNodeHandler_Parameters;
class QXVNodeHandler_VoicedMods;

// Base of every graph node of the program other than the graph's I/O nodes. It keeps what the rest
// of the program reaches a node through: the channel records of its connections, its parameter
// handler, its state tree, meter levels and display rings, and the flags that the message thread and
// the block callback raise for the node's next block.
//
// Threads: the state tree, the channel records and copyValueTree belong to the message thread.
// The flags are atomics: they are raised on the message thread (bypass, reset) or by the block
// callback, and consumed by the derived node at the start of its block. What the audio thread needs
// from trees (tempo scalar, playback reset settings) is mirrored into atomics by tree listeners.
class QXVProcessorNodeBase : public QXVProcessorNodeDeepBase,
                             public QXVProcessorAccess
{
public:
    QXVProcessorNodeBase (QXVProcessorInterface* processorInterface, const BusesProperties& buses, int nodeID,
                          const juce::Identifier& nodeName, int numParameterSlots);
    ~QXVProcessorNodeBase() override;

    // Resets every bound parameter's ramp to one host block counted in node samples and sizes the
    // display rings to one second. Derived nodes call it from their own prepareToPlay.
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    // The buffer passes as it came. Resources of a bypassed node are released on the message thread
    // (bypass switch, rebuild), never here: freeing memory has no place on the audio thread.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlockBypassed;
    void reset() override;

    virtual void prepareStateInformation() = 0;
    virtual void stateInformationAboutToChange() {}
    virtual void stateInformationUpdated (bool isRestoringState) = 0;
    virtual void playbackChanged (QXVPlaybackState state);
    virtual void playbackStartSync() = 0;
    virtual void playbackEnded() = 0;
    virtual void flushAndResync (bool timelineJustSkipped) = 0;
    virtual void initMappedParameters() = 0;
    virtual void processMappedParameters (const juce::AudioBuffer<float>& buffer) = 0;
    virtual void initVoicedParameters (int voiceIndex) = 0;
    virtual void processVoicedParameters (int voiceIndex) = 0;
    virtual void initUserDefinedProperties() = 0;
    virtual juce::String getCustomizableDisplayName();
    virtual void assertUserPropertiesNotUsingDefault() = 0;

    // Graph manager, message thread: one connection of this node was added or removed.
    void connectionChanged (QXVInputOutput side, QXVAddOrRemove action, int channel, QXVNodeAndChannel otherEnd);

    // Audio thread: host tempo times the session's tempo scalar. The host is asked at most once per
    // block; a block without a host position keeps the previous block's tempo.
    float getCurrentBPM();

    // Message thread: replaces the node state by a preset's. Unless locks are ignored (a host
    // restore), the properties the session locks for this node keep their values.
    void copyValueTree (juce::ValueTree source, bool ignoreLocks);

    // Audio-thread view of the machine-wide playback reset settings.
    bool isNodeStartResetOn() const noexcept { return mNodeStartReset.load (std::memory_order_relaxed); }
    bool isNodeStopResetOn() const noexcept { return mNodeStopReset.load (std::memory_order_relaxed); }

    // Audio thread, under the node's callback lock: the start of every block of a derived node. Moves
    // the per-block tempo and position caches on, then consumes the pending flags in their order:
    // start sync (also after a tempo resync request), flush after a reset or un-bypass, the
    // parameter pull, and the playback-ended hook.
    void runBlockStart (const juce::AudioBuffer<float>& buffer);

    QXVNodeHandler_Parameters& getParameterHandler() noexcept { return *mParameterHandler; }
    juce::ValueTree& getNodeState() noexcept { return mNodeState; }
    int getNodeID() const noexcept { return mNodeID; }
    const QXVChannelDetails& getChannelDetails (QXVInputOutput side, int channel) const;
    int getNumChannelDetails (QXVInputOutput side) const noexcept;

    static inline const juce::String INPUT_AMP_LEFT { "INPUT_AMP_LEFT" };
    static inline const juce::String INPUT_AMP_RIGHT { "INPUT_AMP_RIGHT" };
    static inline const juce::String OUTPUT_AMP_LEFT { "OUTPUT_AMP_LEFT" };
    static inline const juce::String OUTPUT_AMP_RIGHT { "OUTPUT_AMP_RIGHT" };

    std::vector<QXVChannelDetails> mInputChannelDetails;
    std::vector<QXVChannelDetails> mOutputChannelDetails;
    std::unique_ptr<QXVNodeHandler_Parameters> mParameterHandler;
    std::unique_ptr<QXVNodeHandler_VoicedMods> mVoicedModsHandler;
    // Written by the audio thread, read by meters; the keys are fixed at construction so the map
    // itself never changes shape while audio runs.
    std::map<juce::String, std::atomic<float>> mMeterValues;
    std::vector<std::unique_ptr<QXVCircularBuffer>> mCircularBuffers;
    std::atomic<bool> mIsNodePrepared { false };
    const int mNodeID;
    juce::ValueTree mNodeState;
    juce::uint32 mProcessorGroupIndex = 0;
    std::atomic<bool> mPlaybackStartPending { true };
    std::atomic<bool> mPlaybackStopPending { false };
    std::atomic<bool> mResetPending { false };
    std::atomic<bool> mIsBypassed { false };
    std::atomic<bool> mUnbypassPending { false };
    std::atomic<bool> mTempoResyncPending { false };
    bool mTempoResyncThisBlock = false;
    std::optional<float> mPreviousBlockBPM, mCurrentBlockBPM;
    std::optional<juce::int64> mPreviousBlockPosition, mCurrentBlockPosition;

private:
    // Keeps the playback reset settings of the machine-wide tree in atomics, updated on the thread
    // that writes the tree.
    class GlobalSettingsMirror : private juce::ValueTree::Listener
    {
    public:
        explicit GlobalSettingsMirror (QXVProcessorNodeBase& owner);
        ~GlobalSettingsMirror() override;

    private:
        void _update();
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
        void valueTreeRedirected (juce::ValueTree& tree) override;

        QXVProcessorNodeBase& mOwner;
        juce::ValueTree* mGlobalTree = nullptr;
    };

    std::atomic<bool> mNodeStartReset { QXVNodeBaseDefines::NODE_START_RESET_DEFAULT };
    std::atomic<bool> mNodeStopReset { QXVNodeBaseDefines::NODE_STOP_RESET_DEFAULT };
    std::unique_ptr<GlobalSettingsMirror> mGlobalSettingsMirror;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVProcessorNodeBase)
};
