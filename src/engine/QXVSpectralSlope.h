#pragma once

#include "platform/QXVFFT.h"

// A tilt of the analysed spectrum in dB per octave: one gain per FFT bin, 1 at the reference bin.
// Built off the analysis thread; the analysis loop only reads the gains.
class QXVSpectralSlope
{
public:
    static constexpr float kMaxSlopeDBOct = 60.0f;

    // Stores the slope (clamped to ±60 dB per octave), reference and rate and rebuilds the gains
    // when any of them changed. A reference of 0 or below puts unity gain at bin 1.
    void setSlopeDBOct (float dbPerOctave, float referenceFrequency, double sampleRate);

    // The number of bins the gains cover (FFT size / 2 + 1); takes effect at the next slope change.
    void setBinCount (int binCount) noexcept { mBinCount = binCount; }

    // Multiplies `numBins` magnitudes by the gains; nothing when the slope is 0.
    void apply (float* magnitudes, int numBins) const noexcept;

    float getSlopeDBOct() const noexcept { return mSlopeDBOct; }
    float getReferenceFrequency() const noexcept { return mReferenceFrequency; }
    double getSampleRate() const noexcept { return mSampleRate; }
    int getBinCount() const noexcept { return mBinCount; }
    const QXVAlignedFloats& getGains() const noexcept { return mGains; }

private:
    QXVAlignedFloats mGains;
    double mSampleRate = 44100.0;
    float mSlopeDBOct = 0.0f;
    float mReferenceFrequency = 0.0f;
    int mBinCount = 0;
};
