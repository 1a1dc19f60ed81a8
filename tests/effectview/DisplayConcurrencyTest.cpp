// The displays read what the audio thread publishes while blocks run on a real-time thread:
// record, dirty flag, mid/side switch, LFO rings, filter coefficients and the analyser's spectrum,
// without locks or audio-thread allocations.
#include "EffectViewFixture.h"
#include "support/AllocationTrap.h"
#include "support/AudioThreadRunner.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "engine/dsp/QXVSeqlockSnapshot.h"
#include "graph/QXVAudioGraphManager.h"

#include "ui/views/QXVEffectMorphingLFODisplay.h"
#include "ui/views/QXVOrbitoneDisplay.h"
#include "ui/views/QXVOrbitoneFilterDisplay.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace orbitone::test;

// Sixty frames sweep the shift frequency by 40 per frame, from -1200 at frame 0 to 1160 at frame
// 59. Mid/side is on for five frames and off for five (frame % 10 < 5), and cross feedback is on
// for three frames in every seven. Each frame reads the dirty flag, paints both displays and then
// waits one block.
TEST (DisplayConcurrency, DisplaysFollowTheAudioThreadWithoutRacesOrAllocations)
{
    EffectViewFixture fixture (48000.0, 256);
    // Both values are set before the runner starts, so the first blocks the audio thread runs
    // already carry them.
    fixture.set (QXVOrbitoneNodeDefines::ModDepth, 1.0f);
    fixture.set (QXVOrbitoneNodeDefines::Feedback, 0.5f);

    QXVOrbitoneDisplay shift (fixture.processor.get());
    shift.setBounds (0, 0, 457, 158);
    shift.setNode (QXVOrbitoneNodeDefines::NODE_ID, fixture.node);
    QXVEffectMorphingLFODisplay lfo (fixture.processor.get());
    lfo.setNodeId (QXVOrbitoneNodeDefines::NODE_ID);
    lfo.setBounds (0, 0, 159, 57);

    juce::Image image (juce::Image::ARGB, 457, 158, true);
    AudioThreadRunner runner (*fixture.processor, 48000.0, 256);
    // Warm-up plus two blocks means the audio thread has published before the first paint; if the
    // runner never gets that far, the test stops here.
    ASSERT_TRUE (runner.waitForBlocks (AudioThreadRunner::warmUpBlocks + 2));

    int repaints = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        fixture.set (QXVOrbitoneNodeDefines::Frequency, (float) (frame * 40 - 1200));
        fixture.setProperty ("MidSideActive", frame % 10 < 5);
        fixture.setProperty ("CrossFeedbackActive", frame % 7 < 3);
        // Consuming the flag clears it, so this counts the frames in which a record changed since
        // the previous frame, not the number of changes.
        if (fixture.node->consumeShiftDisplayDirty())
            ++repaints;
        // Both displays paint over each other into one reused image; the picture is never checked,
        // only that reading the published data while painting is race-free and allocation-free.
        juce::Graphics g (image);
        shift.paintEntireComponent (g, false);
        lfo.paintEntireComponent (g, false);
        // One block between frames gives the audio thread a chance to publish a record that
        // reflects the values just set; the return value is not checked here.
        runner.waitForBlocks (1);
    }

    EXPECT_GT (repaints, 10) << "changed records raise the dirty flag";
    EXPECT_EQ (runner.getAllocations(), 0);
    EXPECT_TRUE (runner.isOutputFinite());
    // This is the display's own last-read copy, which must hold finite shifts after the sweep
    // through negative frequencies.
    const auto& record = shift.getRecord();
    EXPECT_TRUE (std::isfinite (record.leftShift) && std::isfinite (record.rightShift));
}

