#include "support/AllocationTrap.h"
#include "support/TestEnvironment.h"

#include "engine/dsp/QXVFunctionalFadeOut.h"
#include "processor/OrbitoneAudioProcessor.h"
#include "processor/QXVProcessorOversampling.h"
#include "frame/QXVProcessorSettings.h"
#include "frame/QXVSessionInfo.h"
#include "graph/QXVAudioGraphManager.h"
#include "graph/QXVProcessorNodeBase.h"
#include "parameters/QXVParameter.h"
#include "support/SanitizerBuild.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

// All dry: the effect passes its input delayed by its latency, so the audio road shows unchanged.
std::unique_ptr<OrbitoneAudioProcessor> makeProcessor()
{
    std::unique_ptr<OrbitoneAudioProcessor> processor (dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()));
    processor->getParameters()[2]->setValue (0.0f);
    return processor;
}

// Prepares the way the wrapper does: rate and block size first, then prepareToPlay.
void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

// Runs one block the way the wrapper does: under the callback lock, silent while suspended.
void runBlock (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    const juce::ScopedLock lock (processor.getCallbackLock());
    if (processor.isSuspended())
        buffer.clear();
    else
        processor.processBlock (buffer, midi);
}

// Feeds the signal through in host blocks and returns output channels 0 and 1.
juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    juce::AudioBuffer<float> block (4, blockSize);
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int length = juce::jmin (blockSize, input.getNumSamples() - start);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 4, length);
        for (int channel = 0; channel < 4; ++channel)
            view.copyFrom (channel, 0, input, juce::jmin (channel, input.getNumChannels() - 1), start, length);
        runBlock (processor, view);
        output.copyFrom (0, start, view, 0, 0, length);
        output.copyFrom (1, start, view, 1, 0, length);
    }
    return output;
}

// The audio thread suspends processing under the callback lock: read the flag under it too.
bool isSuspended (juce::AudioProcessor& processor)
{
    const juce::ScopedLock lock (processor.getCallbackLock());
    return processor.isSuspended();
}

juce::AudioBuffer<float> impulse (int length, int at = 0)
{
    juce::AudioBuffer<float> buffer (4, length);
    buffer.clear();
    buffer.setSample (0, at, 1.0f);
    buffer.setSample (1, at, 1.0f);
    return buffer;
}

int peakIndex (const juce::AudioBuffer<float>& buffer, int channel)
{
    int index = 0;
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, index)))
            index = i;
    return index;
}
} // namespace

