// The effect node inside the processor: transport resets, preparation off the audio thread, the
// first block after preparation and the audio thread's behaviour at every parameter's extremes.
#include "SignalAnalysis.h"
#include "support/AllocationTrap.h"
#include "support/TestEnvironment.h"

#include "engine/QXVOrbitoneNode.h"
#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "graph/QXVAudioGraphManager.h"
#include "parameters/QXVParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace orbitone::test;

namespace
{
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

struct Fixture
{
    explicit Fixture (double rate = 48000.0, int blockSize = 512)
    {
        processor.reset (dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()));
        playHead.info.setBpm (120.0);
        playHead.info.setIsPlaying (true);
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
        node = dynamic_cast<QXVOrbitoneNode*> (processor->getAudioGraphManager()->getNodeProcessor (3));
    }

    ~Fixture() { processor->setPlayHead (nullptr); }

    // Sets a parameter by its mapped value, as the host would (normalised).
    void set (int index, float mapped)
    {
        auto* parameter = dynamic_cast<QXVParameter*> (processor->getParameters()[index]);
        parameter->setValue (QXVParameter::normalise (parameter->getCurrentMapping(), (double) mapped));
    }

    void setProperty (const char* name, const juce::var& value) { node->getNodeState().setProperty (name, value, nullptr); }

    // One host block of a stereo signal (both channels the same), in place.
    void run (float* left, float* right, int n)
    {
        juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), 4, n);
        block.clear();
        block.copyFrom (0, 0, left, n);
        block.copyFrom (1, 0, right, n);
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
        position += n;
        playHead.info.setTimeInSamples (position);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, left);
        std::copy (block.getReadPointer (1), block.getReadPointer (1) + n, right);
    }

    std::vector<float> renderMono (std::vector<float> x, int blockSize = 512)
    {
        auto right = x;
        for (size_t start = 0; start < x.size(); start += (size_t) blockSize)
        {
            const auto n = (int) std::min ((size_t) blockSize, x.size() - start);
            run (x.data() + start, right.data() + start, n);
        }
        return x;
    }

    std::unique_ptr<OrbitoneAudioProcessor> processor;
    juce::AudioBuffer<float> scratch { 4, 8192 };
    FakePlayHead playHead;
    QXVOrbitoneNode* node = nullptr;
    juce::int64 position = 0;
};
} // namespace

TEST (OrbitoneNode, TransportStopFadesOutClearsTheEchoesAndFadesBackIn)
{
    // All wet, ring modulation at 0 Hz (the signal passes) and echoes every 250 ms at full feedback.
    const auto echoing = [] (Fixture& f) {
        f.set (2, 1.0f);
        f.set (15, 1.0f);
        f.set (16, 0.25f);
        f.setProperty ("ShiftMode", 1);
    };
    std::vector<float> burst (24000, 0.0f);
    for (int i = 0; i < 480; ++i)
        burst[(size_t) i] = 0.5f * std::sin (2.0f * 3.14159265f * 1000.0f * (float) i / 48000.0f);

    // A burst rings in the loop; then the host stops.
    Fixture f;
    echoing (f);
    f.renderMono (burst);
    const auto ringing = f.renderMono (std::vector<float> (24000, 0.0f));
    EXPECT_GT (peakAbs (ringing), 0.05f) << "the echoes are still there before the stop";
    f.playHead.info.setIsPlaying (false);
    const auto afterStop = f.renderMono (std::vector<float> (48000, 0.0f));
    EXPECT_LT (peakAbs (afterStop.data() + 4800, 48000 - 4800), 1.0e-6f) << "after 0.04 s of fade the loop is empty";

    // With stop resets switched off, the tails go on.
    Fixture g;
    g.processor->getGlobalInfo()->setSetting ("NODE_STOP_RESET", false);
    echoing (g);
    g.renderMono (burst);
    g.playHead.info.setIsPlaying (false);
    EXPECT_GT (peakAbs (g.renderMono (std::vector<float> (48000, 0.0f))), 0.05f);

    // Starting playback with start resets on clears the loop at once.
    Fixture h;
    h.processor->getGlobalInfo()->setSetting ("NODE_START_RESET", true);
    echoing (h);
    h.playHead.info.setIsPlaying (false);
    h.renderMono (std::vector<float> (4800, 0.0f));
    h.processor->getGlobalInfo()->setSetting ("NODE_STOP_RESET", false);
    h.renderMono (burst);
    h.playHead.info.setIsPlaying (true);
    EXPECT_LT (peakAbs (h.renderMono (std::vector<float> (24000, 0.0f))), 1.0e-6f);
}

