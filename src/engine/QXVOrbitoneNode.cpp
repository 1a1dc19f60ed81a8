/*
 * Shifts frequencies in a feedback loop as a graph node. prepareToPlay builds the gain, dry/wet,
 * limiter, oversampler and core for the host rate. Each host block is cut into sub-blocks no
 * longer than the prepared size, and each sub-block runs, in order: mid/side encoding, input gain,
 * the dry copy, the input fade, the oversampled core, the dry delay, the analyser feed, the mix,
 * output gain, decoding, the limiter and the output fade. Before each run of the core,
 * _setOrbitoneParams turns the smoothed parameters and the cached switches into the core's
 * settings. A preparation the audio thread cannot do is requested through a flag that a timer
 * polls.
 */
#include "QXVOrbitoneNode.h"
#include "engine/dsp/QXVLanes.h"

#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVMusicalTime.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVNodeHandler_Parameters.h"
#include "parameters/QXVMappingHelpers.h"
#include "parameters/QXVParameter.h"
#include "platform/QXVVectorOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace QXVOrbitoneNodeDefines;

namespace
{
// Interval of the message-thread timer that checks whether the audio thread asked for a
// preparation.
constexpr int PREPARATION_POLL_MS = 50;
// The core rests over digital silence once its wet output has stayed under this level (-200 dBFS)
// for this long with silent input: far below hearing, and longer than any gap in a ringing tail.
constexpr float REST_LEVEL = 1.0e-10f;
// This is compared with a count of host-rate samples, so at 48 kHz the core rests after 9600 quiet
// samples.
constexpr double REST_AFTER_SECONDS = 0.2;

// A note step of the "Tuned" mapping in hertz: +-1 is MIDI note 0, +-109 note 108.
float noteStepToHz (float x) noexcept
{
    // Outside -1..+1 a step maps to an equal-tempered note with A at 440 Hz, and a negative step
    // gives a negative frequency; for example x = 70 gives note 69, which is exactly 440 Hz, and x
    // = -70 gives -440 Hz.
    if (x <= -1.0f)
        return -440.0f * std::pow (2.0f, (-1.0f - x - 69.0f) / 12.0f);
    if (x >= 1.0f)
        return 440.0f * std::pow (2.0f, (x - 1.0f - 69.0f) / 12.0f);
    // Between -1 and +1 the result is x times a pitch curve, so x = 0 gives exactly 0 Hz and the
    // sign of x carries through.
    return x * 440.0f * std::pow (2.0f, (std::abs (x) - 69.0f) / 12.0f);
}

// 1 - sign * |2^(1 - a) - 1|: 0 at 0, rising to 1 at 1. A value of 0 counts as positive, so the
// curve starts at 0 (a zero sign would give full level at the off position).
float riseCurve (float signSource, float a) noexcept
{
    const auto sign = signSource < 0.0f ? -1.0f : 1.0f;
    // Worked values for a positive sign: a = 0 gives 1 - |2 - 1| = 0, a = 0.5 gives 1 - |1.414 -
    // 1| ≈ 0.586, and a = 1 gives 1.
    return 1.0f - sign * std::abs (std::pow (2.0f, 1.0f - a) - 1.0f);
}

// Written for every sample, so the loop runs many samples at once.
void replaceNonFinite (float* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto x = data[i];
        // NaN fails the comparison and an infinity exceeds the float maximum, so both become 0;
        // every finite value, denormals included, passes through unchanged.
        data[i] = std::abs (x) <= std::numeric_limits<float>::max() ? x : 0.0f;
    }
}

// The core's per-sample loop, the hot spot of the plug-in. Where the processor has FMA (and with it
// AVX), a second copy of the loop built for it is chosen once at load time. The build fuses no
// multiply with an add (-ffp-contract=off), so both copies give the same bits.
#define ORBITONE_CORE_LOOP_CLONES ORBITONE_TARGET_CLONES ("fma")

// The side-chain pointers are null when the sub-block carries only the two main channels.
ORBITONE_CORE_LOOP_CLONES
void runCore (QXVOrbitone& core, float* left, float* right, const float* sidechainLeft, const float* sidechainRight, int numSamples) noexcept
{
    core.processBlock (left, right, sidechainLeft, sidechainRight, numSamples);
}

template <typename Ramped>
void setRamp (Ramped& block, std::size_t index, float value, bool immediate) noexcept
{
    block.setRampValue (index, value, immediate);
}
} // namespace

