/*
 * Runs the plug-in's audio around a graph. Construction builds five fixed nodes around the effect
 * node and binds its parameter slots. prepareToPlay sizes the graph, channel handler, fade and
 * bypass delay. processBlock then passes each host block through the channel handler's
 * four-channel scratch buffer and the graph, in chunks no longer than the prepared size. A fade
 * stage runs over the output afterwards, and waitForFadeout waits on the event the audio thread
 * signals when a fade-out ends. Bypass skips the graph and only delays the main input.
 */
#include "QXVProcessorBase.h"

#include "QXVPluginStateChunk.h"
#include "QXVProcessorChannelHandler.h"
#include "QXVProcessorOversampling.h"
#include "QXVProcessorProfiling.h"
#include "QXVProcessorTestAudio.h"
#include "QXVThreadPoolManagerInterface.h"
#include "engine/QXVOrbitoneNode.h"
#include "engine/dsp/QXVFunctionalFadeOut.h"
#include "graph/QXVAudioGraphManager.h"
#include "online/QXVCheckForUpdateJob.h"
#include "parameters/QXVParameterManagerInterface.h"

namespace
{
constexpr int kEffectNodeId = 3;
constexpr int kNumNodeParameterSlots = 19;
constexpr int kFadeOutWaitMs = 200;
} // namespace

// The update check and the graph build run in the body, after every member above exists. The
// oversampling object gets two inputs, two outputs and factor 1.
QXVProcessorBase::QXVProcessorBase()
    : mFadeOutFinishedEvent (false),
      mTestAudio (std::make_unique<QXVProcessorTestAudio> (this)),
      mProfiling (std::make_unique<QXVProcessorProfiling>()),
      mFadeOut (std::make_unique<QXVFunctionalFadeOut>()),
      mOversampling (std::make_unique<QXVProcessorOversampling> (this, 2, 2, 1)),
      mChannelHandler (std::make_unique<QXVProcessorChannelHandler> (this, "Input", "Sidechain", "Output"))
{
    performGlobalSessionStartActions();
    _buildGraph();
}

QXVProcessorBase::~QXVProcessorBase()
{
    if (auto* graph = getAudioGraphManager())
        graph->releaseResources();
}

void QXVProcessorBase::_buildGraph()
{
    using Graph = Corvexa::AudioProcessorGraph;
    auto* graph = getAudioGraphManager();

    // 44100 Hz and 512 samples are replaced by the host's rate and block size in prepareToPlay.
    graph->setPlayConfigDetails (getTotalNumInputChannels(), getTotalNumOutputChannels(), 44100.0, 512);
    graph->clear();
    graph->addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioInputNode), { 1 });
    graph->addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::midiInputNode), { 2 });
    graph->addNode (std::make_unique<QXVOrbitoneNode> (kEffectNodeId, this), { 3 });
    graph->addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioOutputNode), { 4 });
    graph->addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::midiOutputNode), { 5 });

    QXVNodeHandler_Parameters::QXVModIdentifierCache cache;
    // Binds parameter slot n to the parameter with id n, for n = 0..18, with one identifier cache
    // shared by all slots. If no node has id 3, nothing is bound.
    for (int slot = 0; slot < kNumNodeParameterSlots; ++slot)
        if (auto* node = graph->getNodeProcessor (kEffectNodeId))
            node->getParameterHandler().setParameterPointer (slot, getParameterManagerInterface()->getParameterForID (slot), cache);

    // Rebuild-on-change is off while the three connections are added and is switched back on
    // afterwards. Indices 0 and 2 line up with the first channel of the main pair and of the
    // side-chain pair in the scratch buffer.
    graph->setRebuildGraphOnChange (false);
    graph->createAndAddConnection (1, 0, 3, 0, true);
    graph->createAndAddConnection (1, 2, 3, 2, true);
    graph->createAndAddConnection (3, 0, 4, 0, true);
    graph->setRebuildGraphOnChange (true);
}

void QXVProcessorBase::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // A zero or negative size from the host becomes 1, so the scratch buffer and the chunk size
    // are never empty.
    const int preparedBlockSize = juce::jmax (1, maximumBlockSize);
    auto* graph = getAudioGraphManager();
    graph->setPlayConfigDetails (4, 2, sampleRate, preparedBlockSize);
    graph->prepareToPlay (sampleRate, preparedBlockSize);

    mChannelHandler->prepare (preparedBlockSize);
    mFadeOut->prepareToPlay ((float) sampleRate, (float) preparedBlockSize);
    mBypassDelay.prepare (2, getLatencySamples());
    mBypassDelay.reset();
}

void QXVProcessorBase::releaseResources() { getAudioGraphManager()->releaseResources(); }

