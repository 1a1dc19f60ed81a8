// The graph manager's seams (flags, suspension, connections, listeners) on the real graph.
#include "GraphTestNodes.h"

#include "graph/QXVAudioGraphManager.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace graphtest;

namespace
{
// Counts graphRebuilt notifications so the test can wait until the message thread has delivered
// the expected number.
struct CountingListener : QXVAudioGraphManagerInterface::GraphListener
{
    void graphRebuilt() override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (GraphManagerSeams, ProgramGraphThroughTheManagerReportsRebuildsAndLatency)
{
    QXVAudioGraphManager manager (nullptr);
    CountingListener listener;
    manager.addGraphListener (&listener);

    // The graph starts at 44100 Hz with a 512-sample block, and prepareToPlay later moves it to
    // 48000 Hz and 256. There are four inputs so the effect's sidechain pair has sources.
    manager.setPlayConfigDetails (4, 2, 44100.0, 512);
    manager.clear();
    manager.addNode (std::make_unique<IO> (IO::audioInputNode), { 1 });
    manager.addNode (std::make_unique<IO> (IO::midiInputNode), { 2 });
    manager.addNode (std::make_unique<TestNode> (4, 2, 9), { 3 });
    manager.addNode (std::make_unique<IO> (IO::audioOutputNode), { 4 });
    manager.addNode (std::make_unique<IO> (IO::midiOutputNode), { 5 });
    // Rebuilds stay off while the three connections are made, which is why the rebuilt flag is
    // still false at the check below.
    manager.setRebuildGraphOnChange (false);
    manager.createAndAddConnection (1, 0, 3, 0, true);
    manager.createAndAddConnection (1, 2, 3, 2, true);
    manager.createAndAddConnection (3, 0, 4, 0, true);
    manager.setRebuildGraphOnChange (true);
    EXPECT_FALSE (manager.mRenderingSequenceRebuilt.load());
    // Six children from three calls: each call with true also joins the next channel pair, so 1/0
    // adds 1/1, 1/2 adds 1/3 and 3/0 adds 3/1.
    EXPECT_EQ (manager.getConnectionsValueTree ("Connections").getNumChildren(), 6);

    manager.prepareToPlay (48000.0, 256);
    // The 9 samples come from the TestNode built with latency 9, the only processing node on the
    // path.
    EXPECT_EQ (manager.getLatencySamples(), 9);
    EXPECT_TRUE (manager.mRenderingSequenceRebuilt.exchange (false));

    // A node latency change is cleared by the rebuild it asks for.
    manager.notifyLatencyChangeInGraphNode();
    EXPECT_TRUE (manager.didAnyNodeLatencyChanged());
    manager.rebuildGraph();
    EXPECT_TRUE (manager.mRenderingSequenceRebuilt.exchange (false));
    EXPECT_FALSE (manager.didAnyNodeLatencyChanged());

    // Suspended connections rebuild once, when the last suspension ends.
    manager.setRebuildGraphOnChange (false);
    // Suspensions nest. Two suspends need two resumes, so the first resume below still leaves the
    // flag false.
    manager.setRebuildGraphOnChange (false);
    manager.createAndAddConnection (1, 0, 4, 0, false);
    manager.setRebuildGraphOnChange (true);
    EXPECT_FALSE (manager.mRenderingSequenceRebuilt.load());
    manager.setRebuildGraphOnChange (true);
    EXPECT_TRUE (manager.mRenderingSequenceRebuilt.load());

    // Listeners hear about rebuilds later, on the message thread.
    EXPECT_TRUE (orbitone::test::waitUntil ([&] { return listener.calls == 3; }, 20000));
    manager.removeGraphListener (&listener);
}
