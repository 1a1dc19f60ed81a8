#include "support/AllocationTrap.h"
#include "support/TestEnvironment.h"

#include "engine/dsp/QXVFunctionalFadeOut.h"
#include "frame/OrbitoneAudioProcessor.h"
#include "frame/QXVProcessorOversampling.h"
#include "frame/QXVProcessorSettings.h"
#include "frame/QXVSessionInfo.h"
#include "graph/QXVAudioGraphManager.h"
#include "graph/QXVProcessorNodeBase.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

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

TEST (ProcessorOversampling, AChangedOrderIsAppliedInsideTheNextBlock)
{
    auto processor = makeProcessor();
    prepare (*processor, 44100.0, 128);
    const int effectOnly = processor->getLatencySamples();

    // At 176.4 kHz inside the processor the effect stops oversampling and the processor's four
    // times takes over: the latency changes.
    processor->getProcessorSettings()->getValueTree().setProperty ("OversamplingFactor", 2, nullptr);
    juce::AudioBuffer<float> block (4, 128);
    block.clear();
    runBlock (*processor, block);
    EXPECT_GT (processor->getLatencySamples(), 0);
    EXPECT_NE (processor->getLatencySamples(), effectOnly);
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

    // Fade out from the message thread while the audio thread runs blocks.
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
    const auto waited = juce::Time::getMillisecondCounterHiRes() - started;
    running = false;
    audio.join();
    EXPECT_LT (waited, 200.0) << "the fade-out should end the wait before its time limit";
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
    node->suspendProcessing (true);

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

    // Before any block a fade-out wait never blocks.
    auto fresh = makeProcessor();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    fresh->waitForFadeout();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 50.0);
}

TEST (AudioRoad, SteadyStateBlocksDoNotAllocate)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "sanitizer builds own malloc";

    for (const int order : { 0, 1, 2 })
    {
        auto processor = makeProcessor();
        FakePlayHead playHead;
        playHead.info.setBpm (128.0);
        playHead.info.setIsPlaying (true);
        processor->setPlayHead (&playHead);
        processor->getProcessorSettings()->getValueTree().setProperty ("OversamplingFactor", order, nullptr);
        prepare (*processor, 48000.0, 256);

        juce::AudioBuffer<float> block (4, 256);
        juce::MidiBuffer midi;
        juce::int64 position = 0;
        const auto runOne = [&] {
            for (int channel = 0; channel < 4; ++channel)
                juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.25f, 256);
            playHead.info.setTimeInSamples (position);
            position += 256;
            processor->processBlock (block, midi);
        };
        for (int i = 0; i < 4; ++i)
            runOne(); // first blocks apply pending settings and the tempo scalar

        const ScopedAllocationCount allocations;
        for (int i = 0; i < 32; ++i)
        {
            playHead.info.setIsPlaying (i % 8 != 7); // transport stops and starts reach the nodes too
            runOne();
        }
        EXPECT_EQ (allocations.count(), 0) << "order " << order;

        // The trap is live in this binary (a volatile pointer keeps the optimiser from eliding it).
        const ScopedAllocationCount probe;
        void* (*volatile allocate) (std::size_t) = std::malloc;
        std::free (allocate (16));
        EXPECT_GT (probe.count(), 0);
        processor->setPlayHead (nullptr);
    }
}