TEST (InternalBlockSize, FollowsTheTableScaledForTheRateAndCappedByTheBlock)
{
    struct Case
    {
        int index;
        double rate;
        int block, expected;
    };
    const Case cases[] = {
        { 5, 48000.0, 512, 278 }, { 5, 88200.0, 1024, 512 }, { 5, 22050.0, 512, 256 }, { 5, 44100.0, 64, 64 },
        { 0, 44100.0, 512, 8 },   { 1, 44100.0, 512, 16 },   { 2, 44100.0, 512, 32 },  { 3, 44100.0, 512, 64 },
        { 4, 44100.0, 512, 128 }, { 6, 44100.0, 512, 256 },  { 100, 44100.0, 512, 256 }, { -1, 44100.0, 512, 256 },
        { 5, 176400.0, 2048, 1024 }, { 5, 44100.0, 0, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QXVProcessorBase::computeInternalBlockSize (c.index, c.rate, c.block), c.expected)
            << "index " << c.index << " rate " << c.rate << " block " << c.block;
}

TEST (ProcessorOversampling, ReportsItsLatencyAndAnImpulseArrivesExactlyThen)
{
    for (const int order : { 0, 1, 2 })
    {
        auto processor = makeProcessor();
        processor->getProcessorSettings()->getValueTree().setProperty ("OversamplingFactor", order, nullptr);
        prepare (*processor, 48000.0, 256);

        // At 48 kHz the effect itself oversamples by 2 unless the processor already runs at 96 kHz.
        const int latency = processor->getLatencySamples();
        EXPECT_GT (latency, 0) << "order " << order;

        const auto output = render (*processor, impulse (4096, 100), 256);
        EXPECT_EQ (peakIndex (output, 0), 100 + latency) << "order " << order;
        EXPECT_EQ (peakIndex (output, 1), 100 + latency) << "order " << order;
        EXPECT_GT (output.getSample (0, 100 + latency), 0.5f) << "order " << order;
    }
}

TEST (ProcessorOversampling, UpAndDownLatenciesSplitTheTotal)
{
    for (const int order : { 1, 2 })
    {
        juce::dsp::Oversampling<float> reference (4, (size_t) order, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false, false);
        const double total = reference.getLatencyInSamples();
        const int up = QXVProcessorOversampling::computeUpsamplingLatency (order);
        const int down = QXVProcessorOversampling::computeDownsamplingLatency (order);
        EXPECT_GT (up, 0);
        EXPECT_GT (down, 0);
        EXPECT_NEAR (up + down, total, 1.0) << "order " << order;
    }
    EXPECT_EQ (QXVProcessorOversampling::computeUpsamplingLatency (0), 0);
    EXPECT_EQ (QXVProcessorOversampling::computeDownsamplingLatency (0), 0);
}

TEST (ProcessorOversampling, AChangedOrderIsAppliedOnTheMessageThreadNeverInsideABlock)
{
    auto processor = makeProcessor();
    auto* settings = processor->getProcessorSettings();

    // A change before the host prepares is taken up by that preparation, which clears the flags.
    settings->getValueTree().setProperty ("InternalBlockSize", 2, nullptr);
    prepare (*processor, 44100.0, 128);
    EXPECT_FALSE (settings->mInternalBlockSizeChanged);
    EXPECT_FALSE (settings->mPrepareToPlayPending);
    const int effectOnly = processor->getLatencySamples();

    // At 176.4 kHz inside the processor the effect stops oversampling and the processor's four
    // times takes over: the latency changes.
    settings->getValueTree().setProperty ("OversamplingFactor", 2, nullptr);
    juce::AudioBuffer<float> block (4, 128);
    block.clear();
    runBlock (*processor, block);
    EXPECT_EQ (processor->getLatencySamples(), effectOnly) << "a block must not re-prepare";
    EXPECT_TRUE (settings->mPrepareToPlayPending);

    // The message thread: fade out, suspend, prepare, report, resume and fade in.
    ASSERT_TRUE (orbitone::test::waitUntil ([&] {
        runBlock (*processor, block);
        return ! settings->mPrepareToPlayPending && ! isSuspended (*processor);
    }, 20000));
    EXPECT_GT (processor->getLatencySamples(), 0);
    EXPECT_NE (processor->getLatencySamples(), effectOnly);
    auto preparedWithOrder2 = makeProcessor();
    preparedWithOrder2->getProcessorSettings()->getValueTree().setProperty ("OversamplingFactor", 2, nullptr);
    prepare (*preparedWithOrder2, 44100.0, 128);
    EXPECT_EQ (processor->getLatencySamples(), preparedWithOrder2->getLatencySamples());
}

TEST (BypassPath, OutputsTheMainInputDelayedByTheLatencyAndNeverTheSideChain)
{
    for (const int order : { 0, 1 })
        for (const bool monoMain : { false, true })
            for (const bool sideChainActive : { false, true })
            {
                auto processor = makeProcessor();
                auto layout = processor->getBusesLayout();
                layout.inputBuses.getReference (0) = monoMain ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
                layout.inputBuses.getReference (1) = sideChainActive ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
                ASSERT_TRUE (processor->setBusesLayout (layout));
                processor->getProcessorSettings()->getValueTree().setProperty ("OversamplingFactor", order, nullptr);
                prepare (*processor, 44100.0, 64);
                const int latency = processor->getLatencySamples();
                const int inputs = processor->getTotalNumInputChannels();

                juce::AudioBuffer<float> output (2, 1024);
                for (int start = 0; start < 1024; start += 64)
                {
                    juce::AudioBuffer<float> block (inputs > 2 ? inputs : 2, 64);
                    for (int i = 0; i < 64; ++i)
                    {
                        const float ramp = (float) (start + i + 1) / 1024.0f;
                        block.setSample (0, i, ramp);
                        if (! monoMain)
                            block.setSample (1, i, -ramp);
                        for (int channel = monoMain ? 1 : 2; channel < block.getNumChannels(); ++channel)
                            block.setSample (channel, i, 0.75f); // side-chain
                    }
                    juce::MidiBuffer midi;
                    processor->processBlockBypassed (block, midi);
                    output.copyFrom (0, start, block, 0, 0, 64);
                    output.copyFrom (1, start, block, 1, 0, 64);
                }

                const auto what = testing::Message() << "order " << order << (monoMain ? " mono" : " stereo") << " main, side-chain "
                                                     << (sideChainActive ? "on" : "off");
                for (int i = 0; i < 1024; ++i)
                {
                    const float expected = i < latency ? 0.0f : (float) (i - latency + 1) / 1024.0f;
                    ASSERT_FLOAT_EQ (output.getSample (0, i), expected) << what << " sample " << i;
                    ASSERT_FLOAT_EQ (output.getSample (1, i), monoMain ? expected : -expected) << what << " sample " << i;
                }
            }
}

TEST (OutputFade, FadesOutSuspendsAndFadesInAfterTheLatency)
{
    auto processor = makeProcessor();
    processor->getProcessorSettings()->getValueTree().setProperty ("OversamplingFactor", 1, nullptr);
    prepare (*processor, 48000.0, 480);
    const int latency = processor->getLatencySamples();
    const int fadeLength = 1920; // 0.04 s at 48 kHz

    juce::AudioBuffer<float> dc (4, 48000);
    for (int channel = 0; channel < 4; ++channel)
        juce::FloatVectorOperations::fill (dc.getWritePointer (channel), 0.5f, 48000);
    render (*processor, dc, 480); // settle the oversampler on the constant input

    // Fade out from the message thread while the audio thread runs blocks. A wait shorter than its
    // time limit (200 ms) was ended by the fade-out; one that never hears of it lasts the limit every
    // time. A machine that holds the audio thread up past the limit makes a try end by its time too,
    // so the fade-out is tried a few times, from an open output each time.
    std::vector<double> waits;
    bool endedByTheFadeOut = false;
    for (int attempt = 0; attempt < 5 && ! endedByTheFadeOut; ++attempt)
    {
        if (attempt > 0)
            processor->fadeIn();
        std::atomic<bool> running { true };
        std::thread audio ([&] {
            juce::AudioBuffer<float> block (4, 480);
            while (running)
            {
                for (int channel = 0; channel < 4; ++channel)
                    juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.5f, 480);
                runBlock (*processor, block);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
        const auto started = juce::Time::getMillisecondCounterHiRes();
        processor->waitForFadeout();
        waits.push_back (juce::Time::getMillisecondCounterHiRes() - started);
        running = false;
        audio.join();
        endedByTheFadeOut = waits.back() < 200.0;
    }
    ASSERT_TRUE (endedByTheFadeOut) << "the fade-out should end the wait before its time limit; waits (ms): "
                                    << ::testing::PrintToString (waits);
    EXPECT_TRUE (processor->isSuspended());

    processor->fadeIn();
    EXPECT_FALSE (processor->isSuspended());
    const auto output = render (*processor, dc, 480);
    for (int i = 0; i < latency; ++i)
        ASSERT_EQ (output.getSample (0, i), 0.0f) << "sample " << i;
    // Linear ramp over the fade length after the latency, then the full level.
    EXPECT_NEAR (output.getSample (0, latency + fadeLength / 2), 0.25f, 0.01f);
    EXPECT_NEAR (output.getSample (0, latency + fadeLength + 10), 0.5f, 1.0e-3f);
}

TEST (OutputFade, SecondWaitOnASilentOutputReturnsAfterItsTimeLimit)
{
    auto processor = makeProcessor();
    prepare (*processor, 44100.0, 64);
    juce::AudioBuffer<float> block (4, 64);
    block.clear();
    runBlock (*processor, block);

    // A fade-out that finishes unobserved leaves a signal behind; a later wait must not take it
    // for its own fade-out.
    processor->waitForFadeout(); // no audio runs: ends by its time limit
    for (int i = 0; i < 40; ++i)
        runBlock (*processor, block); // the fade-out finishes here and signals
    processor->fadeIn();
    for (int i = 0; i < 40; ++i)
        runBlock (*processor, block);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    processor->waitForFadeout(); // no audio runs now: must wait its full time
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 190.0);
}

// A host that prepares on its own thread while the message thread ticks. The preparation is held
// where it reports its new latency, with its flags still raised, while ticks run: none of them may
// fade the output out or suspend it, or a host that goes on at once hears its first blocks as
// silence and a fade-in.
TEST (OutputFade, TicksDuringTheHostsPreparationOnItsOwnThreadLeaveTheOutputOpen)
{
    auto processor = makeProcessor();
    prepare (*processor, 48000.0, 480);
    const int latencyBefore = processor->getLatencySamples();

    juce::AudioBuffer<float> dc (4, 9600);
    for (int channel = 0; channel < 4; ++channel)
        juce::FloatVectorOperations::fill (dc.getWritePointer (channel), 0.5f, dc.getNumSamples());
    render (*processor, dc, 480);

    struct HeldLatencyReport : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (! details.latencyChanged || juce::MessageManager::getInstance()->isThisTheMessageThread())
                return;
            entered.signal();
            // The test always releases it; the bound only ends a broken run.
            release.wait (20000);
        }
        juce::WaitableEvent entered, release;
    } held;
    processor->addListener (&held);

    // Counts the message thread's ticks: each delivers a change a host thread made to a parameter
    // (here to the value it has, so the sound stays).
    struct TickCounter : QXVParameter::Listener
    {
        void parameterChanged (const juce::String&) override { ++ticks; }
        std::atomic<int> ticks { 0 };
    } tickCounter;
    auto* ticked = dynamic_cast<QXVParameter*> (processor->getParameters()[0]);
    ticked->addListener (&tickCounter);
    const auto tickPasses = [&] {
        const int before = tickCounter.ticks;
        std::thread ([&] { ticked->setValue (ticked->getValue()); }).join();
        return orbitone::test::waitUntil ([&] { return tickCounter.ticks > before; }, 20000);
    };

    // The host's next preparation takes up a changed oversampling order, so its latency changes.
    processor->getProcessorSettings()->getValueTree().setProperty ("OversamplingFactor", 2, nullptr);
    std::thread host ([&] { prepare (*processor, 48000.0, 480); });
    if (! held.entered.wait (20000))
    {
        host.join();
        processor->removeListener (&held);
        FAIL() << "the preparation reported no new latency (" << latencyBefore << " before, " << processor->getLatencySamples() << " after)";
    }
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_TRUE (tickPasses()) << "tick " << tick;
    held.release.signal();
    host.join();
    processor->removeListener (&held);

    const int latency = processor->getLatencySamples();
    ASSERT_NE (latency, latencyBefore);
    EXPECT_FALSE (processor->hasPendingChanges());
    EXPECT_FALSE (isSuspended (*processor));
    EXPECT_TRUE (tickPasses()) << "nothing is left for a tick either";
    EXPECT_FALSE (isSuspended (*processor));
    ticked->removeListener (&tickCounter);

    // The first block after the preparation is at full level once the latency has passed.
    const auto output = render (*processor, dc, 480);
    EXPECT_NEAR (output.getSample (0, latency + 10), 0.5f, 0.05f);
    EXPECT_NEAR (output.getSample (0, latency + 1000), 0.5f, 1.0e-3f);
}