// Four input channels (the main stereo pair, then the two side-chain channels) and two outputs.
QXVOrbitoneNode::QXVOrbitoneNode (int, QXVProcessorInterface* processorInterface)
    : QXVProcessorNodeBase (processorInterface,
                            BusesProperties()
                                .withInput ("Inputs", juce::AudioChannelSet::discreteChannels (4), true)
                                .withOutput ("Outputs", juce::AudioChannelSet::discreteChannels (2), true),
                            NODE_ID, "QXVOrbitoneNode_Main", NUM_PARAMETER_SLOTS)
{
    // Binds the live switch cache to the node state before any block can read from it.
    initUserDefinedProperties();
    mDryWet.mCurve = QXVDryWet::LinearCurve;
    mCore.setFrequencyCurveExponent (QXVOrbitoneDefines::FREQUENCY_CURVE_EXPONENT);

    // The helper's reset callback clears the DSP state, and the sub-blocks run its input and
    // output fades.
    mPlaybackResetHelper = std::make_unique<QXVProcessorNodePlaybackResetHelper> (processorInterface, *this, [this] { _resetDSP(); });
    // With no processor interface or global info, the default reset settings are not written.
    if (auto* globalInfo = processorInterface != nullptr ? processorInterface->getGlobalInfo() : nullptr)
    {
        globalInfo->setDefaultSetting (QXVProcessorNodePlaybackResetHelper::NODE_START_RESET_IDENTIFIER, QXVNodeBaseDefines::NODE_START_RESET_DEFAULT);
        globalInfo->setDefaultSetting (QXVProcessorNodePlaybackResetHelper::NODE_STOP_RESET_IDENTIFIER, QXVNodeBaseDefines::NODE_STOP_RESET_DEFAULT);
    }

    // Creates and zeroes each meter entry before the pointers to it are taken, so the audio thread
    // writes through the pointers without looking anything up in the map.
    for (const auto* key : { &INPUT_AMP_LEFT, &INPUT_AMP_RIGHT, &OUTPUT_AMP_LEFT, &OUTPUT_AMP_RIGHT })
        mMeterValues[*key].store (0.0f);
    mMeterInputLeft = &mMeterValues[INPUT_AMP_LEFT];
    mMeterInputRight = &mMeterValues[INPUT_AMP_RIGHT];
    mMeterOutputLeft = &mMeterValues[OUTPUT_AMP_LEFT];
    mMeterOutputRight = &mMeterValues[OUTPUT_AMP_RIGHT];

    // Two rings, one per LFO; each sub-block pushes that LFO's value offset by 0.5.
    mCircularBuffers.clear();
    for (int i = 0; i < 2; ++i)
        mCircularBuffers.push_back (std::make_unique<QXVCircularBuffer>());

    // Built once per preparation for the side-chain's two extra channels, so switching the FM
    // source to the side-chain never rebuilds it (or clears the main channels' filters) while audio
    // runs: a block processes two or four of its channels.
    mOversampler.setChannelCounts (4, 2);
    mOversampler.setMinimumRate (MINIMUM_CORE_RATE);

    // The analyser shows 19 Hz to 22.05 kHz over three log decades and -72 to +6 dB, with the
    // magnitudes tilted by 1.5 dB per octave.
    mAnalyser = std::make_unique<QXVFrequencyAnalyzer> (processorInterface);
    mAnalyser->setFrequencyRange (19.0f, 22050.0f, 3.0f);
    mAnalyser->setDecibelRange (-72.0f, 6.0f);
    mAnalyser->setSpectralSlope (1.5f, 0.0f);

    // The timer answers preparation requests from the audio thread, and the destructor stops it
    // before the members are destroyed.
    startTimer (PREPARATION_POLL_MS);
}

QXVOrbitoneNode::~QXVOrbitoneNode() { stopTimer(); }

void QXVOrbitoneNode::initUserDefinedProperties()
{
    mLivePropertyCache.initUserDefinedProperties (mNodeState);
    assertUserPropertiesNotUsingDefault();
}

//==============================================================================
void QXVOrbitoneNode::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Message thread (or a non-real-time render): allocates. The lock keeps a block from running
    // while the blocks are rebuilt.
    const juce::ScopedLock lock (getCallbackLock());

    // The base class and the analyser are prepared before the blocks below, which take the new
    // rate.
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    QXVProcessorNodeBase::prepareToPlay (sampleRate, maximumBlockSize);
    mAnalyser->prepareToPlay (sampleRate);

    const auto r = (float) sampleRate;
    // A block size of 0 or less counts as 1, so the sub-block loop in processBlock always moves
    // forward.
    const auto b = (float) std::max (1, maximumBlockSize);
    mPreparedBlockSize = std::max (1, maximumBlockSize);

    mDryWet.prepareToPlay (r, b);
    mInputGain.prepareToPlay (r, b);
    mOutputGain.prepareToPlay (r, b);
    mLimiter.prepareToPlay (r, b);

    mOversampler.prepareToPlay (r, b);
    // The core runs at the oversampled rate and block size, so its filters and delay times are set
    // for that rate and not for the host's.
    mCore.prepareToPlay ((float) mOversampler.mOversampledRate, (float) mOversampler.mOversampledBlockSize);
    // A fresh preparation leaves the resting state, so the next block runs the core and starts the
    // quiet count again.
    mCoreAtRest = false;
    mQuietSamples = 0;

    // Without oversampling there is no latency. With it, the dry copy is delayed by the same
    // amount so that it stays aligned with the wet signal.
    const int latency = mOversampler.isOversampling() ? mOversampler.getLatencyInSamples() : 0;
    mDryDelay.prepare (2, std::max (0, latency));

    // The latency is reported, and the graph told, only when it has actually changed.
    if (latency != getLatencySamples())
    {
        setLatencySamples (latency);
        if (auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr)
            graph->notifyLatencyChangeInGraphNode();
    }

    mPlaybackResetHelper->prepareToPlay (r, b);

    // Recording the Frequency mapping here means the first block after preparing sees no change of
    // that mapping in _setOrbitoneParams.
    if (auto* frequency = mParameterHandler->getParameterPointer (Frequency))
        mFrequencyMappingIndex = frequency->getCurrentMappingIndex();

    // With the request cleared and the node marked prepared, the timer has nothing left to do.
    mPreparationRequested = false;
    mIsNodePrepared = true;
}

void QXVOrbitoneNode::releaseResources()
{
    QXVProcessorNodeBase::releaseResources();
    // Afterwards each block outputs silence and requests a new preparation.
    mIsNodePrepared = false;
}

void QXVOrbitoneNode::timerCallback()
{
    // The audio thread sets the request while the node is unprepared. This message-thread timer
    // then asks the graph to prepare the node, which keeps allocation off the audio thread.
    if (! mPreparationRequested.load() || mIsNodePrepared.load())
        return;

    if (auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr)
        graph->prepareNode (mNodeID);
    // Cleared even when there is no graph; an unprepared node sets it again from its next block.
    mPreparationRequested = false;
}

