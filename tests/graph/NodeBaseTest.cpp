// The node bases: channel records, block-start flags, tempo cache, locked state copies, the
// machine-wide settings mirror, and the node parameter handler on the real effect node.
#include "support/PluginInstances.h"
#include "support/TestEnvironment.h"

#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVSessionInfo.h"
#include "graph/QXVAudioGraphManager.h"
#include "graph/QXVNodeHandler_Parameters.h"
#include "graph/QXVProcessorNodeBase.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManagerInterface.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
using orbitone::test::makeProcessor;
// A play head whose answer the test can change between blocks. It counts every query so a test can
// check that the host is asked only once per block.
struct FakePlayHead : juce::AudioPlayHead
{
    // Returns an empty Optional while hasPosition is false, which the tempo test uses to stand for
    // a block in which the host gives no position.
    juce::Optional<PositionInfo> getPosition() const override
    {
        ++calls;
        return hasPosition ? juce::Optional<PositionInfo> (info) : juce::Optional<PositionInfo> {};
    }
    PositionInfo info;
    bool hasPosition = true;
    // Mutable because getPosition is const but still has to count its calls.
    mutable int calls = 0;
};

// A node base that writes down which of its hooks ran, in order.
class RecordingNode : public QXVProcessorNodeBase
{
public:
    // Two stereo inputs (main and sidechain) give four input channel records, and one stereo
    // output gives two. This is the same shape that FixedAnswersAndDisplayName checks on the real
    // effect node.
    explicit RecordingNode (QXVProcessorInterface* processor)
        : QXVProcessorNodeBase (processor,
                                BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                                3, "QXVOrbitoneNode_Main", 2)
    {
    }

    // Only the base's block-start step runs here, so after a block the log holds exactly the hooks
    // runBlockStart called, in the order it called them.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { runBlockStart (buffer); }
    void prepareStateInformation() override {}
    void stateInformationUpdated (bool) override {}
    void playbackStartSync() override { log.add ("start"); }
    void playbackEnded() override { log.add ("ended"); }
    // Logs the skipped flag as its own word so the two flush variants can be told apart; every
    // case shown expects plain "flush".
    void flushAndResync (bool skipped) override { log.add (skipped ? "flush-skipped" : "flush"); }
    void initMappedParameters() override { log.add ("init"); }
    void processMappedParameters (const juce::AudioBuffer<float>&) override { log.add ("pull"); }
    void initVoicedParameters (int) override {}
    void processVoicedParameters (int) override {}
    void initUserDefinedProperties() override {}
    // Logged like the other hooks because the base calls it at the start of every block, which is
    // why every expected string begins with "assert".
    void assertUserPropertiesNotUsingDefault() override { log.add ("assert"); }

    // Clears the log first, so the returned string holds only this block's hooks joined by spaces,
    // for example "assert pull".
    juce::String runBlock()
    {
        log.clear();
        // Four channels of 16 zeroed samples, one for each input channel of the bus layout.
        juce::AudioBuffer<float> buffer (4, 16);
        juce::MidiBuffer midi;
        processBlock (buffer, midi);
        return log.joinIntoString (" ");
    }

    juce::StringArray log;
};
} // namespace

// Checks the fixed answers of the real effect node with ID 3, and checks that the display name
// stays empty both for that node and for a node whose state tree was swapped for one of another
// type.
TEST (NodeBase, FixedAnswersAndDisplayName)
{
    auto processor = makeProcessor();
    auto* node = processor->getAudioGraphManager()->getNodeProcessor (3);
    ASSERT_NE (node, nullptr);
    EXPECT_TRUE (node->acceptsMidi());
    EXPECT_TRUE (node->producesMidi());
    EXPECT_FALSE (node->isMidiEffect());
    EXPECT_FALSE (node->hasEditor());
    EXPECT_EQ (node->getNumPrograms(), 1);
    EXPECT_EQ (node->getName(), "");
    EXPECT_EQ (node->getCustomizableDisplayName(), "");
    // The state tree's type is the type name handed to the base constructor.
    EXPECT_EQ (node->getNodeState().getType().toString(), "QXVOrbitoneNode_Main");
    EXPECT_EQ (node->getNodeState()["SubPresetName"].toString(), "DEFAULT");
    // Inputs count both stereo buses, main and sidechain, so there are four input records.
    EXPECT_EQ (node->getNumChannelDetails (QXVInput), 4);
    EXPECT_EQ (node->getNumChannelDetails (QXVOutput), 2);
    // Four meter values, as many as there are input channel records.
    EXPECT_EQ (node->mMeterValues.size(), 4u);

    RecordingNode other (processor.get());
    other.mNodeState = juce::ValueTree ("Other");
    EXPECT_EQ (other.getCustomizableDisplayName(), "");
}

