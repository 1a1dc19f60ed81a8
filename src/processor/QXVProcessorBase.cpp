#include "QXVProcessorBase.h"
#include "online/QXVPingTestRequest.h"
#include "online/QXVRequestManagerInterface.h"

#include "QXVPluginStateChunk.h"
#include "QXVProcessorChannelHandler.h"
#include "QXVProcessorOversampling.h"
#include "QXVProcessorProfiling.h"
#include "QXVProcessorTestAudio.h"
#include "engine/dsp/QXVFunctionalFadeOut.h"
#include "engine/QXVOrbitoneNode.h"
#include "frame/QXVProcessorSettings.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVThreadPoolManagerInterface.h"
#include "graph/QXVAudioGraphManager.h"
#include "graph/QXVNodeHandler_Parameters.h"
#include "graph/QXVProcessorNodeBase.h"
#include "online/QXVAnalyticsManagerInterface.h"
#include "online/QXVCheckForUpdateJob.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManagerInterface.h"
#include "platform/QXVVectorOps.h"

namespace
{
constexpr int kEffectNodeId = 3;
constexpr int kNumNodeParameterSlots = 19;
constexpr int kFadeOutWaitMs = 200;
constexpr int kInternalBlockSizes[] = { 8, 16, 32, 64, 128, 256 };
// One message-thread timer per instance: parameter notifications at 50 Hz, and the check for
// settings and latency changes to apply.
constexpr int kMessageThreadTickMs = 20;

// Whether any channel of the block holds a sample other than zero: usually known at once.
bool holdsSound (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        if (! QXVVectorOps::isSilent (buffer.getReadPointer (channel), numSamples))
            return true;
    return false;
}
} // namespace

QXVProcessorBase::QXVProcessorBase()
    : mFadeOutFinishedEvent (false),
      mTestAudio (std::make_unique<QXVProcessorTestAudio> (this)),
      mProfiling (std::make_unique<QXVProcessorProfiling>()),
      mFadeOut (std::make_unique<QXVFunctionalFadeOut>()),
      mOversampling (std::make_unique<QXVProcessorOversampling> (this, 2, 2, 1)),
      mChannelHandler (std::make_unique<QXVProcessorChannelHandler> (this, "Input", "Sidechain", "Output")),
      mStateChunk (std::make_unique<QXVPluginStateChunk> (*this))
{
    _buildGraph();
    mStateChunk->startMirroring();
    // The start-up requests wait for the first tick: pool threads must not reach this object
    // through its interface while it is still being constructed.
    startTimer (kMessageThreadTickMs);
}

QXVProcessorBase::~QXVProcessorBase()
{
    holdMessageThreadForTeardown();
    stopTimer();
    stopBackgroundWork();
    if (auto* graph = getAudioGraphManager())
        graph->releaseResources();
}

QXVGuardedXmlReader::Refusal QXVProcessorBase::checkPresetLoad (const juce::XmlElement& document, const juce::String& file,
                                                                const juce::String& name, const juce::String& uid, const juce::String& pack)
{
    return mStateChunk != nullptr ? mStateChunk->checkPresetLoad (document, file, name, uid, pack) : QXVGuardedXmlReader::Refusal::None;
}

QXVGuardedXmlReader::Refusal QXVProcessorBase::checkSubPresetLoad (int nodeID, const juce::XmlElement& nodeProperties)
{
    return mStateChunk != nullptr ? mStateChunk->checkSubPresetLoad (nodeID, nodeProperties) : QXVGuardedXmlReader::Refusal::None;
}

void QXVProcessorBase::_buildGraph()
{
    using Graph = Corvexa::AudioProcessorGraph;
    auto* graph = getAudioGraphManager();

    graph->setPlayConfigDetails (getTotalNumInputChannels(), getTotalNumOutputChannels(), 44100.0, 512);
    graph->clear();
    graph->addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioInputNode), { 1 });
    graph->addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::midiInputNode), { 2 });
    graph->addNode (std::make_unique<QXVOrbitoneNode> (kEffectNodeId, this), { 3 });
    graph->addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioOutputNode), { 4 });
    graph->addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::midiOutputNode), { 5 });

    for (int slot = 0; slot < kNumNodeParameterSlots; ++slot)
        if (auto* node = graph->getNodeProcessor (kEffectNodeId))
            node->getParameterHandler().setParameterPointer (slot, getParameterManagerInterface()->getParameterForID (slot));

    graph->setRebuildGraphOnChange (false);
    graph->createAndAddConnection (1, 0, 3, 0, true);
    graph->createAndAddConnection (1, 2, 3, 2, true);
    graph->createAndAddConnection (3, 0, 4, 0, true);
    graph->setRebuildGraphOnChange (true);
}

