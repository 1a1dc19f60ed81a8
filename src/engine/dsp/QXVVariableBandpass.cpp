/*
 * Turns a band centre and width into two edge filters on a three-decade scale. Position p stands
 * for min + (max − min)(1000^p − 1)/999. The upper edge drives a low-pass, and the lower edge
 * drives a high-pass while that filter is active.
 */
#include "QXVVariableBandpass.h"

#include <cmath>

namespace
{
// The Q of 1/√2 is used at both edges.
constexpr float kEdgeQ = 0.70710677f;
} // namespace

QXVVariableBandpass::QXVVariableBandpass() = default;

void QXVVariableBandpass::prepareToPlay (float sampleRate, float maxBlockSize)
{
    QXVDSPBase<0>::prepareToPlay (sampleRate, maxBlockSize);
    mUpperFilter.prepareToPlay (sampleRate, maxBlockSize);
    mLowerFilter.prepareToPlay (sampleRate, maxBlockSize);
    // The release store makes the preparation above visible to any thread that reads this flag
    // with acquire.
    mPreparedForDisplay.store (true, std::memory_order_release);
}

float QXVVariableBandpass::_frequencyToPosition (float hz) const noexcept
{
    if (! (hz > mMinFrequency))
        return 0.0f;
    if (hz >= mMaxFrequency)
        return 1.0f;
    // With the default 20 Hz to 20 kHz range, 632.4 Hz gives (612.4/19980)·999 + 1 ≈ 31.62, and
    // log10 of that over 3 is 0.5.
    return std::log10 ((hz - mMinFrequency) / (mMaxFrequency - mMinFrequency) * 999.0f + 1.0f) / 3.0f;
}

float QXVVariableBandpass::_positionToFrequency (float position) const noexcept
{
    if (! (position > 0.0f))
        return mMinFrequency;
    if (position >= 1.0f)
        return mMaxFrequency;
    return mMinFrequency + (mMaxFrequency - mMinFrequency) * (std::pow (1000.0f, position) - 1.0f) / 999.0f;
}

void QXVVariableBandpass::setBand (float centreHz, float width, bool immediate) noexcept
{
    // A non-finite width would put both edges at the bottom of the scale: keep the last band.
    if (! std::isfinite (width))
        return;

    const float position = _frequencyToPosition (centreHz);
    // The edges sit half a width either side of the centre's position. An edge past 0 or 1 is
    // pinned to the minimum or maximum frequency, so a centre of 20 Hz with width 1 gives 20 Hz
    // and 632.4 Hz.
    mUpperFilter.setParameters (mUpperMode, immediate, _positionToFrequency (position + 0.5f * width), kEdgeQ);

    if (mLowerFilterActive.load (std::memory_order_relaxed))
        mLowerFilter.setParameters (mLowerMode, immediate, _positionToFrequency (position - 0.5f * width), kEdgeQ);
}

void QXVVariableBandpass::reset() noexcept
{
    mUpperFilter.reset();
    mLowerFilter.reset();
}