//==============================================================================
void QXVOrbitoneNode::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Audio thread, under the node's callback lock for the whole block.
    const juce::ScopedLock lock (getCallbackLock());

    const int numChannels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();

    if (! mIsNodePrepared)
    {
        // Preparing allocates: only a render that does not run in real time may do it here.
        if (isNonRealtime())
            if (auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr)
                graph->prepareNode (mNodeID);

        // Checked again because a non-real-time preparation above may have succeeded. Otherwise
        // the block is silenced and the timer is asked to prepare.
        if (! mIsNodePrepared)
        {
            mPreparationRequested = true;
            buffer.clear();
            return;
        }
    }

    // Only the first four channels, the ones the sub-blocks use, are cleaned of NaN and infinity
    // before any processing.
    for (int channel = 0; channel < std::min (numChannels, 4); ++channel)
        replaceNonFinite (buffer.getWritePointer (channel), n);

    // A buffer with fewer than two channels cannot feed the stereo path, so it is silenced.
    if (numChannels < 2)
    {
        buffer.clear();
        return;
    }

    // A host block longer than the prepared maximum runs in pieces of at most that length.
    for (int start = 0; start < n; start += mPreparedBlockSize)
    {
        // For example, with a prepared size of 512 and a host block of 1200, pieces of 512, 512
        // and 176 samples run.
        const int length = std::min (mPreparedBlockSize, n - start);
        // The piece refers to the host buffer's own memory at an offset, so processing it writes
        // the output in place; it passes at most four channels.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), std::min (numChannels, 4), start, length);
        _processSubBlock (piece);
    }
    // An empty host block still runs one sub-block, so the per-block parameter and state work
    // happens once.
    if (n == 0)
        _processSubBlock (buffer);
}

// Channels 0 and 1 are the main pair and are overwritten with the output. Channels 2 and 3, when
// present, are side-chain input.
void QXVOrbitoneNode::_processSubBlock (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    runBlockStart (buffer);

    // The block's settings.
    mBlockSettings.dryWet = mParameterValues[DryWet];
    mBlockSettings.inputGainDb = mParameterValues[InputGain];
    mBlockSettings.outputGainDb = mParameterValues[OutputGain];
    // Each switch is read from the live cache once per sub-block, so a change in the middle of a
    // block takes effect from the next sub-block.
    mBlockSettings.inputSend = mLivePropertyCache.mInputSendMode.get().load();
    mBlockSettings.midSide = mLivePropertyCache.mMidSideActive.get().load();
    mBlockSettings.limiterMode = mLivePropertyCache.mOutputLimiterMode.get().load();

    mDryWet.setMix (mBlockSettings.dryWet);
    mInputGain.setGainDb (mBlockSettings.inputGainDb);
    mOutputGain.setGainDb (mBlockSettings.outputGainDb);
    mLimiter.setMode (mBlockSettings.limiterMode);

    if (mBlockSettings.midSide)
        for (int i = 0; i < n; ++i)
        {
            // Mid and side are half-sums, so plain sum and difference restore the input at the
            // end: L = 1, R = 0 gives mid 0.5 and side 0.5, which decode back to 1 and 0.
            const auto mid = 0.5f * (left[i] + right[i]);
            const auto side = 0.5f * (left[i] - right[i]);
            left[i] = mid;
            right[i] = side;
        }

    // With input send off, the gain is applied before the dry copy and so reaches both dry and
    // wet. With it on, only the wet path gets the gain.
    if (! mBlockSettings.inputSend)
        mInputGain.processBlock (left, right, n);
    mDryWet.copyDry (left, right, n);
    if (mBlockSettings.inputSend)
        mInputGain.processBlock (left, right, n);

    // The input meters read the signal after input gain, in either mode, and before the fade.
    mMeterInputLeft->store (QXVVectorOps::findMaximumAbs (left, n), std::memory_order_relaxed);
    mMeterInputRight->store (QXVVectorOps::findMaximumAbs (right, n), std::memory_order_relaxed);

    auto& fades = *mPlaybackResetHelper;
    fades.mInputFade.processBlock (left, right, n);
    // A finished input fade runs the DSP reset. A fade that ended silent or fading out is then
    // held at silence with its counter restarted.
    if (fades.mInputFade.mFadeFinished)
    {
        fades.mInputFade.mFadeFinished = false;
        fades.mResetFunction();
        if (fades.mInputFade.mSilent || fades.mInputFade.mFadingOut)
        {
            fades.mInputFade.mSilent = true;
            fades.mInputFade.mFadingOut = false;
            fades.mInputFade.mCounter = 0;
        }
    }

    // The core runs on the oversampled block (or the host block without oversampling); the
    // side-chain channels go along only while the side-chain is the FM source.
    const bool sidechainSource = mLivePropertyCache.mFMSource.get().load() == QXVOrbitoneDefines::SidechainSource;
    // Four channels go up only when the host buffer has them and the side-chain is the FM source.
    const int upChannels = std::min (buffer.getNumChannels(), sidechainSource ? 4 : 2);
    // The side-chain lanes still hold what they filtered when last in use: start them from silence.
    if (upChannels == 4 && ! mSidechainLanesInUse)
        mOversampler.resetChannels (2, 2);
    mSidechainLanesInUse = upChannels == 4;

    // m is the oversampled length; for example, n = 256 at a factor of 2 gives 512 core samples.
    const int m = n * _getOversamplingFactor();
    // Parameters are set for m samples, the count by which the LFOs advance in this sub-block.
    _setOrbitoneParams (m, false);

    // Digital silence into a core at rest (and oversampling filters cleared with it) comes out as
    // silence: the core is only moved on, and the wet block is the silent input as it stands.
    bool silentInput = true;
    // The check stops at the first channel that carries sound.
    for (int channel = 0; channel < upChannels && silentInput; ++channel)
        silentInput = QXVVectorOps::isSilent (buffer.getReadPointer (channel), n);
    const bool restingCore = silentInput && mCoreAtRest && mCore.canRest();
    if (restingCore)
    {
        mCore.restThrough (m);
    }
    else
    {
        mCoreAtRest = false;
        // The host-rate channels are up-sampled, and the core writes its wet output into channels
        // 0 and 1 of the oversampled block.
        auto block = mOversampler.processSamplesUp (buffer.getArrayOfWritePointers(), upChannels, n);
        jassert ((int) block.getNumSamples() == m);
        runCore (mCore, block.getChannelPointer (0), block.getChannelPointer (1), upChannels == 4 ? block.getChannelPointer (2) : nullptr,
                 upChannels == 4 ? block.getChannelPointer (3) : nullptr, m);
        // Only the two main channels come back down into the host buffer; the side-chain channels
        // keep their input.
        mOversampler.processSamplesDown (buffer.getArrayOfWritePointers(), 2, n);

        // Silent input leaves the filters ringing ever lower, and the Hilbert pair's offsets keep
        // them off zero for good. Once the wet output has stayed under the rest level (-200 dBFS)
        // for a while with silent input, the core's and the oversampling filters' states are
        // cleared and the core rests until sound comes back.
        const bool quiet = silentInput && mCore.canRest() && QXVVectorOps::findMaximumAbs (left, n) < REST_LEVEL
                           && QXVVectorOps::findMaximumAbs (right, n) < REST_LEVEL;
        // Quiet sub-blocks add to the count, and any sound resets it to 0. The 64-bit sum, capped
        // at the int maximum, keeps the counter from overflowing during long silence.
        mQuietSamples = quiet ? (int) std::min<juce::int64> ((juce::int64) mQuietSamples + n, std::numeric_limits<int>::max()) : 0;
        // At 44.1 kHz the threshold is 0.2 × 44100 = 8820 samples.
        if (mQuietSamples >= (int) (REST_AFTER_SECONDS * getSampleRate()))
        {
            // The states are cleared here, and while the input stays silent the following
            // sub-blocks take the resting path.
            mCore.clearSignalStates();
            mOversampler.reset();
            mCoreAtRest = true;
        }
    }

    // The dry copy, late by the latency like the wet signal.
    if (n > 0)
        mDryDelay.process (mDryWet.mDryBuffer.getArrayOfWritePointers(), 2, n);

    // The display gain follows Feedback as sin(π/2 × feedback / 1.5), so a feedback of 1.5 gives 1
    // and 0.75 gives about 0.71.
    mAnalyserLevelGain = juce::dsp::FastMathApproximations::sin (juce::MathConstants<float>::halfPi * mParameterValues[Feedback] / 1.5f);
    _feedAnalyser (left, right, n);

    // The mix combines this wet signal with the delayed dry copy taken before the core.
    mDryWet.processBlock (left, right, n);
    mOutputGain.processBlock (left, right, n);

    // Decoding mirrors the encoding at the start, so the limiter acts on left and right.
    if (mBlockSettings.midSide)
        for (int i = 0; i < n; ++i)
        {
            const auto mid = left[i];
            const auto side = right[i];
            left[i] = mid + side;
            right[i] = mid - side;
        }

    mLimiter.processBlock (left, right, n);

    fades.mOutputFade.processBlock (left, right, n);
    // Unlike the input fade, a finished output fade does not run the DSP reset.
    if (fades.mOutputFade.mFadeFinished)
    {
        fades.mOutputFade.mFadeFinished = false;
        if (fades.mOutputFade.mSilent || fades.mOutputFade.mFadingOut)
        {
            fades.mOutputFade.mSilent = true;
            fades.mOutputFade.mFadingOut = false;
            fades.mOutputFade.mCounter = 0;
        }
    }

    // The output meters read after the limiter and the fade, the level the host receives.
    mMeterOutputLeft->store (QXVVectorOps::findMaximumAbs (left, n), std::memory_order_relaxed);
    mMeterOutputRight->store (QXVVectorOps::findMaximumAbs (right, n), std::memory_order_relaxed);

    if (mCircularBuffers.size() >= 2)
    {
        // Each ring gets one LFO value per sub-block, not one per sample.
        mCircularBuffers[0]->push (mCore.getLFOValues()[0] + 0.5f);
        mCircularBuffers[1]->push (mCore.getLFOValues()[1] + 0.5f);
    }
}