TEST (HostTimeline, TempoPlayStateAndJumpsReachTheProcessorAndNodes)
{
    auto processor = makeProcessor();
    FakePlayHead playHead;
    processor->setPlayHead (&playHead);
    prepare (*processor, 44100.0, 512);
    auto* node = processor->getAudioGraphManager()->getNodeProcessor (3);
    ASSERT_NE (node, nullptr);
    ASSERT_TRUE (node->mIsNodePrepared);
    // A suspended node is not run, so what the block callback raised for it stays visible.
    processor->getAudioGraphManager()->setNodeSuspended (3, true);

    juce::AudioBuffer<float> block (4, 512);
    block.clear();
    runBlock (*processor, block);
    EXPECT_EQ (processor->getLastBPM(), 120.0f) << "no tempo reported yet";
    EXPECT_TRUE (node->mTempoResyncPending) << "the first block always passes the tempo scalar on";
    node->mPlaybackStartPending = false;

    playHead.info.setBpm (98.5);
    playHead.info.setIsPlaying (true);
    playHead.info.setTimeInSamples (0);
    runBlock (*processor, block);
    EXPECT_EQ (processor->getLastBPM(), 98.5f);
    EXPECT_EQ (processor->getAudioGraphManager()->mLastPlaybackState, QXVPlaybackStarted);
    EXPECT_TRUE (node->mPlaybackStartPending) << "transport start reaches the node";
    EXPECT_FALSE (processor->didTimelineJustSkip());

    struct Step
    {
        juce::int64 time;
        bool jump;
    };
    // Contiguous, then forward by more than a block, then backwards, then negative (never a jump).
    const Step steps[] = { { 512, false }, { 1024, false }, { 5000, true }, { 5512, false }, { 100, true }, { -300, false }, { 212, false } };
    for (const auto& step : steps)
    {
        playHead.info.setTimeInSamples (step.time);
        runBlock (*processor, block);
        EXPECT_EQ (processor->didTimelineJustSkip(), step.jump) << "position " << step.time;
    }

    playHead.info.setIsPlaying (false);
    runBlock (*processor, block);
    EXPECT_EQ (processor->getAudioGraphManager()->mLastPlaybackState, QXVPlaybackStopped);
    EXPECT_TRUE (node->mPlaybackStopPending) << "transport stop reaches the node";
    processor->setPlayHead (nullptr);
}