// Raises each pending flag in turn and checks two things. One block runs exactly the hooks that
// flag asks for, and the block after it falls back to the idle "assert pull", which shows the flag
// was cleared when it was used.
TEST (NodeBase, BlockStartConsumesPendingFlagsInOrder)
{
    auto processor = makeProcessor();
    RecordingNode node (processor.get());

    // A new node starts with a sync pending, so its first block runs init and start before the
    // parameter pull.
    EXPECT_EQ (node.runBlock(), "assert init start pull") << "the first block after construction synchronises";
    // The steady state: each block only asserts the user properties and pulls the mapped
    // parameters.
    EXPECT_EQ (node.runBlock(), "assert pull");

    struct Case
    {
        std::function<void (RecordingNode&)> raise;
        juce::String expected;
    };
    // Each expected string follows the base's fixed order: assert, then init and start, then
    // flush, then pull, and "ended" comes last, after the pull. An unknown playback state such as
    // 7 raises nothing. A pending tempo resync takes the same path as a start. A reset and a
    // pending unbypass each ask for a flush, and raised together they still flush only once.
    const Case cases[] = {
        { [] (RecordingNode& n) { n.playbackChanged (QXVPlaybackStarted); }, "assert init start pull" },
        { [] (RecordingNode& n) { n.playbackChanged (QXVPlaybackStopped); }, "assert pull ended" },
        { [] (RecordingNode& n) { n.playbackChanged ((QXVPlaybackState) 7); }, "assert pull" },
        { [] (RecordingNode& n) { n.mTempoResyncPending = true; }, "assert init start pull" },
        { [] (RecordingNode& n) { n.reset(); }, "assert flush pull" },
        { [] (RecordingNode& n) { n.mUnbypassPending = true; }, "assert flush pull" },
        { [] (RecordingNode& n) { n.reset(); n.mUnbypassPending = true; }, "assert flush pull" },
        { [] (RecordingNode& n) {
             // All three flags raised before one block are used up together in that block, and
             // each hook still runs once in the fixed order.
             n.playbackChanged (QXVPlaybackStarted);
             n.playbackChanged (QXVPlaybackStopped);
             n.reset();
         },
          "assert init start flush pull ended" },
    };
    // The cases run one after another on the same node. Each case relies on the previous case's
    // second block having left nothing pending.
    for (const auto& c : cases)
    {
        c.raise (node);
        EXPECT_EQ (node.runBlock(), c.expected);
        EXPECT_EQ (node.runBlock(), "assert pull") << "each flag is consumed once: " << c.expected;
    }
    // After the tempo-resync case has been used up, the per-block resync marker is clear again.
    EXPECT_FALSE (node.mTempoResyncThisBlock);
}