void QXVOrbitoneNode::_feedAnalyser (const float* left, const float* right, int numSamples) noexcept
{
    // The display gain is set before the same block's samples are pushed.
    mAnalyser->setDisplayGain (mAnalyserLevelGain);
    mAnalyser->pushSamples (left, right, numSamples);
}

//==============================================================================
void QXVOrbitoneNode::initMappedParameters()
{
    // Snaps every smoother to its target first, so the values read below carry no ramp.
    for (int slot = 0; slot < NUM_PARAMETER_SLOTS; ++slot)
        if (auto* parameter = mParameterHandler->getParameterPointer (slot))
            parameter->snapSmoothingToValue();

    auto& handler = *mParameterHandler;
    for (int slot = 0; slot < NUM_PARAMETER_SLOTS; ++slot)
    {
        auto* parameter = handler.getParameterPointer (slot);
        if (parameter == nullptr)
            continue;
        // A changed value clears the slot's modulation offset and stores the new normalised value
        // in the handler's atomic slot.
        if (parameter->consumeValueChanged())
        {
            handler.mModulationOffsets[(size_t) slot].store (0.0f, std::memory_order_relaxed);
            handler.mNormalisedValues[(size_t) slot].store (parameter->getValue(), std::memory_order_relaxed);
        }
        // Differs from processMappedParameters only in the snap above and in asking for a step of
        // 0 samples.
        mParameterValues[(size_t) slot] = parameter->getNextSmoothMappedValue (0);
    }
}