//==============================================================================
int QXVProcessorBase::computeInternalBlockSize (int tableIndex, double oversampledRate, int oversampledBlockSize) noexcept
{
    const int tableSize = juce::isPositiveAndBelow (tableIndex, (int) std::size (kInternalBlockSizes)) ? kInternalBlockSizes[tableIndex] : 256;
    const int scaled = (int) ((double) tableSize * juce::jmax (44100.0, oversampledRate) / 44100.0);
    // A host that prepares with a block size of 0 still gets a graph that can render.
    return juce::jmax (1, juce::jmin (scaled, oversampledBlockSize));
}

int QXVProcessorBase::_getInternalBlockSize() noexcept
{
    return computeInternalBlockSize (getProcessorSettings()->getInternalBlockSizeIndex(), mOversampling->mOversampledSampleRate,
                                     mOversampling->mOversampledBlockSize);
}

void QXVProcessorBase::_reportLatency()
{
    const double latency = (double) getAudioGraphManager()->getLatencySamples() / (double) mOversampling->mFactor
                           + mOversampling->getTotalLatency();
    const int rounded = (int) std::round (latency);
    mReportedLatency = rounded;
    setLatencySamples (rounded);
}

void QXVProcessorBase::_sizeBypassDelay()
{
    const int delay = juce::jmax (0, getLatencySamples());
    if (mBypassDelay.mBuffer.getNumChannels() != 2 || mBypassDelay.mBuffer.getNumSamples() != delay + 1)
        mBypassDelay.mBuffer.setSize (2, delay + 1, false, false, false);
    mBypassDelay.mDelay = delay;
    mBypassDelay.mLength = delay + 1;
    mBypassDelay.reset();
}

void QXVProcessorBase::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const juce::ScopedLock prepareLock (mPrepareLock);
    auto* graph = getAudioGraphManager();
    auto* settings = getProcessorSettings();

    // This preparation reads the current settings: what was pending is applied by it. A change
    // made after this point raises its flag again.
    settings->mPrepareToPlayPending = false;
    settings->mInternalBlockSizeChanged = false;
    graph->mNodeLatencyChanged = false;

    mOversampling->prepare (sampleRate, samplesPerBlock, getProcessorSettings()->getOversamplingOrder());
    mFadeOut->prepareToPlay ((float) sampleRate, (float) samplesPerBlock);
    graph->setNonRealtime (isNonRealtime());
    graph->setPlayConfigDetails (4, 2, mOversampling->mOversampledSampleRate, _getInternalBlockSize());
    graph->prepareToPlay (mOversampling->mOversampledSampleRate, _getInternalBlockSize());
    _reportLatency();
    mProfiling->mLoadMeasurer.reset (sampleRate, samplesPerBlock);
    if (wrapperType == wrapperType_Standalone)
        mTestAudio->prepare (sampleRate);
    mChannelHandler->prepare (samplesPerBlock);
    _sizeBypassDelay();
    // The latency just reported is the one the new render sequence has.
    graph->mRenderingSequenceRebuilt = false;
    mResetAfterBypass = false;
    mIsPrepared = true;
}

//==============================================================================
bool QXVProcessorBase::hasPendingChanges() noexcept
{
    auto* settings = getProcessorSettings();
    auto* graph = getAudioGraphManager();
    return mIsPrepared
           && (settings->mPrepareToPlayPending.load() || settings->mInternalBlockSizeChanged.load() || graph->mNodeLatencyChanged.load()
               || graph->mRenderingSequenceRebuilt.load());
}

void QXVProcessorBase::applyPendingChanges()
{
    // Under the lock: a preparation the host has in progress applies what is pending itself.
    const juce::ScopedLock prepareLock (mPrepareLock);
    if (! hasPendingChanges())
        return;

    auto* settings = getProcessorSettings();
    auto* graph = getAudioGraphManager();

    // Taking the callback lock waits for a block in progress; after it the wrapper outputs silence
    // without calling either block callback. The audio thread suspends too, under the same lock.
    bool wasSuspended = false;
    {
        const juce::ScopedLock lock (getCallbackLock());
        wasSuspended = isSuspended();
        suspendProcessing (true);
    }

    if (settings->mPrepareToPlayPending.load() || settings->mInternalBlockSizeChanged.load())
    {
        prepareToPlay (getSampleRate(), getBlockSize());
    }
    else
    {
        if (graph->mNodeLatencyChanged.exchange (false))
            graph->handleAsyncUpdate();
        if (graph->mRenderingSequenceRebuilt.exchange (false))
        {
            _reportLatency();
            _sizeBypassDelay();
        }
    }

    if (! wasSuspended)
        suspendProcessing (false);
}

