/*
 * Implements the shared node base. Construction sizes the channel records from the bus layout,
 * seeds the meter entries, creates the parameter and voiced-mod handlers, and creates a listener
 * that copies the global playback reset settings into atomics. The message thread calls
 * connectionChanged, reset, playbackChanged and copyValueTree; these only record connections,
 * raise flags or edit the node tree. A derived node calls runBlockStart at the start of each
 * block; it rolls the per-block tempo and position caches on and then consumes those flags in a
 * fixed order. getCurrentBPM keeps the host tempo once it has read it in a block and otherwise
 * falls back to the previous block's tempo or a default.
 */
#include "QXVProcessorNodeBase.h"

#include "QXVAudioGraphManagerInterface.h"
#include "QXVNodeHandler_Parameters.h"
#include "QXVNodeHandler_VoicedMods.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "parameters/QXVParameter.h"

#include <cmath>

namespace
{
// Tempo used when the host reports no usable tempo, or when there is no host position and no
// previous block's tempo.
constexpr float DEFAULT_BPM = 120.0f;
} // namespace

//==============================================================================
QXVProcessorNodeBase::GlobalSettingsMirror::GlobalSettingsMirror (QXVProcessorNodeBase& owner) : mOwner (owner)
{
    // The global tree is reached through the processor interface. When either link is null, the
    // mirror listens to nothing and _update writes the defaults.
    if (auto* processor = owner.getProcessorInterface())
        if (auto* globalInfo = processor->getGlobalInfo())
            mGlobalTree = &globalInfo->getGlobalValueTree();

    if (mGlobalTree != nullptr)
        mGlobalTree->addListener (this);
    // Runs once here so the atomics hold the tree's current values before any property change
    // arrives.
    _update();
}

QXVProcessorNodeBase::GlobalSettingsMirror::~GlobalSettingsMirror()
{
    // Removes itself so the tree keeps no pointer to this mirror after it is destroyed.
    if (mGlobalTree != nullptr)
        mGlobalTree->removeListener (this);
}

void QXVProcessorNodeBase::GlobalSettingsMirror::_update()
{
    using namespace QXVNodeBaseDefines;
    // A missing property and a missing tree both yield the default given by the caller.
    const auto read = [this] (const juce::Identifier& key, bool fallback) {
        return mGlobalTree != nullptr ? (bool) mGlobalTree->getProperty (key, fallback) : fallback;
    };
    // Relaxed ordering suffices because each flag is a standalone boolean, and no other data is
    // published along with it.
    mOwner.mNodeStartReset.store (read (NODE_START_RESET, NODE_START_RESET_DEFAULT), std::memory_order_relaxed);
    mOwner.mNodeStopReset.store (read (NODE_STOP_RESET, NODE_STOP_RESET_DEFAULT), std::memory_order_relaxed);
}

void QXVProcessorNodeBase::GlobalSettingsMirror::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only the two reset properties of the global tree itself trigger a refresh. Changes in child
    // trees, or to other properties, are ignored.
    if (mGlobalTree != nullptr && tree == *mGlobalTree
        && (property == QXVNodeBaseDefines::NODE_START_RESET || property == QXVNodeBaseDefines::NODE_STOP_RESET))
        _update();
}

// A redirected tree may hold different values, so both flags are read again.
void QXVProcessorNodeBase::GlobalSettingsMirror::valueTreeRedirected (juce::ValueTree&) { _update(); }

//==============================================================================
QXVProcessorNodeBase::QXVProcessorNodeBase (QXVProcessorInterface* processorInterface, const BusesProperties& buses, int nodeID,
                                            const juce::Identifier& nodeName, int numParameterSlots)
    : QXVProcessorNodeDeepBase (buses),
      QXVProcessorAccess (processorInterface),
      mNodeID (nodeID),
      mNodeState (nodeName)
{
    // One record per channel of the bus layout; jmax keeps a negative count from turning into a
    // huge size_t.
    mInputChannelDetails.resize ((size_t) juce::jmax (0, getTotalNumInputChannels()));
    mOutputChannelDetails.resize ((size_t) juce::jmax (0, getTotalNumOutputChannels()));

    // The four meter entries start at silence.
    for (const auto* key : { &INPUT_AMP_LEFT, &INPUT_AMP_RIGHT, &OUTPUT_AMP_LEFT, &OUTPUT_AMP_RIGHT })
        mMeterValues[*key].store (0.0f);

    // The parameter handler gets the slot count chosen by the derived node.
    mParameterHandler = std::make_unique<QXVNodeHandler_Parameters> (*this, numParameterSlots);
    mVoicedModsHandler = std::make_unique<QXVNodeHandler_VoicedMods> (this);
    mNodeState.setProperty (QXVNodeBasePropertyIdentifiers[1], "DEFAULT", nullptr);
    // Built last because its constructor reads the processor interface and writes the owner's
    // reset atomics through mOwner.
    mGlobalSettingsMirror = std::make_unique<GlobalSettingsMirror> (*this);
}