TEST (NodeBase, ConnectionRecordsKeepEveryAddAndDropOneEntryPerRemove)
{
    auto processor = makeProcessor();
    RecordingNode node (processor.get());
    const QXVNodeAndChannel end { 1, 0 };

    // Adding the same end twice keeps two entries rather than merging them.
    node.connectionChanged (QXVInput, QXVAdd, 0, end);
    node.connectionChanged (QXVInput, QXVAdd, 0, end);
    EXPECT_EQ (node.getChannelDetails (QXVInput, 0).connections.size(), 2u);

    // One remove drops only one of the two matching entries, so the channel still counts as
    // connected.
    node.connectionChanged (QXVInput, QXVRemove, 0, end);
    EXPECT_TRUE (node.getChannelDetails (QXVInput, 0).connected);
    // An end that differs only in its channel does not match, so nothing is removed.
    node.connectionChanged (QXVInput, QXVRemove, 0, { 1, 1 });
    EXPECT_EQ (node.getChannelDetails (QXVInput, 0).connections.size(), 1u) << "removing an unknown end changes nothing";
    node.connectionChanged (QXVInput, QXVRemove, 0, end);
    // The connected flag turns false only when the last entry is gone.
    EXPECT_FALSE (node.getChannelDetails (QXVInput, 0).connected);

    node.connectionChanged (QXVOutput, QXVAdd, 1, { 4, 1 });
    EXPECT_TRUE (node.getChannelDetails (QXVOutput, 1).connected);
    // The same index on the input side stays untouched by the output add.
    EXPECT_FALSE (node.getChannelDetails (QXVInput, 1).connected) << "sides are kept apart";

    // Channels outside the records are refused instead of written past the end.
    node.connectionChanged (QXVOutput, QXVAdd, 2, { 4, 2 });
    // Index -1 on the input side is refused in the same way as channel 2 on the output side, one
    // past its two records.
    node.connectionChanged (QXVInput, QXVAdd, -1, { 4, 2 });
    EXPECT_FALSE (node.getChannelDetails (QXVOutput, 2).connected);
}

TEST (NodeBase, TempoComesFromTheHostOncePerBlockTimesTheSessionScalar)
{
    auto processor = makeProcessor();
    RecordingNode node (processor.get());
    auto& session = processor->getSessionInfo()->getValueTree();

    // Without a play head the tempo reads as 120 times the scalar, which is still 1 here.
    EXPECT_FLOAT_EQ (node.getCurrentBPM(), 120.0f) << "no play head";
    session.setProperty ("GLOBAL_BPM_SCALAR", 2.0, nullptr);
    // The scalar is applied on each call, without a block: 120 × 2 = 240.
    EXPECT_FLOAT_EQ (node.getCurrentBPM(), 240.0f);

    FakePlayHead playHead;
    playHead.info.setBpm (90.0);
    node.setPlayHead (&playHead);
    // The block asks the play head once and caches 90, and 90 × 2 = 180.
    node.runBlock();
    EXPECT_FLOAT_EQ (node.getCurrentBPM(), 180.0f);
    // A host tempo change in the middle of a block is not seen until the next block starts.
    playHead.info.setBpm (100.0);
    EXPECT_FLOAT_EQ (node.getCurrentBPM(), 180.0f) << "one tempo per block";
    EXPECT_EQ (playHead.calls, 1) << "the host is asked once per block";

    node.runBlock();
    // The next block picks up 100, and 100 × 2 = 200.
    EXPECT_FLOAT_EQ (node.getCurrentBPM(), 200.0f);

    playHead.hasPosition = false;
    node.runBlock();
    EXPECT_FLOAT_EQ (node.getCurrentBPM(), 200.0f) << "a block without a position keeps the previous tempo";

    playHead.hasPosition = true;
    // An empty bpm: a position is present but carries no tempo, so the base falls back to 120, and
    // 120 × 2 = 240.
    playHead.info.setBpm ({});
    node.runBlock();
    EXPECT_FLOAT_EQ (node.getCurrentBPM(), 240.0f) << "a position without a tempo reads as 120";

    // The audio side reads the scalar from an atomic: a value the tree cannot use reads as 1.
    session.setProperty ("GLOBAL_BPM_SCALAR", "not a number", nullptr);
    // The block re-reads the scalar, which cannot be parsed and so counts as 1. The play head
    // still gives no tempo, so the result is 120 × 1 = 120.
    node.runBlock();
    EXPECT_FLOAT_EQ (node.getCurrentBPM(), 120.0f);
    // playHead is declared after node and is destroyed first, so the node's pointer to it is
    // cleared before that happens.
    node.setPlayHead (nullptr);
}

