#pragma once

#include "QXVFrequencyAnalyzer.h"
#include "QXVLivePropertyCache.h"
#include "QXVProcessorNodePlaybackResetHelper.h"
#include "dsp/QXVDryWet.h"
#include "dsp/QXVGain.h"
#include "dsp/QXVLatencyDelay.h"
#include "dsp/QXVOrbitone.h"
#include "dsp/QXVOversampler.h"
#include "dsp/QXVSeqlockSnapshot.h"
#include "dsp/QXVSoftClipLimiter.h"
#include "graph/QXVProcessorNodeBase.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

namespace QXVOrbitoneNodeDefines
{
constexpr int NUM_PARAMETER_SLOTS = 19;
constexpr float MINIMUM_CORE_RATE = 88200.0f;
constexpr int NODE_ID = 3;

// Parameter slots (the parameter indices).
enum Slot : int
{
    InputGain = 0,
    OutputGain = 1,
    DryWet = 2,
    ModDepth = 3,
    ModRate = 4,
    ModShape = 5,
    ModRandomize = 6,
    ModPhaseOffset = 7,
    Frequency = 8,
    FrequencySpread = 9,
    StereoPhaseOffset = 10,
    FMAmount = 11,
    FMRatio = 12,
    FMFilter = 13,
    Depth = 14,
    Feedback = 15,
    DelayTime = 16,
    FeedbackFilterFrequency = 17,
    FeedbackFilterBandWidth = 18
};
} // namespace QXVOrbitoneNodeDefines