TEST (DisplayConcurrency, FilterDisplayDrawsWhileAudioAndTheAnalyserRun)
{
    EffectViewFixture fixture (48000.0, 256);
    fixture.set (QXVOrbitoneNodeDefines::Feedback, 1.0f);
    QXVOrbitoneFilterDisplay display (fixture.processor.get());
    display.setBounds (0, 0, 214, 68);
    // A display shown in a window is what keeps the analyser running, which is checked once the
    // frames are done.
    TestWindow window (display, 214, 68);
    display.connectToNode (QXVOrbitoneNodeDefines::NODE_ID, fixture.node);

    // The callback locks of the graph and its nodes are the only ones the audio thread may take.
    auto* graph = fixture.processor->getAudioGraphManager();
    // These addresses are the callback locks of the graph and of the effect node, plus each graph
    // node's processor lock; the audio thread may take only these.
    std::vector<const void*> callbackLocks { &graph->getCallbackLock(), &fixture.node->getCallbackLock() };
    for (auto* node : graph->getNodes())
        callbackLocks.push_back (&node->processorLock);
    // The allowed list covers the whole run, from the runner's start to its end, because it is
    // declared first and destroyed last.
    const ScopedAllowedLocks allowed (callbackLocks);

    AudioThreadRunner runner (*fixture.processor, 48000.0, 256);
    ASSERT_TRUE (runner.waitForBlocks (AudioThreadRunner::warmUpBlocks + 2));
    for (int frame = 0; frame < 40; ++frame)
    {
        // Filter sweeps keep the audio thread publishing coefficients while the curve is read.
        fixture.set (QXVOrbitoneNodeDefines::FeedbackFilterFrequency, 200.0f + 150.0f * (float) frame);
        fixture.set (QXVOrbitoneNodeDefines::FeedbackFilterBandWidth, (float) (frame % 10) / 10.0f);
        // The vertical-blank callbacks are driven by hand, once per frame, for the display and for
        // its bandpass child, so the curve is read on each frame without depending on a refresh
        // timer.
        display.onVBlankCallback();
        display.getBandpassDisplay().onVBlankCallback();
        renderComponent (display);
        runner.waitForBlocks (1);
    }
    EXPECT_TRUE (fixture.node->mAnalyser->isProcessActive());
    EXPECT_EQ (runner.getAllocations(), 0);
    // The lock count is checked only where ScopedAllocationCount reports itself available.
    if (ScopedAllocationCount::isAvailable())
    {
        EXPECT_EQ (runner.getLocks(), 0) << "waking the analyser must not take a mutex on the audio thread";
    }
    EXPECT_TRUE (runner.isOutputFinite());
}

// A record of an odd size (it fills part of its last word) whose fields all carry one number, so a
// torn copy shows.
struct OddRecord
{
    float a = 0.0f, b = 0.0f, c = 0.0f;
    int d = 0;
    // Every publish derives e from bit 1 of d, so e alternates from one publish to the next along
    // with every other field.
    bool e = false;
};

TEST (DisplayConcurrency, SnapshotReadsAreWholeOrKeepTheLastGoodCopy)
{
    // The initial record satisfies the torn check (a, b and c equal d = 1, and bit 1 of 1 is
    // clear), so an early read of it counts as whole.
    QXVSeqlockSnapshot<OddRecord> snapshot ({ 1.0f, 1.0f, 1.0f, 1, false });
    std::atomic<bool> stop { false };
    // A writer that never pauses, so that readers now and then overlap every attempt.
    std::thread writer ([&] {
        // k takes only even values: 2, 4, …, 99998, then 100000, then back to 2 (100000 % 100000 +
        // 2). Consecutive publishes therefore always differ in d, and in e as well.
        for (int k = 2; ! stop.load (std::memory_order_relaxed); k = k % 100000 + 2)
            snapshot.publish ({ (float) k, (float) k, (float) k, k, (k & 2) != 0 });
    });

    // A default copy (all zero, e false) also passes the torn check, so failed reads before the
    // first success compare equal to it.
    OddRecord copy;
    int torn = 0, keptOnFailure = 0, failures = 0, changes = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    // The loop always makes 200000 reads. It then continues until more than 10 changes are seen or
    // five seconds pass, which leaves a slow writer time to publish.
    for (int i = 0; i < 200000 || (changes <= 10 && std::chrono::steady_clock::now() < deadline); ++i)
    {
        // The copy from before the read is kept so that a failed read can be checked against it,
        // field by field.
        const auto previous = copy;
        if (snapshot.read (copy))
        {
            // A whole copy has a, b and c equal to d, and e equal to bit 1 of d; any mismatch
            // means fields from two publishes were mixed.
            torn += (copy.a == (float) copy.d && copy.b == copy.a && copy.c == copy.a && copy.e == ((copy.d & 2) != 0)) ? 0 : 1;
            // A change is a successful read that returns a different publish than the previous
            // copy held.
            changes += copy.d != previous.d ? 1 : 0;
        }
        else
        {
            ++failures;
            // A failed read must leave every field of the copy as it was before the read.
            keptOnFailure += (copy.a == previous.a && copy.b == previous.b && copy.c == previous.c && copy.d == previous.d && copy.e == previous.e) ? 1 : 0;
        }
    }
    // The writer reads the flag with relaxed order and sees it eventually; joining before the
    // asserts keeps the snapshot alive while the writer is still running.
    stop = true;
    writer.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (keptOnFailure, failures) << "a failed read leaves the last good copy";
    EXPECT_GT (changes, 10);
    EXPECT_GT (snapshot.getPublishCount(), 10u);
}
