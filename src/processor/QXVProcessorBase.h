#pragma once

#include "QXVProcessorManagers.h"
#include "engine/dsp/QXVLatencyDelay.h"
#include "presets/QXVPresetLoadCheck.h"
#include <atomic>

class QXVProcessorTestAudio;
class QXVProcessorProfiling;
class QXVFunctionalFadeOut;
class QXVProcessorOversampling;
class QXVProcessorChannelHandler;
class QXVPluginStateChunk;

// The audio frame around the graph: output fade, processor-level oversampling, channel
// gathering, the bypass path and the processor services of the interface.
class QXVProcessorBase : public QXVProcessorManagers,
                         public QXVPresetLoadCheck,
                         private juce::Timer
{
public:
    QXVProcessorBase();
    ~QXVProcessorBase() override;

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void setNonRealtime (bool isNonRealtime) noexcept override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void fadeIn() override;
    void waitForFadeout() override;
    float getLastBPM() override;
    bool didTimelineJustSkip() override;
    void setCPUProfilingActive (bool active) override;
    float getCurrentCPUUsage() override;
    void performGlobalSessionStartActions() override;
    void setIsLimiterOn (bool isOn) override;
    void setShouldOutputMidiFromGraph (bool shouldOutput) override;

    QXVProcessorTestAudio* getTestAudio() noexcept { return mTestAudio.get(); }
    QXVPluginStateChunk* getStateChunk() noexcept { return mStateChunk.get(); }

    // The state chunk's checks of a load; nothing is refused while there is no chunk.
    QXVGuardedXmlReader::Refusal checkPresetLoad (const juce::XmlElement& document, const juce::String& file, const juce::String& name,
                                                  const juce::String& uid, const juce::String& pack) override;
    QXVGuardedXmlReader::Refusal checkSubPresetLoad (int nodeID, const juce::XmlElement& nodeProperties) override;

    // Message thread: applies changed processing settings and a changed graph latency while
    // processing is suspended, then reports the new latency. The audio thread never does this
    // work; a timer and fadeIn() call it.
    void applyPendingChanges();
    bool hasPendingChanges() noexcept;

    // Graph block size for the oversampled rate and block size: the "InternalBlockSize" table
    // (8 to 256 samples) scaled for rates above 44.1 kHz and capped by the block.
    static int computeInternalBlockSize (int tableIndex, double oversampledRate, int oversampledBlockSize) noexcept;

private:
    juce::WaitableEvent mFadeOutFinishedEvent;
    std::unique_ptr<QXVProcessorTestAudio> mTestAudio;
    std::unique_ptr<QXVProcessorProfiling> mProfiling;
    std::unique_ptr<QXVFunctionalFadeOut> mFadeOut;
    std::unique_ptr<QXVProcessorOversampling> mOversampling;
    std::unique_ptr<QXVProcessorChannelHandler> mChannelHandler;
    std::unique_ptr<QXVPluginStateChunk> mStateChunk;
    std::atomic<bool> mSessionRequestsPending { true };
    std::atomic<bool> mIsLimiterOn { false };
    std::atomic<bool> mShouldOutputMidiFromGraph { false };
    std::atomic<bool> mHasProcessedAudio { false };
    std::atomic<float> mLastBPM { 120.0f };
    juce::int64 mExpectedTimelinePosition = 0;
    std::atomic<bool> mTimelineJustSkipped { false };
    QXVLatencyDelay mBypassDelay;
    bool mBypassDelayNeedsReset = false;
    // Set by the bypass path: the next processed block starts from clean filter histories.
    bool mResetAfterBypass = false;
    // The latency last reported, for the audio thread (the base's own field is not atomic).
    std::atomic<int> mReportedLatency { 0 };
    // Set once the host has prepared; until then a settings change waits for that preparation.
    std::atomic<bool> mIsPrepared { false };
    // Serialises the host's preparation with a re-preparation on the message thread. The audio
    // thread never takes it.
    juce::CriticalSection mPrepareLock;

    void _buildGraph();
    int _getInternalBlockSize() noexcept;
    void _reportLatency();
    void _sizeBypassDelay();
    template <typename Callback>
    void _forEachPreparedNode (Callback&& callback);
    void _followHostTimeline (juce::AudioPlayHead* playHead, int numSamples);
    void _processChunk (juce::AudioBuffer<float>& hostBuffer, juce::MidiBuffer& midi);
    void timerCallback() override;
};