TEST (OrbitoneNode, AnUnpreparedNodeIsSilentInRealTimeAndIsPreparedOnTheMessageThread)
{
    Fixture f;
    f.set (2, 0.0f);
    auto* graph = f.processor->getAudioGraphManager();
    graph->releaseNode (3);
    ASSERT_FALSE (f.node->mIsNodePrepared);

    std::vector<float> l (512, 0.5f), r (512, 0.5f);
    juce::AudioBuffer<float> block (4, 512);
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.5f, 512);
    juce::MidiBuffer midi;
    {
        ScopedAllocationCount allocations;
        f.node->processBlock (block, midi);
        if (ScopedAllocationCount::isAvailable())
        {
            EXPECT_EQ (allocations.count(), 0) << "no preparation on the audio thread";
        }
    }
    EXPECT_FALSE (f.node->mIsNodePrepared);
    EXPECT_EQ (block.getMagnitude (0, 0, 512), 0.0f);
    EXPECT_TRUE (f.node->mPreparationRequested);

    EXPECT_TRUE (waitUntil ([&] { return f.node->mIsNodePrepared.load(); }, 20000));

    // A render that does not run in real time may prepare at once.
    graph->releaseNode (3);
    f.node->setNonRealtime (true);
    f.node->processBlock (block, midi);
    EXPECT_TRUE (f.node->mIsNodePrepared);
}

TEST (OrbitoneNode, NonFiniteMainAndSidechainInputIsReplacedAndNothingStaysInTheLoop)
{
    Fixture f;
    f.set (2, 1.0f);
    f.set (8, 200.0f);
    f.set (11, 1.0f);  // FMAmount
    f.set (15, 1.2f);  // Feedback
    f.set (16, 0.01f); // DelayTime
    f.setProperty ("FMSource", 6);
    juce::AudioBuffer<float> block (4, 256);
    juce::MidiBuffer midi;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    for (int b = 0; b < 40; ++b)
    {
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 256; ++i)
                block.setSample (c, i, (i % 7 == 0) ? bad[(size_t) ((i + c) % 3)] : 0.25f);
        f.processor->processBlock (block, midi);
        ASSERT_TRUE (allFinite (block.getReadPointer (0), 256) && allFinite (block.getReadPointer (1), 256)) << b;
    }
    // Two seconds of silence later the echoes have died away.
    for (int b = 0; b < 400; ++b)
    {
        block.clear();
        f.processor->processBlock (block, midi);
    }
    EXPECT_LT (block.getMagnitude (0, 0, 256), 1.0e-3f);
}

TEST (OrbitoneNode, TheFirstBlockAfterPreparationStartsOnTheGainsInsteadOfGliding)
{
    Fixture f;
    f.set (1, -60.0f); // OutputGain: silence
    f.set (2, 0.0f);
    f.processor->prepareToPlay (48000.0, 512);
    const auto out = f.renderMono (std::vector<float> (512, 0.5f));
    EXPECT_EQ (peakAbs (out), 0.0f) << "no burst from full level";
}

TEST (OrbitoneNode, ParameterExtremesWithAutomationEvery32SamplesStayFiniteFastAndAllocationFree)
{
    Fixture f (48000.0, 512);
    const auto parameters = f.processor->getParameters();
    std::mt19937 random (1234);
    const auto noise = makeNoise (48000, 5);
    std::vector<float> l (32), r (32);
    int allocations = 0;
    const auto switches = { "ShiftMode", "FMSource", "MidSideActive", "LeftInvertActive", "SoftSyncActive", "CrossFeedbackActive",
                            "StereoRandomizeActive", "InputSendMode", "OutputLimiterMode" };

    for (int second = 0; second < 4; ++second)
    {
        // The switches change between blocks on the message thread's side of the cache.
        for (auto* name : switches)
            f.setProperty (name, (int) (random() % 7));
        for (size_t start = 0; start + 32 <= noise.size(); start += 32)
        {
            for (auto* parameter : parameters)
                parameter->setValue ((random() & 1) != 0 ? 1.0f : 0.0f);
            std::copy (noise.begin() + (std::ptrdiff_t) start, noise.begin() + (std::ptrdiff_t) start + 32, l.begin());
            for (int i = 0; i < 32; ++i)
                r[(size_t) i] = -l[(size_t) i] * 4.0f;
            {
                ScopedAllocationCount count;
                f.run (l.data(), r.data(), 32);
                allocations += count.count();
            }
            ASSERT_TRUE (allFinite (l) && allFinite (r)) << second << " " << start;
        }
    }
    if (ScopedAllocationCount::isAvailable())
    {
        EXPECT_EQ (allocations, 0);
    }
}