TEST (NodeBase, CopyValueTreeKeepsLockedPropertiesUnlessRestoring)
{
    auto processor = makeProcessor();
    auto* node = processor->getAudioGraphManager()->getNodeProcessor (3);
    auto& session = processor->getSessionInfo()->getValueTree();
    auto& state = node->getNodeState();

    // Removes the locks child of node 3 so that the next copy has to create it again.
    session.removeChild (session.getChildWithName ("LOCKED_PROPS_3"), nullptr);
    node->copyValueTree (state.createCopy(), false);
    EXPECT_TRUE (session.getChildWithName ("LOCKED_PROPS_3").isValid()) << "the missing locks child is created";

    auto locks = session.getChildWithName ("LOCKED_PROPS_3");
    // A lock is a boolean property on the LOCKED_PROPS child, named after the state property it
    // guards. NotInState has no counterpart in the node state.
    locks.setProperty ("ShiftMode", true, nullptr);
    locks.setProperty ("NotInState", true, nullptr);
    locks.setProperty ("FMSource", false, nullptr);
    // The current values that the copy must either keep or overwrite.
    state.setProperty ("ShiftMode", 2, nullptr);
    state.setProperty ("FMSource", 3, nullptr);

    // The source lacks ShiftMode and SubPresetName and carries one child.
    juce::ValueTree source ("QXVOrbitoneNode_Main");
    source.setProperty ("FMSource", 5, nullptr);
    source.appendChild (juce::ValueTree ("Child"), nullptr);
    // A non-restoring copy writes each locked property's current value into the source. The
    // source's properties and children then replace those of the state.
    node->copyValueTree (source, false);
    EXPECT_EQ ((int) state["ShiftMode"], 2) << "a locked property keeps its value";
    EXPECT_EQ ((int) source["ShiftMode"], 2) << "and the source receives it";
    EXPECT_EQ ((int) state["FMSource"], 5) << "a lock set to false does not hold";
    // A lock whose property the state lacks adds nothing to it.
    EXPECT_FALSE (state.hasProperty ("NotInState"));
    EXPECT_FALSE (state.hasProperty ("SubPresetName")) << "the copy replaces the whole property set";
    EXPECT_EQ (state.getNumChildren(), 1);

    juce::ValueTree restored ("QXVOrbitoneNode_Main");
    restored.setProperty ("ShiftMode", 1, nullptr);
    // A restoring copy ignores the locks and takes the source as it is, including its lack of
    // children.
    node->copyValueTree (restored, true);
    EXPECT_EQ ((int) state["ShiftMode"], 1) << "a host restore ignores the locks";
    EXPECT_EQ (state.getNumChildren(), 0);
}

TEST (NodeBase, PreparationSizesRampsToOneHostBlockAndRingsToOneSecond)
{
    auto processor = makeProcessor();
    // Host rate 44100 and host block 512, the basis for the ramp lengths below.
    processor->setRateAndBufferSizeDetails (44100.0, 512);
    RecordingNode node (processor.get());
    auto* parameter = processor->getParameterManagerInterface()->getParameterForID (2);
    // Binds handler slot 1 to manager parameter 2 so that prepareToPlay sets that parameter's
    // smoothing.
    node.getParameterHandler().setParameterPointer (1, parameter);
    // One ring buffer so its capacity and reset can be checked.
    node.mCircularBuffers.push_back (std::make_unique<QXVCircularBuffer>());

    // The ramp is 512 host samples × 88200 / 44100 = 1024 samples at the node's rate.
    node.prepareToPlay (88200.0, 256);
    EXPECT_EQ (parameter->getSmoothingLength(), 1024) << "one host block in oversampled samples";
    // The ring holds one second at the node's rate: 88200 samples.
    EXPECT_EQ (node.mCircularBuffers[0]->getCapacity(), 88200);
    EXPECT_FALSE (node.mIsNodePrepared) << "the derived node marks itself prepared";

    node.mCircularBuffers[0]->push (0.5f);
    // Preparing again empties the ring, dropping the pushed sample. The ramp becomes 512 × 48000 /
    // 44100 ≈ 557.3, read as 557.
    node.prepareToPlay (48000.0, 256);
    EXPECT_EQ (node.mCircularBuffers[0]->getNumReady(), 0);
    EXPECT_EQ (parameter->getSmoothingLength(), 557);
}