void QXVProcessorBase::timerCallback()
{
    if (mSessionRequestsPending.exchange (false))
    {
        if (auto* requests = getRequestManagerInterface())
            requests->processRequest (std::make_shared<QXVPingTestRequest> (this));
        performGlobalSessionStartActions();
    }

    // Changes the host made off the message thread reach the parameters' listeners coalesced.
    for (auto* parameter : getParameters())
        if (auto* ownParameter = dynamic_cast<QXVParameter*> (parameter))
            ownParameter->deliverPendingChange();

    getAudioGraphManager()->logSilencedOfflineBlocks();
    mStateChunk->refreshMirrorIfStale();

    // A host may prepare on its own thread while this tick runs. Its preparation applies whatever
    // was pending, but its flags read as pending until it ends: read them only when no preparation
    // is in progress, or a needless fade-out would suspend the output under the host's first blocks.
    {
        const juce::ScopedTryLock prepareLock (mPrepareLock);
        if (! prepareLock.isLocked() || ! hasPendingChanges())
            return;
    }

    // While audio runs the output fades out first and back in after the change; fadeIn applies it.
    bool isSuspendedNow = false;
    {
        const juce::ScopedLock lock (getCallbackLock());
        isSuspendedNow = isSuspended();
    }
    if (! isSuspendedNow)
        waitForFadeout();
    fadeIn();
}

void QXVProcessorBase::releaseResources() {}

void QXVProcessorBase::setNonRealtime (bool isNonRealtime) noexcept
{
    juce::AudioProcessor::setNonRealtime (isNonRealtime);
    getAudioGraphManager()->setNonRealtime (isNonRealtime);
}

//==============================================================================
// Walks the graph's own node list: the audio thread must not build a list of its own.
template <typename Callback>
void QXVProcessorBase::_forEachPreparedNode (Callback&& callback)
{
    for (auto* node : getAudioGraphManager()->getNodes())
        if (auto* nodeBase = dynamic_cast<QXVProcessorNodeBase*> (node->getProcessor()))
            if (nodeBase->mIsNodePrepared)
                callback (*nodeBase);
}

void QXVProcessorBase::_followHostTimeline (juce::AudioPlayHead* hostPlayHead, int numSamples)
{
    auto* graph = getAudioGraphManager();
    graph->setPlayHead (hostPlayHead);
    if (hostPlayHead == nullptr)
        return;

    const auto position = hostPlayHead->getPosition().orFallback (juce::AudioPlayHead::PositionInfo {});
    const bool isPlaying = position.getIsPlaying();

    if (isPlaying)
    {
        const auto timeInSamples = position.getTimeInSamples();
        const juce::int64 start = timeInSamples.orFallback (0);
        const juce::int64 end = start + numSamples;
        if (! (timeInSamples.hasValue() && start < 0))
        {
            if (mExpectedTimelinePosition < start - numSamples || mExpectedTimelinePosition > end)
            {
                mTimelineJustSkipped = true;
                graph->reset();
            }
        }
        mExpectedTimelinePosition = end;
    }

    const auto state = isPlaying ? QXVPlaybackStarted : QXVPlaybackStopped;
    if (state != graph->mLastPlaybackState)
    {
        graph->mLastPlaybackState = state;
        _forEachPreparedNode ([state] (QXVProcessorNodeBase& node) { node.playbackChanged (state); });
    }
}