TEST (ProcessorServices, StartValuesAndSwitches)
{
    auto processor = makeProcessor();
    EXPECT_EQ (processor->getLastBPM(), 120.0f);
    EXPECT_EQ (processor->getCurrentCPUUsage(), 0.0f);
    processor->setCPUProfilingActive (true);
    prepare (*processor, 44100.0, 64);
    juce::AudioBuffer<float> block (4, 64);
    block.clear();
    runBlock (*processor, block);
    EXPECT_GE (processor->getCurrentCPUUsage(), 0.0f);
    EXPECT_LE (processor->getCurrentCPUUsage(), 1.0f);
    processor->setCPUProfilingActive (false);
    EXPECT_EQ (processor->getCurrentCPUUsage(), 0.0f);

    // Before any block a fade-out wait never blocks. A wait would last the fade-out's whole time
    // limit (200 ms) at every try: the shortest of a few tells it apart on a busy machine too.
    auto fresh = makeProcessor();
    double shortest = 1.0e9;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        fresh->waitForFadeout();
        shortest = std::min (shortest, juce::Time::getMillisecondCounterHiRes() - started);
    }
    EXPECT_LT (shortest, 150.0);
}

// A host's audio thread: blocks under the callback lock (silent while suspended), the bypass
// path while bypassed, and an allocation count of its own from the very first block.
class HostAudioThread
{
public:
    // The play head, when given, belongs to this thread: it advances with every block, and the
    // transport stops and starts again every eighth block.
    HostAudioThread (juce::AudioProcessor& processor, int blockSize, FakePlayHead* playHead = nullptr)
        : mProcessor (processor), mBlockSize (blockSize), mPlayHead (playHead)
    {
        mThread = std::thread ([this] { _run(); });
    }