TEST (OrbitoneNode, FeedsTheSpectrumAnalyserOnlyWhileADisplayShowsIt)
{
    Fixture f;
    f.set (15, 1.5f); // Feedback: the spectrum at full level
    std::vector<float> tone (48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) i / 48000.0);
    juce::Path curve;

    // Nobody shows the spectrum: nothing is analysed.
    f.renderMono (tone);
    pumpMessages (200);
    EXPECT_FALSE (f.node->mAnalyser->copyCurveIfNew (curve));

    juce::Component display;
    f.node->mAnalyser->setProcessActive (&display, { 0, 0, 400, 100 }, true);
    ASSERT_TRUE (waitUntil ([&] {
        f.renderMono (std::vector<float> (tone.begin(), tone.begin() + 4096));
        return f.node->mAnalyser->copyCurveIfNew (curve);
    }, 20000));
    EXPECT_FALSE (curve.isEmpty());

    f.node->mAnalyser->removeViewer (&display);
    EXPECT_FALSE (f.node->mAnalyser->isProcessActive());
}

// The side-chain's oversampler lanes run only while the side-chain is the FM source. Switching back
// to it must not feed the FM path what those lanes held from the last time: an instance whose
// side-chain was once loud sounds, after the switch, like one whose side-chain was always silent.
TEST (OrbitoneNode, SwitchingTheFMSourceToTheSidechainStartsFromSilenceNotFromOldSidechainSamples)
{
    const auto noise = makeNoise (48000, 9);
    const auto render = [&] (bool loudSidechainBefore) {
        Fixture f;
        f.set (2, 1.0f);   // DryWet: all wet
        f.set (3, 0.0f);   // ModDepth: no LFO
        f.set (8, 200.0f); // Frequency
        f.set (11, 1.0f);  // FMAmount: full
        f.set (15, 0.0f);  // Feedback: none
        juce::AudioBuffer<float> block (4, 256);
        juce::MidiBuffer midi;
        std::vector<float> out;
        const auto blocks = [&] (int count, bool loudSidechain, bool keep) {
            for (int b = 0; b < count; ++b)
            {
                block.clear();
                for (int i = 0; i < 256; ++i)
                {
                    block.setSample (0, i, 0.25f * std::sin (0.05f * (float) (b * 256 + i)));
                    block.setSample (1, i, block.getSample (0, i));
                    if (loudSidechain)
                        for (int c = 2; c < 4; ++c)
                            block.setSample (c, i, noise[(size_t) ((b * 256 + i) % 48000)]);
                }
                f.processor->processBlock (block, midi);
                if (keep)
                    out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + 256);
            }
        };
        f.setProperty ("FMSource", 6);
        blocks (20, loudSidechainBefore, false);
        f.setProperty ("FMSource", 0);
        blocks (20, false, false);
        f.setProperty ("FMSource", 6);
        blocks (4, false, true);
        return out;
    };

    const auto once = render (true);
    const auto never = render (false);
    ASSERT_EQ (once.size(), never.size());
    float largest = 0.0f;
    for (size_t i = 0; i < once.size(); ++i)
        largest = std::max (largest, std::abs (once[i] - never[i]));
    EXPECT_LT (largest, 1.0e-6f) << "old side-chain samples reached the FM path";
}

