#include "graph/QXVCircularBuffer.h"

#include <gtest/gtest.h>

TEST (CircularBuffer, PopsOldestFirstAndDropsNewValuesWhenFull)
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
    EXPECT_EQ (std::vector<float> (out, out + 4), (std::vector<float> { 3.0f, 4.0f, 5.0f, 6.0f })) << "7, 8 and 9 found the ring full";

    ring.push (1.0f);
    ring.prepare (4);
    EXPECT_EQ (ring.getNumReady(), 0) << "preparation empties the ring";
    QXVCircularBuffer unprepared;
    unprepared.push (1.0f);
    EXPECT_EQ (unprepared.pop (out, 1), 0);
}