TEST (NodeBase, BypassedBlockPassesAudioAndKeepsResources)
{
    auto processor = makeProcessor();
    RecordingNode node (processor.get());
    // Set by hand so the test can see that the bypass path leaves it set.
    node.mIsNodePrepared = true;
    juce::AudioBuffer<float> buffer (4, 8);
    for (int channel = 0; channel < 4; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f * (float) (channel + 1), 8);
    juce::MidiBuffer midi;
    // All four channels, sidechain included, must come out exactly as they went in.
    node.processBlockBypassed (buffer, midi);
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_FLOAT_EQ (buffer.getSample (channel, 7), 0.25f * (float) (channel + 1));
    EXPECT_TRUE (node.mIsNodePrepared) << "resources are never freed on the audio thread";
}

TEST (NodeBase, PlaybackResetSettingsAreMirroredForTheAudioThread)
{
    auto processor = makeProcessor();
    auto* node = processor->getAudioGraphManager()->getNodeProcessor (3);
    auto* global = processor->getGlobalInfo();

    // Settings written through setSetting reach the node's mirror.
    global->setSetting ("NODE_START_RESET", false);
    global->setSetting ("NODE_STOP_RESET", true);
    EXPECT_FALSE (node->isNodeStartResetOn());
    EXPECT_TRUE (node->isNodeStopResetOn());

    global->setSetting ("NODE_START_RESET", true);
    // Writing straight into the global tree reaches the mirror too, so the mirror follows the tree
    // and not only setSetting.
    global->getGlobalValueTree().setProperty ("NODE_STOP_RESET", false, nullptr);
    EXPECT_TRUE (node->isNodeStartResetOn());
    EXPECT_FALSE (node->isNodeStopResetOn());

    // Removing the property returns the mirror to the default, which for start-reset is false.
    global->getGlobalValueTree().removeProperty ("NODE_START_RESET", nullptr);
    EXPECT_FALSE (node->isNodeStartResetOn()) << "an absent setting reads as its default";
    // Leaves both settings at the values this test first set.
    global->setSetting ("NODE_START_RESET", false);
    global->setSetting ("NODE_STOP_RESET", true);
}

//==============================================================================
TEST (NodeParameterHandler, BindingWritesCurrentMappingsAndTheTreeSwitchesThem)
{
    auto processor = makeProcessor();
    auto* node = processor->getAudioGraphManager()->getNodeProcessor (3);
    auto* parameters = processor->getParameterManagerInterface();
    auto& state = node->getNodeState();

    // The four parameters with several mappings, with their manager IDs. Each must have a
    // CurrentMapping property equal to that parameter's current mapping index.
    const std::map<juce::String, int> mappingSlots { { "ModRateCurrentMapping", 4 },
                                                     { "ModShapeCurrentMapping", 5 },
                                                     { "FrequencyCurrentMapping", 8 },
                                                     { "DelayTimeCurrentMapping", 16 } };
    for (const auto& [property, slot] : mappingSlots)
    {
        ASSERT_TRUE (state.hasProperty (property)) << property;
        EXPECT_EQ ((int) state[property], parameters->getParameterForID (slot)->getCurrentMappingIndex()) << property;
    }
    // Counts every property whose name ends in CurrentMapping; exactly four must exist.
    int mappingProperties = 0;
    for (int i = 0; i < state.getNumProperties(); ++i)
        mappingProperties += state.getPropertyName (i).toString().endsWith ("CurrentMapping") ? 1 : 0;
    EXPECT_EQ (mappingProperties, 4) << "single-mapping parameters write no property";

    // A snapshot of all 19 parameters' mapping indices before the tree changes.
    std::vector<int> before;
    for (int i = 0; i < 19; ++i)
        before.push_back (parameters->getParameterForID (i)->getCurrentMappingIndex());

    // This switches only parameter 8 to mapping 2. The unrelated ShiftMode change must leave every
    // index as it was.
    state.setProperty ("FrequencyCurrentMapping", 2, nullptr);
    state.setProperty ("ShiftMode", 1, nullptr);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ (parameters->getParameterForID (i)->getCurrentMappingIndex(), i == 8 ? 2 : before[(size_t) i]) << i;

    // A child tree's property of the same name is not the node's.
    auto child = juce::ValueTree ("Child");
    state.appendChild (child, nullptr);
    // Changes on child trees are ignored, so parameter 8 stays at mapping 2.
    child.setProperty ("FrequencyCurrentMapping", 3, nullptr);
    EXPECT_EQ (parameters->getParameterForID (8)->getCurrentMappingIndex(), 2);

    // Slots outside the node's range are ignored rather than written past the end.
    auto& handler = node->getParameterHandler();
    // Slot 19 and slot -1 lie outside the 19 slots. Both binds are dropped and reading those slots
    // returns null.
    handler.setParameterPointer (19, parameters->getParameterForID (0));
    handler.setParameterPointer (-1, parameters->getParameterForID (0));
    EXPECT_EQ (handler.getParameterPointer (19), nullptr);
    EXPECT_EQ (handler.getParameterPointer (-1), nullptr);
    EXPECT_EQ (handler.getNumSlots(), 19);

    // A string that does not convert to a number reads as 0, which selects mapping 0.
    state.setProperty ("FrequencyCurrentMapping", "not a number", nullptr);
    EXPECT_EQ (parameters->getParameterForID (8)->getCurrentMappingIndex(), 0) << "an unreadable index selects mapping 0";
}

