#include "platform/QXVVectorOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// A value placed at every position of runs shorter and longer than the lanes, among small samples
// of both signs: the meters' peak finds it wherever it sits, and NaN is never a peak.
TEST (VectorOps, FindMaximumAbsFindsThePeakAtEveryPositionAndIgnoresNaN)
{
    for (const int length : { 1, 5, 15, 16, 17, 33, 512 })
        for (const float planted : { 0.75f, -0.9f, -Inf, NaN, 1.0e-30f, -0.0f })
            for (int at = 0; at < length; ++at)
            {
                std::vector<float> x ((size_t) length);
                for (int i = 0; i < length; ++i)
                    x[(size_t) i] = i % 2 == 0 ? -0.25f : 0.125f;
                x[(size_t) at] = planted;
                float expected = 0.0f;
                for (const auto v : x)
                    if (! std::isnan (v))
                        expected = std::max (expected, std::abs (v));
                EXPECT_EQ (QXVVectorOps::findMaximumAbs (x.data(), length), expected) << "length " << length << " at " << at << " planted " << planted;
            }
    EXPECT_EQ (QXVVectorOps::findMaximumAbs (nullptr, 0), 0.0f);
}

// Zeros of either sign are silence; anything else anywhere (the smallest denormal, NaN) is not.
TEST (VectorOps, IsSilentOnlyForZerosOfEitherSign)
{
    for (const int length : { 1, 63, 64, 65, 512 })
    {
        std::vector<float> x ((size_t) length, 0.0f);
        for (int i = 0; i < length; i += 2)
            x[(size_t) i] = -0.0f;
        EXPECT_TRUE (QXVVectorOps::isSilent (x.data(), length)) << length;
        for (const float planted : { std::numeric_limits<float>::denorm_min(), -1.0f, NaN })
            for (const int at : { 0, length / 2, length - 1 })
            {
                auto y = x;
                y[(size_t) at] = planted;
                EXPECT_FALSE (QXVVectorOps::isSilent (y.data(), length)) << length << " at " << at << " planted " << planted;
            }
    }
    EXPECT_TRUE (QXVVectorOps::isSilent (nullptr, 0));
}
} // namespace