void QXVProcessorBase::setNonRealtime (bool isNonRealtime) noexcept
{
    juce::AudioProcessor::setNonRealtime (isNonRealtime);
    getAudioGraphManager()->setNonRealtime (isNonRealtime);
}

void QXVProcessorBase::_readHostTime() noexcept
{
    // The skip flag is cleared on each block. The tempo only changes when the host reports a
    // finite value above zero, so a missing, zero or NaN tempo keeps the last good one.
    mTimelineJustSkipped = false;
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
                mLastBPM = (float) *bpm;
}

// Audio thread: no allocation, no lock, no logging. The scratch buffer was sized by prepareToPlay.
void QXVProcessorBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    mHasProcessedAudio = true;
    // Each processed block marks the bypass delay stale, so the next bypassed block resets it
    // rather than playing old samples.
    mBypassDelayNeedsReset = true;
    _readHostTime();

    const int numSamples = buffer.getNumSamples();
    const int chunkSize = mChannelHandler->getPreparedBlockSize();
    auto* graph = getAudioGraphManager();
    // Before prepareToPlay the scratch buffer has no samples, so the chunk size is 0 and the block
    // passes through untouched.
    if (numSamples <= 0 || chunkSize <= 0)
        return;

    // Example: 1000 host samples with a prepared size of 512 run as chunks of 512 and 488. Each
    // chunk is gathered from its offset, processed, and scattered back to the same offset.
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int length = juce::jmin (chunkSize, numSamples - start);
        mChannelHandler->gather (*this, buffer, start, length);
        juce::AudioBuffer<float> scratch (mChannelHandler->getScratch().getArrayOfWritePointers(), 4, length);
        graph->processBlock (scratch, midi);
        mChannelHandler->scatter (*this, buffer, start, length);
    }
    midi.clear();

    auto output = getBusBuffer (buffer, false, 0);
    mFadeOut->processBlock (output.getWritePointer (0), output.getWritePointer (1), numSamples);
    if (mFadeOut->mFadeOutFinished)
        mFadeOutFinishedEvent.signal();
}

// Bypass: the main input (mono feeds both sides) delayed by the reported latency; the side-chain
// never reaches the output.
void QXVProcessorBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    midi.clear();
    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    if (mBypassDelayNeedsReset)
    {
        mBypassDelay.reset();
        mBypassDelayNeedsReset = false;
    }

    const auto mainInput = getBusBuffer (buffer, true, 0);
    auto output = getBusBuffer (buffer, false, 0);
    // Input and output share the host buffer, so output channel 0 already holds a mono input and
    // is copied to channel 1. With no main input at all, the output is silenced.
    if (mainInput.getNumChannels() == 1)
        output.copyFrom (1, 0, output, 0, 0, numSamples);
    else if (mainInput.getNumChannels() == 0)
        output.clear();

    mBypassDelay.process (output, 2, numSamples);
}

void QXVProcessorBase::getStateInformation (juce::MemoryBlock& destination) { QXVPluginStateChunk::write (*this, destination); }

void QXVProcessorBase::setStateInformation (const void* data, int sizeInBytes) { QXVPluginStateChunk::read (*this, data, sizeInBytes); }

void QXVProcessorBase::fadeIn()
{
    const juce::ScopedLock lock (getCallbackLock());
    mFadeOut->startFadeIn();
}

void QXVProcessorBase::waitForFadeout()
{
    {
        // The event is reset inside the lock, before the fade starts, so a signal left from an
        // earlier fade cannot end this wait. The wait runs outside the lock so processBlock can
        // run and signal. After 200 ms the call returns even if the fade has not finished.
        const juce::ScopedLock lock (getCallbackLock());
        mFadeOutFinishedEvent.reset();
        mFadeOut->startFadeOut();
    }
    mFadeOutFinishedEvent.wait (kFadeOutWaitMs);
}

float QXVProcessorBase::getLastBPM() { return mLastBPM; }
bool QXVProcessorBase::didTimelineJustSkip() { return mTimelineJustSkipped; }
void QXVProcessorBase::setCPUProfilingActive (bool active) { mProfiling->setActive (active); }
float QXVProcessorBase::getCurrentCPUUsage() { return mProfiling->getLoad(); }
void QXVProcessorBase::setIsLimiterOn (bool isOn) { mIsLimiterOn = isOn; }
void QXVProcessorBase::setShouldOutputMidiFromGraph (bool shouldOutput) { mShouldOutputMidiFromGraph = shouldOutput; }

void QXVProcessorBase::performGlobalSessionStartActions()
{
    // Instances whose name is in the no-auto-update set never queue the check. Without a
    // thread-pool manager nothing is queued either.
    if (QXVCheckForUpdateJob::NO_AUTO_UPDATE.contains (getName()))
        return;
    if (auto* pools = getThreadPoolManagerInterface())
        pools->processJob (std::make_shared<QXVCheckForUpdateJob> (this), {}, {});
}
