#pragma once

#include "QXVPeakFollower.h"

#include <array>

// A stereo dynamics stage: a peak follower per channel, a static gain curve in dB (compressor,
// hard ceiling, expander, upward compressor or upward expander) with a quadratic knee, optional
// stereo link. The output limiter drives it.
class QXVDynamicsLegacy
{
public:
    enum CurveType : int
    {
        Compressor = 0,
        HardCeiling = 1,
        Expander = 2,
        UpwardCompressor = 3,
        UpwardExpander = 4
    };

    QXVDynamicsLegacy();

    // Both followers take the rate; envelope and peak go back to their reset value.
    void prepare (float sampleRate) noexcept;

    // Followers' mode and times (seconds); a coefficient is recomputed only when its time in
    // samples changes.
    void setFollowers (int mode, float attackSeconds, float releaseSeconds) noexcept;

    // Threshold, ratio and knee half-width in dB; derives the knee edges and the slope.
    void setCurve (float thresholdDb, float ratio, float kneeHalfWidthDb, float rangeDb) noexcept;

    // Audio thread: one stereo sample in place. Inputs must be finite (the limiter sees to that).
    void processSample (float& left, float& right) noexcept;

    // Output level in dB for a detector level in dB.
    float calcCurve (float levelDb) const noexcept;

    // Gain factor for a detector level: 10^((curve (level) - level) / 20).
    float _gainForLevel (float levelDb) const noexcept;

    // 20 log10 (envelope), at least -100 dB, -100 for an envelope of 0 or below.
    static float _levelDb (float envelope) noexcept;

    std::array<QXVPeakFollower, 2> mFollowers;
    int mCurveType = Compressor;
    bool mStereoLink = false;
    float mThresholdDb = 0.0f;
    float mRatio = 1.0f;
    float mKneeHalfWidthDb = 0.0f;
    float mKneeLowDb = 0.0f;
    float mKneeHighDb = 0.0f;
    float mRangeDb = 6.0f;
    float mSlope = 0.0f;
    std::array<float, 2> mLevelDb { -100.0f, -100.0f };
    std::array<float, 2> mGain { 1.0f, 1.0f };
};