// Host blocks of any size give the same render: the node's own sub-blocks, the staged runs and the
// solvers do not follow the host's block. A shift with feedback and FM, then
// silence for its tail, rendered at block sizes from 1 to 4,096 against 512-sample blocks. (The
// Hilbert pair's offsets differ from instance to instance, far below the bound.)
TEST (OrbitoneNode, EveryHostBlockSizeGivesTheSameRender)
{
    const auto render = [] (int blockSize, int fmSource) {
        Fixture f (48000.0, 4096);
        f.set (8, 200.0f); // Frequency
        f.set (2, 1.0f);   // DryWet
        f.set (11, 0.5f);  // FMAmount
        f.set (15, 0.8f);  // Feedback
        f.set (16, 0.05f); // DelayTime
        f.setProperty ("FMSource", fmSource);
        auto input = makeNoise (24000, 5u, 0.25f);
        input.resize (36000, 0.0f);
        return f.renderMono (input, blockSize);
    };
    for (const int fmSource : { 0, 2 }) // sine; dirty, which follows the output
    {
        const auto reference = render (512, fmSource);
        float peak = 0.0f;
        for (auto v : reference)
            peak = std::max (peak, std::abs (v));
        ASSERT_GT (peak, 0.05f);
        for (const int blockSize : { 1, 2, 3, 7, 64, 511, 4096 })
        {
            const auto other = render (blockSize, fmSource);
            float difference = 0.0f;
            for (size_t i = 0; i < reference.size(); ++i)
                difference = std::max (difference, std::abs (other[i] - reference[i]));
            EXPECT_LE (difference, 3.0e-6f * peak) << "block size " << blockSize << ", FM source " << fmSource;
        }
    }
}

// Over digital silence the core rests once its tail has died away (it is moved on, not run), and
// sound that comes back is what running it all through gives: rendered once with a long silence
// between two noise bursts and once with that silence replaced by noise at -280 dBFS, which never
// lets the core rest. The two renders agree to far below hearing everywhere, tails included (a
// core cleared in the middle of a tail would show), and the silence-only render ends its gap in
// exact zeros.
TEST (OrbitoneNode, OverDigitalSilenceTheCoreRestsAndSoundComesBackAsIfItHadRun)
{
    struct Setting
    {
        const char* name;
        int shiftMode;
        float frequency;
        float dryWet;
        int fmSource;
    };
    const Setting settings[] = {
        { "defaults", 0, 0.0f, -1.0f, 0 },
        { "shift +200 Hz all wet", 0, 200.0f, 1.0f, 0 },
        { "shift -300 Hz, dirty FM source at no FM", 0, -300.0f, 1.0f, 2 },
        { "ring modulation 150 Hz", 1, 150.0f, 1.0f, 0 },
        { "amplitude modulation 90 Hz", 2, 90.0f, 1.0f, 0 },
    };
    constexpr int rate = 48000;
    const auto burst = makeNoise (rate, 9u, 0.3f);
    for (const auto& setting : settings)
    {
        const auto render = [&] (float gapLevel) {
            Fixture f (rate, 512);
            f.setProperty ("ShiftMode", setting.shiftMode);
            f.setProperty ("FMSource", setting.fmSource);
            f.set (8, setting.frequency);
            if (setting.dryWet >= 0.0f)
                f.set (2, setting.dryWet);
            auto input = burst;
            const auto gap = makeNoise (8 * rate, 3u, gapLevel);
            input.insert (input.end(), gap.begin(), gap.end());
            input.insert (input.end(), burst.begin(), burst.begin() + rate / 2);
            return f.renderMono (input);
        };
        const auto resting = render (0.0f);
        const auto running = render (1.0e-14f);
        ASSERT_EQ (resting.size(), running.size());

        float peak = 0.0f, difference = 0.0f;
        for (size_t i = 0; i < resting.size(); ++i)
        {
            peak = std::max (peak, std::abs (running[i]));
            difference = std::max (difference, std::abs (resting[i] - running[i]));
        }
        ASSERT_GT (peak, 0.05f) << setting.name;
        // (Settled filters may be solved or stepped after the gap, which round apart by an ulp.)
        EXPECT_LT (difference, 1.0e-7f * peak) << setting.name; // -140 dB

        // Two seconds up to the block where sound comes back (which runs the core, and its Hilbert
        // offsets, from the block's start): exact zeros where the core rests, not where it runs.
        const long lastSilentBlockEnd = (9 * rate / 512) * 512;
        const auto zerosIn = [&] (const std::vector<float>& out) {
            return std::count (out.begin() + lastSilentBlockEnd - 2 * rate, out.begin() + lastSilentBlockEnd, 0.0f);
        };
        EXPECT_EQ (zerosIn (resting), 2 * rate) << setting.name;
        EXPECT_LT (zerosIn (running), rate) << setting.name;
    }
}