// Audio thread: no allocation, lock, logging or host call. Everything was sized by prepareToPlay;
// settings and latency changes are applied on the message thread while processing is suspended.
void QXVProcessorBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    mHasProcessedAudio = true;
    mBypassDelayNeedsReset = true;
    mTimelineJustSkipped = false;

    auto* hostPlayHead = getPlayHead();
    const auto position = hostPlayHead != nullptr ? hostPlayHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo> {};
    if (position.hasValue())
        if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
            mLastBPM = (float) *bpm;

    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    // A host that processes before preparing gets silence, not a crash.
    if (mOversampling->mOversampler == nullptr)
    {
        buffer.clear();
        return;
    }

    mProfiling->beginBlock (numSamples);

    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        if (! buffer.hasBeenCleared())
            buffer.clear (channel, 0, numSamples);

    auto* settings = getProcessorSettings();
    auto* graph = getAudioGraphManager();

    // Leaving bypass: the oversampler and the graph would replay what they held before it.
    if (mResetAfterBypass)
    {
        mResetAfterBypass = false;
        mOversampling->mOversampler->reset();
        graph->reset();
    }

    mFadeOut->mFadeInDelay = mReportedLatency.load (std::memory_order_relaxed);

    const float bpmScalar = getSessionInfo()->getGlobalBPMScalar();
    if (! (bpmScalar == settings->mCachedBPMScalar))
    {
        _forEachPreparedNode ([] (QXVProcessorNodeBase& node) { node.mTempoResyncPending = true; });
        settings->mCachedBPMScalar = bpmScalar;
    }

    _followHostTimeline (hostPlayHead, numSamples);

    // A host that sends more than it prepared for is served in prepared-size pieces.
    const int chunkSize = juce::jmax (1, mChannelHandler->getPreparedBlockSize());
    if (numSamples == 0)
    {
        juce::AudioBuffer<float> empty (mChannelHandler->mScratchBuffer.getArrayOfWritePointers(), 4, 0);
        mOversampling->mGraphMidi.clear();
        graph->processBlock (empty, mOversampling->mGraphMidi);
    }
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, juce::jmin (chunkSize, numSamples - start));
        _processChunk (piece, midi);
    }

    if (mIsLimiterOn && mOversampling->mFactor >= 2 && numSamples > 0)
        for (int channel = 0; channel < juce::jmin (2, buffer.getNumChannels()); ++channel)
            juce::FloatVectorOperations::clip (buffer.getWritePointer (channel), buffer.getReadPointer (channel), -0.999f, 0.999f, numSamples);

    if (numSamples > 0 && ! buffer.hasBeenCleared() && holdsSound (buffer, numSamples))
        if (auto* analytics = getAnalyticsManagerInterface())
            analytics->pushActiveAudioGenerated ((float) numSamples / (float) getSampleRate());

    if (buffer.getNumChannels() >= 2)
    {
        mFadeOut->processBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
        if (mFadeOut->mFadeFinished)
        {
            mFadeOut->mFadeFinished = false;
            mFadeOutFinishedEvent.signal();
            suspendProcessing (true);
        }
    }

    mProfiling->endBlock();
}

void QXVProcessorBase::_processChunk (juce::AudioBuffer<float>& hostBuffer, juce::MidiBuffer& midi)
{
    auto& oversampling = *mOversampling;
    auto* graph = getAudioGraphManager();
    const int numSamples = hostBuffer.getNumSamples();

    mChannelHandler->gather (*this, hostBuffer, numSamples);

    // The developer test sample replaces the main input; only a stand-alone application plays it.
    if (wrapperType == wrapperType_Standalone && mTestAudio->mShouldPlay && numSamples > 0)
    {
        juce::AudioBuffer<float> gathered (mChannelHandler->mScratchBuffer.getArrayOfWritePointers(), 4, numSamples);
        mTestAudio->_generateSimpleSample (gathered);
    }

    const int numChannels = juce::jmin (4, oversampling.mNumInputChannels);
    juce::dsp::AudioBlock<float> working (mChannelHandler->mScratchBuffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);
    auto upsampled = oversampling.mOversampler->processSamplesUp (working);
    for (int channel = 0; channel < numChannels; ++channel)
        oversampling.mChannelPointers[(size_t) channel] = upsampled.getChannelPointer ((size_t) channel);
    juce::AudioBuffer<float> graphBuffer (oversampling.mChannelPointers.data(), numChannels, numSamples * oversampling.mFactor);

    // MIDI into the graph, shifted by the up-sampling latency and carried over block ends.
    auto& graphMidi = oversampling.mGraphMidi;
    graphMidi.clear();
    for (const auto metadata : oversampling.mPendingUpMidi)
        if (metadata.samplePosition >= 0)
            graphMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    oversampling.mPendingUpMidi.clear();
    for (const auto metadata : midi)
    {
        if (oversampling.mFactor == 1)
        {
            if (metadata.samplePosition < graphBuffer.getNumSamples())
                graphMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
            continue;
        }
        const int time = (metadata.samplePosition + oversampling.mUpsamplingLatency) * oversampling.mFactor;
        if (time < graphBuffer.getNumSamples())
            graphMidi.addEvent (metadata.data, metadata.numBytes, time);
        else
            oversampling.mPendingUpMidi.addEvent (metadata.data, metadata.numBytes, time - graphBuffer.getNumSamples());
    }

    graph->processBlock (graphBuffer, graphMidi);

    const int outputChannels = juce::jmin (oversampling.mNumOutputChannels, hostBuffer.getNumChannels());
    juce::dsp::AudioBlock<float> output (hostBuffer.getArrayOfWritePointers(), (size_t) outputChannels, (size_t) numSamples);
    oversampling.mOversampler->processSamplesDown (output);

    if (mShouldOutputMidiFromGraph)
    {
        midi.clear();
        for (const auto metadata : oversampling.mPendingDownMidi)
            if (metadata.samplePosition >= 0)
                midi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
        oversampling.mPendingDownMidi.clear();
        for (const auto metadata : graphMidi)
        {
            const int time = oversampling.mFactor == 1 ? metadata.samplePosition
                                                        : metadata.samplePosition / oversampling.mFactor + oversampling.mDownsamplingLatency;
            if (time < numSamples)
                midi.addEvent (metadata.data, metadata.numBytes, time);
            else if (oversampling.mFactor != 1)
                oversampling.mPendingDownMidi.addEvent (metadata.data, metadata.numBytes, time - numSamples);
        }
    }
}

