/*
 * Builds one gain per bin for a dB-per-octave spectral tilt and scales analysed magnitudes by
 * them; a zero slope or a non-positive rate leaves the gains empty, so apply skips.
 */
#include "QXVSpectralSlope.h"

#include "engine/dsp/QXVSmoothedValue.h"
#include "platform/QXVVectorOps.h"

#include <algorithm>
#include <cmath>

void QXVSpectralSlope::setSlopeDBOct (float dbPerOctave, float referenceFrequency, double sampleRate)
{
    if (mBinCount < 1)
    {
        mSlopeDBOct = 0.0f;
        mGains.clear();
        return;
    }

    const float slope = std::clamp (dbPerOctave, -kMaxSlopeDBOct, kMaxSlopeDBOct);
    const bool unchanged = QXVSmoothedValue::targetsEqual (slope, mSlopeDBOct)
                           && QXVSmoothedValue::targetsEqual (referenceFrequency, mReferenceFrequency)
                           && QXVSmoothedValue::targetsEqual ((float) sampleRate, (float) mSampleRate);
    // Equal settings skip the rebuild unless a nonzero slope's gains no longer match the bin
    // count, as after setBinCount.
    if (unchanged && (slope == 0.0f || (int) mGains.size() == mBinCount))
        return;

    mSlopeDBOct = slope;
    mReferenceFrequency = referenceFrequency;
    mSampleRate = sampleRate;
    if (slope == 0.0f || ! (sampleRate > 0.0))
    {
        mGains.clear();
        return;
    }

    mGains.assign ((size_t) mBinCount, 1.0f);
    const double referenceBin = referenceFrequency > 0.0f ? mBinCount * (2.0 * referenceFrequency / sampleRate) : 1.0;
    // Bin 0 keeps gain 1, which avoids log2 of 0. With 1025 bins, 1000 Hz at 48 kHz puts the
    // reference at bin 42.7, and at 6 dB/oct bin 85.4 gets a gain of about 2.
    for (int i = 1; i < mBinCount; ++i)
        mGains[(size_t) i] = (float) std::pow (10.0, 0.05 * slope * std::log2 (i / referenceBin));
}

void QXVSpectralSlope::apply (float* magnitudes, int numBins) const noexcept
{
    if (mSlopeDBOct == 0.0f || mGains.empty())
        return;
    QXVVectorOps::multiply (magnitudes, mGains.data(), std::min (numBins, (int) mGains.size()));
}
