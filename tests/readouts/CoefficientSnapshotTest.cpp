#include "engine/dsp/QXVIIRCoefficientSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Every field of both sets and the rate carry the same number, so a torn copy shows.
QXVIIRCoefficientSnapshot::Sets setsOf (int k)
{
    QXVIIRCoefficients c;
    c.b0 = c.b1 = c.b2 = c.a1 = c.a2 = (double) k;
    c.order = k;
    return { c, c };
}

bool isWhole (const QXVIIRCoefficientSnapshot::Published& p)
{
    const auto k = (double) p.sets[0].order;
    for (const auto& c : p.sets)
        if (c.b0 != k || c.b1 != k || c.b2 != k || c.a1 != k || c.a2 != k || (double) c.order != k)
            return false;
    return (double) p.sampleRate == k;
}
} // namespace

TEST (CoefficientSnapshotThreads, ReadersNeverSeeAHalfPublishedSet)
{
    QXVIIRCoefficientSnapshot snapshot;
    snapshot.publish (setsOf (1), 1.0f);
    std::atomic<bool> stop { false };
    std::thread writer ([&] {
        // A pause between publishes, as between audio blocks: a writer that never pauses can keep
        // a reader retrying for as long as it runs.
        for (int k = 2; ! stop.load(); k = k % 100000 + 2)
        {
            snapshot.publish (setsOf (k), (float) k);
            std::this_thread::yield();
        }
    });

    // Start reading once the writer runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (snapshot.read().sets[0].order == 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();

    int torn = 0, changes = 0, last = 0;
    // At least 200000 reads, and on until they have overlapped some writes (a busy machine may
    // hold the writer back for a while).
    const auto overlapDeadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    for (int i = 0; i < 200000 || (changes <= 10 && std::chrono::steady_clock::now() < overlapDeadline); ++i)
    {
        const auto read = snapshot.read();
        torn += isWhole (read) ? 0 : 1;
        changes += read.sets[0].order != last ? 1 : 0;
        last = read.sets[0].order;
    }
    stop = true;
    writer.join();

    EXPECT_EQ (torn, 0);
    EXPECT_GT (changes, 10); // the reads really overlapped the writes
}