namespace
{
// Notes whether another thread could take the node's callback lock while the listener ran.
struct LockProbe : QXVParameter::Listener
{
    explicit LockProbe (const juce::CriticalSection& lock) : mLock (lock) {}

    void parameterChanged (const juce::String&) override { probe(); }
    void parameterMappingChanged (const juce::String&) override { probe(); }

    // Tries the lock from a second thread. A CriticalSection is re-entrant, so the calling thread
    // could always enter it, and only another thread can show whether the lock is held.
    void probe()
    {
        bool free = false;
        std::thread other ([&] {
            free = mLock.tryEnter();
            if (free)
                mLock.exit();
        });
        // Joined before free is read, so the result of tryEnter is in place.
        other.join();
        ++calls;
        // lockedCalls counts the calls during which the other thread found the lock taken.
        lockedCalls += free ? 0 : 1;
    }

    const juce::CriticalSection& mLock;
    int calls = 0;
    int lockedCalls = 0;
};

// The same probe for host notifications, except that it counts the calls made while the lock was
// free.
struct HostProbe : juce::AudioProcessorListener
{
    explicit HostProbe (const juce::CriticalSection& lock) : mLock (lock) {}
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        std::thread other ([&] {
            if (mLock.tryEnter())
            {
                mLock.exit();
                ++freeCalls;
            }
        });
        other.join();
        ++calls;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    const juce::CriticalSection& mLock;
    int calls = 0;
    int freeCalls = 0;
};
} // namespace

TEST (NodeParameterHandler, MappingSwitchNotifiesListenersAndHostAfterReleasingTheNodeLock)
{
    auto processor = makeProcessor();
    auto* node = processor->getAudioGraphManager()->getNodeProcessor (3);
    auto* frequency = processor->getParameterManagerInterface()->getParameterForID (8);

    // Both probes watch the node's callback lock, the one the mapping switch must release first.
    LockProbe listener (node->getCallbackLock());
    HostProbe host (node->getCallbackLock());
    frequency->addListener (&listener);
    processor->addListener (&host);

    // The value is set first, and the counters are then reset so that only the mapping switch
    // counts.
    frequency->setValue (0.8f);
    listener.calls = 0;
    host.calls = host.freeCalls = 0;
    // The switch is driven through the state tree, as a preset load or editor change would drive
    // it.
    node->getNodeState().setProperty ("FrequencyCurrentMapping", 2, nullptr);
    EXPECT_EQ (frequency->getCurrentMappingIndex(), 2);
    EXPECT_GE (listener.calls, 1);
    EXPECT_EQ (listener.lockedCalls, 0) << "listeners run after the node lock is released";
    EXPECT_GE (host.calls, 1);
    // Every host notification must have come while the lock was free, not merely some of them.
    EXPECT_EQ (host.freeCalls, host.calls) << "the host hears of the switch after the node lock is released";

    // The probes live on the stack and die before the processor, so they are removed first.
    processor->removeListener (&host);
    frequency->removeListener (&listener);
}
