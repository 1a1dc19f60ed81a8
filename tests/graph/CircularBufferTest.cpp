#include "graph/QXVCircularBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST (CircularBuffer, PopsOldestFirstAndKeepsTheNewestValuesWhenFull)
{
    QXVCircularBuffer ring;
    ring.prepare (4);
    float out[8] {};
    EXPECT_EQ (ring.pop (out, 8), 0);

    for (int i = 1; i <= 3; ++i)
        ring.push ((float) i);
    EXPECT_EQ (ring.pop (out, 2), 2);
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_EQ (out[1], 2.0f);

    for (int i = 4; i <= 9; ++i)
        ring.push ((float) i);
    EXPECT_EQ (ring.getNumReady(), 4);
    ASSERT_EQ (ring.pop (out, 8), 4);
    EXPECT_EQ (std::vector<float> (out, out + 4), (std::vector<float> { 6.0f, 7.0f, 8.0f, 9.0f })) << "3, 4 and 5 gave way to newer values";
    EXPECT_EQ (ring.getNumReady(), 0);

    ring.push (1.0f);
    ring.prepare (4);
    EXPECT_EQ (ring.getNumReady(), 0) << "preparation empties the ring";
    QXVCircularBuffer unprepared;
    unprepared.push (1.0f);
    EXPECT_EQ (unprepared.pop (out, 1), 0);
}

// A display that stayed closed for minutes opens on the values of the last capacity, not on the
// first ones ever pushed.
TEST (CircularBuffer, AReaderBackAfterALongPauseSeesOnlyRecentValues)
{
    QXVCircularBuffer ring;
    ring.prepare (1000);
    for (int i = 0; i < 100000; ++i)
        ring.push ((float) i);

    std::vector<float> out (2000);
    ASSERT_EQ (ring.pop (out.data(), 2000), 1000);
    EXPECT_EQ (out.front(), 99000.0f);
    EXPECT_EQ (out[999], 99999.0f);
}

// The producer never waits for the reader: every value a reader gets is one that was pushed, in
// pushing order, and never older than the capacity behind the newest at the time of the pop.
TEST (CircularBuffer, ConcurrentReaderGetsIncreasingValuesWhileTheWriterLaps)
{
    QXVCircularBuffer ring;
    ring.prepare (64);
    constexpr int total = 400000;
    std::atomic<bool> done { false };

    std::thread writer ([&] {
        for (int i = 1; i <= total; ++i)
            ring.push ((float) i);
        done = true;
    });

    float last = 0.0f;
    long long received = 0;
    bool ordered = true;
    std::vector<float> out (48);
    while (! done.load() || ring.getNumReady() > 0)
    {
        const int got = ring.pop (out.data(), (int) out.size());
        for (int i = 0; i < got; ++i)
        {
            ordered = ordered && out[(size_t) i] > last;
            last = out[(size_t) i];
        }
        received += got;
    }
    writer.join();

    EXPECT_TRUE (ordered);
    EXPECT_GT (received, 0);
    EXPECT_EQ (last, (float) total) << "the newest value is the last one read";
}