void QXVOrbitoneNode::processMappedParameters (const juce::AudioBuffer<float>& buffer)
{
    auto& handler = *mParameterHandler;
    const int n = buffer.getNumSamples();
    for (int slot = 0; slot < NUM_PARAMETER_SLOTS; ++slot)
    {
        auto* parameter = handler.getParameterPointer (slot);
        if (parameter == nullptr)
            continue;

        if (parameter->consumeValueChanged())
        {
            handler.mModulationOffsets[(size_t) slot].store (0.0f, std::memory_order_relaxed);
            handler.mNormalisedValues[(size_t) slot].store (parameter->getValue(), std::memory_order_relaxed);
        }
        // One value per slot serves the whole sub-block.
        mParameterValues[(size_t) slot] = parameter->getNextSmoothMappedValue (n);
    }
}

// Both voiced calls ignore their argument and read every slot with a step of 0 samples.
void QXVOrbitoneNode::initVoicedParameters (int) { processVoicedParameters (0); }

void QXVOrbitoneNode::processVoicedParameters (int)
{
    for (int slot = 0; slot < NUM_PARAMETER_SLOTS; ++slot)
        if (auto* parameter = mParameterHandler->getParameterPointer (slot))
            mParameterValues[(size_t) slot] = parameter->getNextSmoothMappedValue (0);
}

//==============================================================================
float QXVOrbitoneNode::_bpm()
{
    const auto bpm = getCurrentBPM();
    // A tempo that is missing, zero, negative or not finite falls back to 120 BPM, so tempo-based
    // divisions stay finite.
    return std::isfinite (bpm) && bpm > 0.0f ? bpm : 120.0f;
}