    ~HostAudioThread() { stop(); }

    void stop()
    {
        mKeepRunning = false;
        if (mThread.joinable())
            mThread.join();
    }

    std::atomic<bool> mBypassed { false };
    std::atomic<int> mAllocations { 0 };
    std::atomic<int> mBlocks { 0 };
    std::atomic<int> mBypassedBlocks { 0 };

private:
    juce::AudioProcessor& mProcessor;
    const int mBlockSize;
    FakePlayHead* const mPlayHead;
    std::atomic<bool> mKeepRunning { true };
    std::thread mThread;

    void _run()
    {
        juce::AudioBuffer<float> block (4, mBlockSize);
        juce::MidiBuffer midi;
        const ScopedAllocationCount allocations;
        juce::int64 position = 0;
        for (int blockIndex = 0; mKeepRunning; ++blockIndex)
        {
            if (mPlayHead != nullptr)
            {
                mPlayHead->info.setIsPlaying (blockIndex % 8 != 7);
                mPlayHead->info.setTimeInSamples (position);
                position += mBlockSize;
            }
            for (int channel = 0; channel < 4; ++channel)
                juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.25f, mBlockSize);
            {
                const juce::ScopedLock lock (mProcessor.getCallbackLock());
                if (mProcessor.isSuspended())
                    block.clear();
                else if (mBypassed)
                {
                    mProcessor.processBlockBypassed (block, midi);
                    ++mBypassedBlocks;
                }
                else
                    mProcessor.processBlock (block, midi);
            }
            mAllocations = allocations.count();
            ++mBlocks;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }
};

static juce::MemoryBlock stateWithSettings (int oversamplingOrder, int blockSizeIndex)
{
    auto source = makeProcessor();
    auto& tree = source->getProcessorSettings()->getValueTree();
    tree.setProperty ("OversamplingFactor", oversamplingOrder, nullptr);
    tree.setProperty ("InternalBlockSize", blockSizeIndex, nullptr);
    juce::MemoryBlock state;
    source->getStateInformation (state);
    return state;
}