QXVProcessorNodeBase::~QXVProcessorNodeBase()
{
    // The handlers listen to the node state: they go before it does.
    mGlobalSettingsMirror.reset();
    // Teardown order is fixed: the mirror first, then the parameter handler, then the voiced-mod
    // handler, all before the member destructors destroy the node state.
    mParameterHandler.reset();
    mVoicedModsHandler.reset();
}

//==============================================================================
void QXVProcessorNodeBase::prepareToPlay (double sampleRate, int)
{
    // Host rate and block size come from the enclosing processor. Without one, both are zero and
    // the ramp length becomes zero.
    auto* host = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;
    const double hostRate = host != nullptr ? host->getSampleRate() : 0.0;
    const int hostBlockSize = host != nullptr ? host->getBlockSize() : 0;

    // One host block, counted in node (oversampled) samples. Computed in double: a float quotient
    // makes 512 samples at 44.1 kHz oversampled twice one sample short of the block.
    const int rampLength = hostRate > 0.0 ? (int) std::floor (sampleRate * (double) hostBlockSize / hostRate + 1.0e-9) : 0;

    // Example: host at 44100 Hz with 512-sample blocks and the node at 88200 Hz gives 88200 * 512
    // / 44100 = 1024 node samples. Empty slots are skipped.
    for (int slot = 0; slot < mParameterHandler->getNumSlots(); ++slot)
        if (auto* parameter = mParameterHandler->mParameters[(size_t) slot])
            parameter->resetSmoothing (rampLength);

    // The sample rate is truncated to whole samples before it reaches each ring.
    for (auto& ring : mCircularBuffers)
        ring->prepare ((int) sampleRate);

    // A prepared node starts from a clean state: a reset asked for before the preparation is done.
    mResetPending = false;
}

// Only the prepared flag is cleared; handlers, rings and channel records stay for the next
// prepareToPlay.
void QXVProcessorNodeBase::releaseResources() { mIsNodePrepared = false; }

void QXVProcessorNodeBase::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

// Only raises the flag. The flush itself happens on the audio thread in runBlockStart, which
// clears the flag.
void QXVProcessorNodeBase::reset() { mResetPending = true; }

void QXVProcessorNodeBase::playbackChanged (QXVPlaybackState state)
{
    // Start and stop are latched separately, so if both arrive between two blocks, the next block
    // handles both. Other states change nothing.
    if (state == QXVPlaybackStarted)
        mPlaybackStartPending = true;
    else if (state == QXVPlaybackStopped)
        mPlaybackStopPending = true;
}

juce::String QXVProcessorNodeBase::getCustomizableDisplayName()
{
    const auto& names = QXVNodeBaseDefines::QXVNodeDisplayNames;
    // An id outside the table falls back to its first entry, so any id still yields a name.
    return names[juce::isPositiveAndBelow (mNodeID, (int) names.size()) ? (size_t) mNodeID : 0];
}

//==============================================================================
void QXVProcessorNodeBase::connectionChanged (QXVInputOutput side, QXVAddOrRemove action, int channel, QXVNodeAndChannel otherEnd)
{
    // Both sides share one record layout; side picks which vector is edited.
    auto& records = side == QXVOutput ? mOutputChannelDetails : mInputChannelDetails;
    // Channels outside the node's records are refused rather than written past the end.
    if (! juce::isPositiveAndBelow (channel, (int) records.size()))
        return;

    auto& record = records[(size_t) channel];
    if (action == QXVAdd)
    {
        // Duplicates are kept: an end added twice needs two removals before the channel reads as
        // unconnected.
        record.connections.push_back (otherEnd);
        record.connected = true;
    }
    else
    {
        // Removing an end that was never added leaves the list unchanged and only recomputes the
        // flag.
        const auto found = std::find (record.connections.begin(), record.connections.end(), otherEnd);
        if (found != record.connections.end())
            record.connections.erase (found);
        record.connected = ! record.connections.empty();
    }
}

const QXVChannelDetails& QXVProcessorNodeBase::getChannelDetails (QXVInputOutput side, int channel) const
{
    // A shared default record answers channels out of range, so callers always receive a reference
    // they can read.
    static const QXVChannelDetails none;
    const auto& records = side == QXVOutput ? mOutputChannelDetails : mInputChannelDetails;
    return juce::isPositiveAndBelow (channel, (int) records.size()) ? records[(size_t) channel] : none;
}