// Called for each sub-block with the oversampled length, and at playback start with 0 and
// immediate set.
void QXVOrbitoneNode::_setOrbitoneParams (int numSamples, bool immediate)
{
    using namespace QXVOrbitoneDefines;
    auto& P = mParameterValues;
    // settings holds what the previous call applied in step 22, so the comparisons below detect
    // changes since then.
    const auto& settings = mCore.getSettings();
    // Before preparation the rate is 0, so 44.1 kHz is used and the time divisions are computed at
    // a positive rate.
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const double bpm = (double) _bpm();

    // A slot without a parameter counts as mapping 0.
    auto mappingOf = [this] (int slot) {
        auto* parameter = mParameterHandler->getParameterPointer (slot);
        return parameter != nullptr ? parameter->getCurrentMappingIndex() : 0;
    };

    // 1. Mapping changes of Frequency or DelayTime.
    const int fm = mappingOf (Frequency);
    const int dm = mappingOf (DelayTime);
    // The flag stays set until step 23 clears it; step 6 resets the core fully while it is set.
    if (fm != mFrequencyMappingIndex || dm != mDelayTimeMappingIndex)
    {
        mFrequencyMappingIndex = fm;
        mDelayTimeMappingIndex = dm;
        mMappingChanged = true;
    }

    // 2. Frequency in hertz.
    const auto bipolarFrequency = [rate, bpm] (float division) {
        // Rounds to the nearest division index in the table and turns its length into hertz; for
        // example, a division of 24000 samples at 48 kHz gives 2 Hz. A zero or non-finite length
        // gives 0 Hz.
        const auto index = std::clamp ((int) std::round (division), 0, (int) kNumTimeDivisionsBipolar - 1);
        const auto d = QXVMappingHelpers::samples_per_time_division_bipolar (rate, (QXVTimeDivisionBipolar) index, bpm);
        return d == 0.0 || ! std::isfinite (d) ? 0.0f : (float) (rate / d);
    };
    // Mapping 1 reads Frequency as a note step and mapping 3 as a tempo division; the other
    // mappings leave the value as mapped.
    if (fm == 1)
        P[Frequency] = noteStepToHz (P[Frequency]);
    else if (fm == 3)
        P[Frequency] = bipolarFrequency (P[Frequency]);

    // The range is the highest frequency the mapping reaches. For notes, step 109 is note 108, 440
    // × 2^(39/12) ≈ 4186 Hz; for tempo it is the kBipolar1_128 division; otherwise it is the
    // mapping's end.
    if (fm == 1)
        mFrequencyRangeHz = noteStepToHz (109.0f);
    else if (fm == 3)
        mFrequencyRangeHz = bipolarFrequency ((float) kBipolar1_128);
    else if (auto* frequency = mParameterHandler->getParameterPointer (Frequency))
        mFrequencyRangeHz = frequency->getCurrentMapping().end;

    // 3. DelayTime in seconds.
    if (dm > 0)
    {
        // Index 0 means no delay. Index i selects division i - 1, capped at the last one, and its
        // length in samples is divided by the rate to give seconds.
        const auto i = (int) std::nearbyint (P[DelayTime]);
        P[DelayTime] = i <= 0 ? 0.0f
                              : (float) (QXVMappingHelpers::samples_per_time_division (rate, (QXVTimeDivision) std::min (i - 1, (int) kNumTimeDivisions - 1), bpm)
                                         / rate);
    }

    // 4. ModRate in hertz.
    if (mappingOf (ModRate) > 0)
    {
        // The inverted division becomes a rate in hertz; a length that is not positive gives 0 Hz.
        const auto index = std::clamp ((int) std::round (P[ModRate]), 0, (int) kNumTimeDivisionsInverted - 1);
        const auto d = QXVMappingHelpers::samples_per_time_division_inverted (rate, (QXVTimeDivisionInverted) index, bpm);
        P[ModRate] = d > 0.0 ? (float) (rate / d) : 0.0f;
    }

    // 5. The block's switches.
    const int style = std::clamp ((int) mLivePropertyCache.mShiftMode.get().load(), 0, 2);
    const int mapping = std::clamp (fm, 0, 3);
    const int source = std::clamp ((int) mLivePropertyCache.mFMSource.get().load(), 0, 6);
    const bool softSync = mLivePropertyCache.mSoftSyncActive.get().load();
    const bool leftInvert = mLivePropertyCache.mLeftInvertActive.get().load();
    const bool rightInvert = mLivePropertyCache.mRightInvertActive.get().load();
    const bool crossFeedback = mLivePropertyCache.mCrossFeedbackActive.get().load();
    const bool modBypass = mLivePropertyCache.mModBypassActive.get().load();
    const bool stereoRandomize = mLivePropertyCache.mStereoRandomizeActive.get().load();
    const bool snapped = mappingOf (ModShape) > 0;
    // Positive values add 1 and negative ones give a reciprocal: 2 gives 3, -2 gives 1/3 and 0
    // gives 1.
    const float ratio = P[FMRatio] > 0.0f ? P[FMRatio] + 1.0f : (P[FMRatio] < 0.0f ? 1.0f / (1.0f - P[FMRatio]) : 1.0f);

    // 6. Structural changes reset the core's signal state; cross feedback and mapping switches also
    // clear the delay line.
    if (mMappingChanged || crossFeedback != settings.crossFeedback)
        mCore.reset (true);
    else if (style != settings.mShiftStyle || source != settings.mFMSource || softSync != settings.mSoftSyncActive
             || leftInvert != settings.leftInvert || rightInvert != settings.rightInvert)
        mCore.reset (false);

    // 7. The right LFO leaves the left one's random points.
    auto& lfoL = mCore.getLFO (0);
    auto& lfoR = mCore.getLFO (1);
    // Shuffling happens only on the switch to stereo randomize. While it is off, the right LFO
    // copies the left one's random state on each call.
    if (stereoRandomize && ! settings.stereoRandomize)
    {
        lfoR.shuffleRandom();
        lfoR.shuffleRandom();
    }

    // 8. LFOs.
    if (modBypass)
    {
        // With modulation bypassed, both LFO offsets are 0 and the LFOs are not advanced.
        mCore.setLFOValues ({ { 0.0f, 0.0f } });
    }
    else
    {
        for (size_t c = 0; c < 2; ++c)
        {
            auto& lfo = mCore.getLFO (c);
            lfo.mSnap = snapped;
            if (snapped)
                lfo.mSnapShape = (int) std::round (P[ModShape]);
            lfo.mRate = (double) P[ModRate];
            // The phase offset is split evenly: half ahead on the left, half behind on the right.
            lfo.mPhaseOffset = (double) (c == 0 ? P[ModPhaseOffset] / 2.0f : -P[ModPhaseOffset] / 2.0f);
            lfo.mShape = P[ModShape];
            lfo.mRandomAmount = P[ModRandomize];
            lfo.mDepth = 1.0f;
            // The fade fields are reset on each call, so each LFO runs at full depth and gain.
            lfo.mFadeLength = 0;
            lfo.mFadeActive = false;
            lfo.mFadeOut = false;
            lfo.mFadeCounter = 0;
            lfo.mFadeGain = 1.0f;
        }
        if (! stereoRandomize)
        {
            // Copying the left LFO's random state keeps both sides on the same random sequence.
            lfoR.mRandomIndex = lfoL.mRandomIndex;
            lfoR.mRandomA = lfoL.mRandomA;
            lfoR.mRandomB = lfoL.mRandomB;
            lfoR.mPreviousRandomA = lfoL.mPreviousRandomA;
            lfoR.mPreviousRandomB = lfoL.mPreviousRandomB;
            lfoR.mRandomChanged = false;
        }
        // Subtracting 0.5 centres the LFO value before scaling; for example, 0.75 at a depth of
        // 0.4 gives 0.1.
        const auto valueL = (lfoL.getNextSample ((double) numSamples) - 0.5f) * P[ModDepth];
        const auto valueR = (lfoR.getNextSample ((double) numSamples) - 0.5f) * P[ModDepth];
        mCore.setLFOValues ({ { valueL, valueR } });
    }

    // 9. FM low-pass: fixed for the oscillator sources, FMFilter for the signal sources.
    const float cutoff = source < NoiseSource ? 5000.0f : P[FMFilter];
    // x maps the cutoff logarithmically from 0 at 20 Hz to 1 at 20 kHz, and Q falls from about
    // 0.707 to 0.25. At 5 kHz, x ≈ 0.80 and Q ≈ 0.34.
    const float x = cutoff <= 20.0f ? 0.0f : (cutoff >= 20000.0f ? 1.0f : std::log10 ((cutoff - 20.0f) / 19980.0f * 999.0f + 1.0f) / 3.0f);
    mCore.setFMFilter (LowPass, immediate, cutoff, 0.70710677f - 0.45710677f * x);

    // 10, 11. FM amount, ratio and wavetable.
    setRamp (mCore, QXVOrbitone::FMAmountRamp, P[FMAmount], immediate);
    setRamp (mCore, QXVOrbitone::FMRatioRamp, ratio, immediate);
    // EvenSource reads the even table; every other source reads the sine table.
    const float* table = source == EvenSource ? QXVOscLookupTables::even_osc_table.data() : QXVOscLookupTables::sine_table.data();
    mCore.setFMWavetable (table);

    // 12. Shift frequencies, in the logarithmic domain where the LFOs and the spread act.
    const float M = settings.frequencyRange;
    const float K = mCore.getDisplayState().curveExponent;
    const float B = std::pow (10.0f, K);
    const float F = P[Frequency];
    const float sigma = F >= 0.0f ? 1.0f : -1.0f;
    // z0 places Frequency on a log curve where 0.5 is 0 Hz, 1 is +M and 0 is -M, with B = 10^K
    // setting the steepness. If K were 1, F = M/2 would give 0.5 + 0.5 × log10(5.5) ≈ 0.87.
    const float z0 = M > 0.0f ? 0.5f + 0.5f * sigma * std::log10 (std::abs (F) / M * (B - 1.0f) + 1.0f) / K : 0.5f;
    // The LFO values and the spread move the position on this curve, not the hertz value; the
    // spread pushes each side FrequencySpread/16 apart.
    const float zL = z0 + mCore.getLFOValues()[0] - P[FrequencySpread] / 16.0f;
    const float zR = z0 + mCore.getLFOValues()[1] + P[FrequencySpread] / 16.0f;
    const auto toHz = [M, B] (float z) {
        // toHz inverts the curve on each side of 0.5, giving +M at z = 1 and -M at z = 0.
        return z > 0.5f ? M * (std::pow (B, 2.0f * z - 1.0f) - 1.0f) / (B - 1.0f) : -M * (std::pow (B, 1.0f - 2.0f * z) - 1.0f) / (B - 1.0f);
    };
    // Inverting a side flips the sign of its shift frequency as well as its FM gain.
    const std::array<float, 2> channelGains { { leftInvert ? -1.0f : 1.0f, rightInvert ? -1.0f : 1.0f } };
    mCore.setFMChannelGains (channelGains);
    const float nyquist = mCore.getNyquist();
    // The shifts are clamped to plus or minus the core's Nyquist frequency.
    const float fL = std::clamp (toHz (zL) * channelGains[0], -nyquist, nyquist);
    const float fR = std::clamp (toHz (zR) * channelGains[1], -nyquist, nyquist);

    // 13. The anti-fold high-pass follows downward shifts.
    mCore.setAntiFoldCutoffs (fL, fR, immediate);

    // 14, 15. Style, saturation gain, shift frequencies and the stereo phase offset.
    mCore.setRingMode (style == RingModulation);
    mCore.setSaturationGain (style == FrequencyShift ? 1.0f : (style == RingModulation ? juce::MathConstants<float>::halfPi : 2.0f));
    setRamp (mCore, QXVOrbitone::LeftFrequencyRamp, fL, immediate);
    setRamp (mCore, QXVOrbitone::RightFrequencyRamp, fR, immediate);
    // The stereo phase offset is split as -0.25 and +0.25 of the value for left and right.
    setRamp (mCore, QXVOrbitone::LeftPhaseOffsetRamp, -0.25f * P[StereoPhaseOffset], immediate);
    setRamp (mCore, QXVOrbitone::RightPhaseOffsetRamp, 0.25f * P[StereoPhaseOffset], immediate);

    // 16. The shift display's record.
    const auto& display = mCore.getDisplayState();
    // The display spans 1.5 times the frequency range.
    const float displayRange = 1.5f * mFrequencyRangeHz;
    // The core's display state is published only when a shown value has changed, so the audio
    // thread rarely writes it.
    if (F != display.frequency || fL != display.leftShift || fR != display.rightShift || displayRange != display.displayRange
        || P[Feedback] != display.feedback || crossFeedback != display.crossFeedback || style != display.shiftStyle
        || P[StereoPhaseOffset] != display.stereoOffset)
    {
        mCore.publishDisplayState (
            { F, fL, fR, mapping, displayRange, mCore.getFrequencyCurveExponent(), P[Feedback], P[StereoPhaseOffset], crossFeedback, style });
    }
    float normalisedFeedback = 0.0f;
    // Feedback is normalised to 0..1 through its current mapping's range; without the parameter
    // the value stays 0.
    if (auto* feedbackParameter = mParameterHandler->getParameterPointer (Feedback))
        normalisedFeedback = (float) feedbackParameter->getCurrentMapping().range.convertTo0to1 ((double) P[Feedback]);
    _publishShiftDisplayRecord (
        { fL, fR, mapping, displayRange, mCore.getFrequencyCurveExponent(), crossFeedback, normalisedFeedback, (float) bpm, (float) rate });

    // 17. Cross feedback.
    mCore.setCrossFeedback (crossFeedback);

    // 18. Saturation drive and the feedback envelope.
    const float drive = 2.0f * std::max (0.0f, P[Feedback] - 1.0f);
    // Drive is 0 up to a Feedback of 1 and grows by 2 per unit above it. For example, a delay of
    // 0.5 with a Feedback of 1.25 gives a drive of 0.5 and a release of 1 + 0.975 + 0.05 = 2.025.
    mCore.setFeedbackEnvelopeRelease (2.0f * P[DelayTime] + 1.95f * drive + 0.05f);

    // 19. Feedback band-pass.
    mCore.setFeedbackBand (P[FeedbackFilterFrequency], P[FeedbackFilterBandWidth], immediate);

    // 20. Delay time and feedback gain; the loop gain stays below 1.
    const float coreRate = mCore.getSampleRate();
    // The delay is held between one core sample and 24 seconds; the check below catches rounding
    // that leaves t under one sample.
    float t = std::min (24.0f, std::max (1.0f / coreRate, P[DelayTime]));
    if (t * coreRate < 1.0f)
        t = 1.0f / coreRate;
    const float a = P[Feedback] > 1.0f ? 1.0f : std::abs (P[Feedback]);
    // For a feedback of 0.5 the curve gives 1 - |√2 - 1| ≈ 0.586, which becomes ≈ 0.513 after the
    // frequency-shift scale of 0.875.
    float gain = riseCurve (std::min (1.0f, P[Feedback]), a);
    gain *= style == FrequencyShift ? 0.875f : (style == RingModulation ? 0.9375f : 1.0f);
    gain = std::min (0.999999f, gain);
    mCore.setDelayRampValue (QXVSimpleDelay::LeftTimeRamp, t, immediate);
    mCore.setDelayRampValue (QXVSimpleDelay::RightTimeRamp, t, immediate);
    mCore.setDelayRampValue (QXVSimpleDelay::FeedbackGainRamp, gain, immediate);

    // 21. Saturation amount.
    setRamp (mCore, QXVOrbitone::DriveRamp, riseCurve (drive, std::abs (drive)), immediate);

    // 22. What this step applied; the core processes with the new style, source and soft sync.
    mCore.applySettings ({ P[Frequency], P[FrequencySpread], P[StereoPhaseOffset], softSync, leftInvert, rightInvert, style, mapping, P[FMAmount],
                 ratio, P[FMFilter], source, P[Feedback], P[DelayTime], P[FeedbackFilterFrequency], P[FeedbackFilterBandWidth],
                 crossFeedback, P[ModDepth], mFrequencyRangeHz, numSamples, snapped, modBypass, stereoRandomize, P[ModRate],
                 P[ModPhaseOffset], P[ModShape], P[ModRandomize], 1.0f, 0 });

    // 23. A mapping switch re-aligns every phase with the host position.
    if (mMappingChanged)
    {
        // The host position is scaled to oversampled samples, because the core counts time at its
        // own rate.
        mCore.setTimeInSamples ((double) _getHostPosition() * (double) _getOversamplingFactor(), true);
        mMappingChanged = false;
    }
}