// Also run under ThreadSanitizer, where the allocation trap is left out: there it checks that the
// audio thread and the message thread's re-preparation share nothing unguarded.
TEST (AudioRoad, NoBlockAllocatesFromTheFirstAfterPrepareThroughRestoresSettingsChangesAndBypass)
{

    const auto order2 = stateWithSettings (2, 1);
    const auto order1 = stateWithSettings (1, 4);

    auto processor = makeProcessor();
    FakePlayHead playHead;
    playHead.info.setBpm (128.0);
    playHead.info.setIsPlaying (true);
    processor->setPlayHead (&playHead);
    auto* settings = processor->getProcessorSettings();

    // A project restore before the host prepares.
    processor->setStateInformation (order2.getData(), (int) order2.getSize());
    prepare (*processor, 48000.0, 256);
    const int latencyOrder2 = processor->getLatencySamples();
    EXPECT_GT (latencyOrder2, 0);

    HostAudioThread audio (*processor, 256, &playHead);
    const auto blocksPass = [&] (int count) {
        const int target = audio.mBlocks + count;
        return orbitone::test::waitUntil ([&] { return audio.mBlocks >= target; }, 10000);
    };
    ASSERT_TRUE (blocksPass (20));

    // A project restore while audio runs, with another oversampling order and block size.
    processor->setStateInformation (order1.getData(), (int) order1.getSize());
    ASSERT_TRUE (orbitone::test::waitUntil ([&] { return ! processor->hasPendingChanges() && ! isSuspended (*processor); }, 20000));
    EXPECT_EQ (settings->getOversamplingOrder(), 1);
    EXPECT_NE (processor->getLatencySamples(), latencyOrder2);
    ASSERT_TRUE (blocksPass (20));

    // A settings change while audio runs: back to the effect's own latency alone.
    const int effectOnly = [] {
        auto fresh = makeProcessor();
        prepare (*fresh, 48000.0, 256);
        return fresh->getLatencySamples();
    }();
    settings->getValueTree().setProperty ("OversamplingFactor", 0, nullptr);
    settings->getValueTree().setProperty ("InternalBlockSize", 0, nullptr);
    ASSERT_TRUE (orbitone::test::waitUntil ([&] { return processor->getLatencySamples() == effectOnly && ! isSuspended (*processor); }, 20000));
    ASSERT_TRUE (blocksPass (20));

    // Bypass on, then off: the first block after it resets the oversampler and the graph.
    settings->getValueTree().setProperty ("OversamplingFactor", 2, nullptr);
    ASSERT_TRUE (orbitone::test::waitUntil ([&] { return processor->getLatencySamples() != effectOnly && ! isSuspended (*processor); }, 20000));
    audio.mBypassed = true;
    ASSERT_TRUE (orbitone::test::waitUntil ([&] { return audio.mBypassedBlocks >= 10; }, 10000));
    audio.mBypassed = false;
    ASSERT_TRUE (blocksPass (20));

    audio.stop();
    processor->setPlayHead (nullptr);
    if (! ScopedAllocationCount::isAvailable())
        return; // sanitizer builds own malloc
    EXPECT_EQ (audio.mAllocations.load(), 0);

    // The trap is live in this binary (a volatile pointer keeps the optimiser from eliding it).
    const ScopedAllocationCount probe;
    void* (*volatile allocate) (std::size_t) = std::malloc;
    std::free (allocate (16));
    EXPECT_GT (probe.count(), 0);
}

TEST (AudioRoad, LeavingBypassReplaysNothingTheOversamplerHeldBefore)
{
    auto processor = makeProcessor();
    processor->getProcessorSettings()->getValueTree().setProperty ("OversamplingFactor", 1, nullptr);
    prepare (*processor, 44100.0, 64);

    juce::AudioBuffer<float> block (4, 64);
    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
    {
        for (int channel = 0; channel < 4; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.5f, 64);
        processor->processBlock (block, midi);
    }
    block.clear();
    processor->processBlockBypassed (block, midi);

    float peak = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        block.clear();
        processor->processBlock (block, midi);
        peak = juce::jmax (peak, block.getMagnitude (0, 0, 64), block.getMagnitude (1, 0, 64));
    }
    EXPECT_EQ (peak, 0.0f) << "silent input after bypass must give silence";
}