// Bypass: the main input (mono feeds both sides) delayed by the reported latency, so that
// switching bypass keeps the host's alignment. The side-chain never reaches the output.
void QXVProcessorBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    mResetAfterBypass = true;
    if (mBypassDelayNeedsReset)
    {
        mBypassDelay.reset();
        mBypassDelayNeedsReset = false;
    }
    if (numSamples <= 0 || buffer.getNumChannels() < 2)
        return;

    const auto mainInput = getBusBuffer (buffer, true, 0);
    const int mainChannels = mainInput.getNumChannels();
    if (mainChannels == 0)
        buffer.clear (0, 0, numSamples);
    // The main bus starts at channel 0, so a stereo main input is already in place.
    if (mainChannels <= 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    mBypassDelay.process (buffer, 2, numSamples);
}

void QXVProcessorBase::getStateInformation (juce::MemoryBlock& destination) { mStateChunk->write (destination); }

void QXVProcessorBase::setStateInformation (const void* data, int sizeInBytes) { mStateChunk->read (data, sizeInBytes); }

//==============================================================================
void QXVProcessorBase::fadeIn()
{
    // A load that changed the processing settings is applied before the output opens again.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
        applyPendingChanges();

    const juce::ScopedLock lock (getCallbackLock());
    suspendProcessing (false);
    mFadeOut->startFadeIn();
}

void QXVProcessorBase::waitForFadeout()
{
    {
        const juce::ScopedLock lock (getCallbackLock());
        // A signal nobody consumed must not end this wait early.
        mFadeOutFinishedEvent.reset();
        mFadeOut->startFadeOut();
    }
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread() && mHasProcessedAudio)
        mFadeOutFinishedEvent.wait (kFadeOutWaitMs);
}

float QXVProcessorBase::getLastBPM() { return mLastBPM; }
bool QXVProcessorBase::didTimelineJustSkip() { return mTimelineJustSkipped; }
void QXVProcessorBase::setCPUProfilingActive (bool active) { mProfiling->mIsActive = active; }

float QXVProcessorBase::getCurrentCPUUsage()
{
    return mProfiling->mIsActive ? juce::jlimit (0.0f, 1.0f, (float) mProfiling->mLoadMeasurer.getLoadAsProportion()) : 0.0f;
}

void QXVProcessorBase::setIsLimiterOn (bool isOn) { mIsLimiterOn = isOn; }
void QXVProcessorBase::setShouldOutputMidiFromGraph (bool shouldOutput) { mShouldOutputMidiFromGraph = shouldOutput; }

void QXVProcessorBase::performGlobalSessionStartActions()
{
    if (QXVCheckForUpdateJob::NO_AUTO_UPDATE.contains (getName()))
        return;
    if (auto* pools = getThreadPoolManagerInterface())
        pools->processJob (std::make_shared<QXVCheckForUpdateJob> (this), {}, {});
}