//==============================================================================
juce::int64 QXVOrbitoneNode::_getHostPosition()
{
    // A position already held for this block is returned without asking the play head again.
    if (mCurrentBlockPosition.has_value())
        return *mCurrentBlockPosition;

    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
        {
            // A play head without a sample time reports 0.
            const auto samples = position->getTimeInSamples().orFallback (0);
            mCurrentBlockPosition = samples;
            return samples;
        }

    // Without a play head or a position, the previous block's position is used, or 0 if there is
    // none.
    return mPreviousBlockPosition.value_or (0);
}

void QXVOrbitoneNode::_resetDSP() noexcept
{
    // reset(true) also clears the delay line, as structural changes do in step 6.
    mCore.reset (true);
    mDryDelay.reset();
    mOversampler.reset();
    // Leaving the rest state makes the next block run the core even on silent input.
    mCoreAtRest = false;
    mQuietSamples = 0;
}

void QXVOrbitoneNode::playbackStartSync()
{
    // The parameters are applied with immediate set and a step of 0 samples before the core's time
    // is aligned with the host.
    _setOrbitoneParams (0, true);
    mCore.setTimeInSamples ((double) _getHostPosition() * (double) _getOversamplingFactor(), true);
    // A tempo resync in this block forces the reset even when the start-reset setting is off.
    if (isNodeStartResetOn() || mTempoResyncThisBlock)
        mPlaybackResetHelper->mResetFunction();
}