// The effect's graph node (node 3): owns every DSP block of the effect and runs them once per host
// block: mid/side, input gain and the dry copy, oversampling around the shifter core, the dry
// signal's latency alignment, dry/wet, output gain, limiter, fades, meters and the LFO display.
// Inputs 0-1 carry the main signal, 2-3 the side-chain; outputs 0-1 the effect's stereo output.
//
// Threads: construction, preparation and the state hooks run on the message thread; processBlock
// and the hooks it calls run on the audio thread under the node's callback lock and neither
// allocate, log, post nor touch a tree (switches come from the live property cache).
class QXVOrbitoneNode : public QXVProcessorNodeBase,
                        private juce::Timer
{
public:
    static constexpr int NUM_PARAMETER_SLOTS = QXVOrbitoneNodeDefines::NUM_PARAMETER_SLOTS;

    // The node's block settings, taken once at the start of every block.
    struct BlockSettings
    {
        float dryWet = 0.0f;
        float inputGainDb = 0.0f;
        float outputGainDb = 0.0f;
        bool midSide = false;
        bool inputSend = false;
        int limiterMode = 0;
    };

    // The integer is not used: the effect node is always node 3.
    QXVOrbitoneNode (int nodeId, QXVProcessorInterface* processorInterface);
    ~QXVOrbitoneNode() override;

    using juce::AudioProcessor::processBlock;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void prepareStateInformation() override {}
    void stateInformationUpdated (bool isRestoringState) override;
    void playbackStartSync() override;
    void playbackEnded() override;
    void flushAndResync (bool timelineJumped) override;
    void initMappedParameters() override;
    void processMappedParameters (const juce::AudioBuffer<float>& buffer) override;
    void initVoicedParameters (int voiceIndex) override;
    void processVoicedParameters (int voiceIndex) override;
    void initUserDefinedProperties() override;
    void assertUserPropertiesNotUsingDefault() override {}

    // Turns the block's parameter values and switches into the core's targets, once per block.
    // numSamples is the number of samples the core runs in this block; immediate makes every target
    // take effect at once.
    void _setOrbitoneParams (int numSamples, bool immediate);

    // The host position in samples for this block (asked of the host at most once per block).
    juce::int64 _getHostPosition();
    // Oversampling factor of the core: 2^k, or 1.
    int _getOversamplingFactor() const noexcept { return mOversampler.isOversampling() ? mOversampler.getFactor() : 1; }

    // Clears the core, the dry-path delay and the oversampling filters.
    void _resetDSP() noexcept;

    // The spectrum analyser's feed: the wet signal of each block and its level gain. Lock-free; it
    // returns at once while no display shows the spectrum.
    void _feedAnalyser (const float* left, const float* right, int numSamples) noexcept;

    QXVDryWet mDryWet;
    QXVGain mInputGain;
    QXVGain mOutputGain;
    QXVSoftClipLimiter mLimiter;
    BlockSettings mBlockSettings;
    QXVOrbitone mCore;
    QXVOversampler mOversampler;
    QXVLatencyDelay mDryDelay;
    std::unique_ptr<QXVProcessorNodePlaybackResetHelper> mPlaybackResetHelper;
    float mFrequencyRangeHz = 5000.0f;
    bool mMappingChanged = false;
    // Audio thread: whether the last block took the side-chain lanes through the oversampler.
    bool mSidechainLanesInUse = false;
    // Audio thread: the core and the oversampling filters at rest (states cleared, skipped over
    // digital silence), and how many host samples in a row had silent input and a wet output under
    // the rest level.
    bool mCoreAtRest = false;
    int mQuietSamples = 0;
    int mFrequencyMappingIndex = 0;
    int mDelayTimeMappingIndex = 0;
    std::array<float, NUM_PARAMETER_SLOTS> mParameterValues {};
    QXVOrbitoneNodeInfo::LivePropertyCache mLivePropertyCache;

    // Level the analyser applies to what it is fed (0 at Feedback 0, 1 at Feedback 1.5).
    float mAnalyserLevelGain = 0.0f;
    // The spectrum behind the feedback-filter display; the display registers itself as a viewer.
    std::unique_ptr<QXVFrequencyAnalyzer> mAnalyser;
    // Raised on the audio thread when a block found the node unprepared in real time; the message
    // thread then prepares it.
    std::atomic<bool> mPreparationRequested { false };

    // What the shift display draws: the two channels' shifts, the feedback behind their echoes and
    // the grid's mapping, range, curve and timing, as the last block applied them.
    struct ShiftDisplayRecord
    {
        float leftShift = 0.0f;
        float rightShift = 0.0f;
        int mapping = 0;
        float displayRange = 10000.0f;
        float curveExponent = 2.0f;
        bool crossFeedback = false;
        // Feedback as a normalised value (0..1 over its range), which sets the echoes' fading.
        float feedback = 0.0f;
        // The tempo the node places synced shifts at (host tempo times the session's scalar).
        float bpm = 120.0f;
        float sampleRate = 44100.0f;

        bool operator== (const ShiftDisplayRecord& other) const noexcept;
        bool operator!= (const ShiftDisplayRecord& other) const noexcept { return ! operator== (other); }
    };

    // Any thread: copies the last published record whole. False (and the destination, the
    // reader's last good copy, untouched) only while the audio thread keeps rewriting it; the next
    // dirty flag brings the new record.
    bool readShiftDisplayRecord (ShiftDisplayRecord& destination) const noexcept { return mPublishedShiftDisplay.read (destination); }
    // Reads and clears the flag the audio thread raises after publishing a changed record.
    bool consumeShiftDisplayDirty() noexcept { return mShiftDisplayDirty.exchange (false, std::memory_order_acq_rel); }
    bool isPrepared() const noexcept { return mIsNodePrepared.load (std::memory_order_acquire); }
    bool isMidSideActive() const noexcept { return mLivePropertyCache.mMidSideActive.get().load(); }

private:
    void timerCallback() override;
    // Audio thread: publishes a changed display record (no lock or allocation).
    void _publishShiftDisplayRecord (const ShiftDisplayRecord& record) noexcept;
    void _processSubBlock (juce::AudioBuffer<float>& buffer);
    float _bpm();

    int mPreparedBlockSize = 0;
    std::atomic<float>* mMeterInputLeft = nullptr;
    std::atomic<float>* mMeterInputRight = nullptr;
    std::atomic<float>* mMeterOutputLeft = nullptr;
    std::atomic<float>* mMeterOutputRight = nullptr;

    // The shift display's record as the audio thread last published it.
    QXVSeqlockSnapshot<ShiftDisplayRecord> mPublishedShiftDisplay;
    ShiftDisplayRecord mLastPublishedShiftDisplay;
    bool mShiftDisplayPublished = false;
    std::atomic<bool> mShiftDisplayDirty { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVOrbitoneNode)
};