int QXVProcessorNodeBase::getNumChannelDetails (QXVInputOutput side) const noexcept
{
    return (int) (side == QXVOutput ? mOutputChannelDetails : mInputChannelDetails).size();
}

//==============================================================================
float QXVProcessorNodeBase::getCurrentBPM()
{
    // Audio thread: the session's scalar arrives through an atomic, never from its tree.
    auto* session = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr;
    // Without session info the scalar is 1, and the host tempo passes through unchanged.
    const double scalar = session != nullptr ? (double) session->getGlobalBPMScalar() : 1.0;

    double bpm = DEFAULT_BPM;
    // A tempo already read in this block is reused and scaled by the current scalar.
    if (mCurrentBlockBPM.has_value())
        return (float) (scalar * *mCurrentBlockBPM);

    auto* hostPlayHead = getPlayHead();
    const auto position = hostPlayHead != nullptr ? hostPlayHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo> {};
    // Example: the host reports 0 or NaN bpm, so 120 is cached, and with a scalar of 0.5 the call
    // returns 60.
    if (position.hasValue())
    {
        const auto hostBpm = position->getBpm();
        bpm = hostBpm.hasValue() && std::isfinite (*hostBpm) && *hostBpm > 0.0 ? *hostBpm : (double) DEFAULT_BPM;
        mCurrentBlockBPM = (float) bpm;
    }
    else if (mPreviousBlockBPM.has_value())
    {
        // Without a host position the previous block's tempo is used but not cached, so a later
        // call in the same block asks the host again.
        bpm = *mPreviousBlockBPM;
    }

    return (float) (scalar * bpm);
}

void QXVProcessorNodeBase::runBlockStart (const juce::AudioBuffer<float>& buffer)
{
    assertUserPropertiesNotUsingDefault();

    // The caches roll over before this block's hooks can call getCurrentBPM, so the block's first
    // call reads the host afresh.
    mPreviousBlockBPM = mCurrentBlockBPM;
    mCurrentBlockBPM.reset();
    mPreviousBlockPosition = mCurrentBlockPosition;
    mCurrentBlockPosition.reset();

    // The resync request is copied for the whole block, so derived code can still see it after the
    // pending flag is cleared below.
    mTempoResyncThisBlock = mTempoResyncPending.load();
    if (mPlaybackStartPending.load() || mTempoResyncThisBlock)
    {
        // Mapped parameters are initialised before the derived start sync runs.
        initMappedParameters();
        playbackStartSync();
    }
    mTempoResyncPending = false;
    mPlaybackStartPending = false;

    // Both requests are taken (and cleared) every block, so one flush serves them together.
    const bool resetRequested = mResetPending.exchange (false);
    const bool unbypassRequested = mUnbypassPending.exchange (false);
    // The derived flush receives whether the timeline just skipped; without a processor interface
    // it receives false.
    if (resetRequested || unbypassRequested)
        flushAndResync (mProcessorInterface != nullptr && mProcessorInterface->didTimelineJustSkip());

    // The parameter pull sees parameters that were already reinitialised or flushed above.
    processMappedParameters (buffer);

    // The ended hook runs after this block's parameters are pulled. exchange reads and clears the
    // flag in one step.
    if (mPlaybackStopPending.exchange (false))
        playbackEnded();
}

//==============================================================================
void QXVProcessorNodeBase::copyValueTree (juce::ValueTree source, bool ignoreLocks)
{
    // An invalid source leaves the node state untouched.
    if (! source.isValid())
        return;

    auto* session = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr;

    if (! ignoreLocks && session != nullptr)
    {
        auto& sessionTree = session->getValueTree();
        // Locks live in a session child whose type is the prefix followed by this node's id; for
        // example, id 3 gives the prefix plus "3".
        const auto lockedType = QXVSessionInfoDefines::LOCKED_PROPS_PREFIX + juce::String (mNodeID);
        auto locked = sessionTree.getChildWithName (lockedType);
        // A missing lock child is created empty, so the loop below then keeps nothing.
        if (! locked.isValid())
        {
            locked = juce::ValueTree (lockedType);
            sessionTree.appendChild (locked, nullptr);
        }

        for (int i = 0; i < locked.getNumProperties(); ++i)
        {
            const auto name = locked.getPropertyName (i);
            // A locked property takes the node's current value over the incoming one, but only if
            // the node already has it. A locked name the node lacks keeps the source's value.
            if ((bool) locked.getProperty (name) && mNodeState.hasProperty (name))
                source.setProperty (name, mNodeState.getProperty (name), nullptr);
        }
    }

    // Properties and children of the node state are replaced by the source's, without an undo
    // manager.
    mNodeState.copyPropertiesAndChildrenFrom (source, nullptr);
}