void QXVOrbitoneNode::playbackEnded()
{
    if (! isNodeStopResetOn())
        return;
    // Starting the fades lets the finished input fade run the DSP reset in a later sub-block.
    mPlaybackResetHelper->startStopFades();
}

void QXVOrbitoneNode::flushAndResync (bool timelineJumped)
{
    bool synced = false;
    if (auto* frequency = mParameterHandler->getParameterPointer (Frequency))
        synced = frequency->getCurrentMapping().mappingID.toString().containsIgnoreCase ("Sync");
    mCore.setTimeInSamples ((double) _getHostPosition() * (double) _getOversamplingFactor(), synced || ! timelineJumped);
}

void QXVOrbitoneNode::stateInformationUpdated (bool)
{
    auto& handler = *mParameterHandler;
    if (mIsNodePrepared && mProcessorInterface != nullptr)
    {
        const auto hostRate = getProcessorInterface() != nullptr ? (float) mProcessorInterface->getProcessor()->getSampleRate() : 0.0f;
        const auto hostBlock = getProcessorInterface() != nullptr ? (float) mProcessorInterface->getProcessor()->getBlockSize() : 0.0f;
        // length is the host block's duration at the node's rate; a 512-sample block at 44.1 kHz,
        // with the node at 88.2 kHz, gives 1024.
        const int length = hostRate > 0.0f ? (int) std::floor (hostBlock / hostRate * (float) getSampleRate()) : 0;
        for (int slot = 0; slot < handler.getNumSlots(); ++slot)
            if (auto* parameter = handler.getParameterPointer (slot))
                parameter->resetSmoothing (length);
    }

    for (int slot = 0; slot < handler.getNumSlots(); ++slot)
        if (auto* parameter = handler.getParameterPointer (slot))
        {
            const auto& info = parameter->getParamInfo();
            // Only parameters with two or more mappings have a mapping to restore.
            if (info.mappings.size() < 2)
                continue;
            const auto value = mNodeState.getProperty (info.currentMappingPropertyID);
            // Switched under the block's lock, so no block sees half a switch; told after it.
            parameter->setNotificationsDeferred (true);
            {
                const juce::ScopedLock lock (getCallbackLock());
                // A missing property selects mapping 0.
                parameter->setCurrentMappingSkipModel (value.isVoid() ? 0 : (int) value);
            }
            parameter->setNotificationsDeferred (false);
        }
}

//==============================================================================
bool QXVOrbitoneNode::ShiftDisplayRecord::operator== (const ShiftDisplayRecord& other) const noexcept
{
    // The comparison uses exact float equality, so any change, however small, counts as new and is
    // published.
    return leftShift == other.leftShift && rightShift == other.rightShift && mapping == other.mapping
           && displayRange == other.displayRange && curveExponent == other.curveExponent && crossFeedback == other.crossFeedback
           && feedback == other.feedback && bpm == other.bpm && sampleRate == other.sampleRate;
}

void QXVOrbitoneNode::_publishShiftDisplayRecord (const ShiftDisplayRecord& record) noexcept
{
    // Audio thread: no lock, no allocation. Unchanged records are not published again.
    if (mShiftDisplayPublished && record == mLastPublishedShiftDisplay)
        return;

    mPublishedShiftDisplay.publish (record);
    // The last published copy stays on the audio thread for the next comparison.
    mLastPublishedShiftDisplay = record;
    mShiftDisplayPublished = true;
    // Release order makes the record written above visible to a thread that reads this flag with
    // acquire.
    mShiftDisplayDirty.store (true, std::memory_order_release);
}

