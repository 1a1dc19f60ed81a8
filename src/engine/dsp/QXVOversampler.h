#pragma once

#include "QXVDSPBase.h"
#include "QXVHalfBandOversampling.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

// The oversampling stage around the DSP core: 2^k times in equiripple FIR half-band stages whose
// latency is a whole number of samples, k chosen so the core runs at mMinimumRate or above.
// The oversampling object is created, replaced or destroyed in prepareToPlay only.
class QXVOversampler : public QXVDSPBase<0>
{
public:
    static constexpr int MAX_FACTOR_EXPONENT = QXVHalfBandOversampling::MAX_STAGES;

    void prepareToPlay (float sampleRate, float maxBlockSize) override;

    // Turns the automatic factor on with a minimum core rate; prepares again when already prepared.
    void setMinimumRate (float minimumRate);

    // Channel counts of the two paths; when they change and the oversampler is prepared, it is
    // prepared again (this allocates).
    void setChannelCounts (int channelsUp, int channelsDown);

    // 2^k, or 1 without an oversampling object.
    int getFactor() const noexcept;
    bool isOversampling() const noexcept { return mOversampling != nullptr && mFactorExponent > 0; }

    // Latency at the input rate, a whole number of samples; 0 without oversampling.
    int getLatencyInSamples() const noexcept;

    // Audio thread: upsamples the first min (numChannels, mChannelsUp) channels. Returns the
    // oversampled block, or a view of the input when not oversampling. Non-finite input samples are
    // replaced in place before they reach the filters.
    juce::dsp::AudioBlock<float> processSamplesUp (float* const* channels, int numChannels, int numSamples) noexcept;

    // Audio thread: downsamples the block returned by the last processSamplesUp into the first
    // min (numChannels, mChannelsDown) channels; nothing when not oversampling.
    void processSamplesDown (float* const* channels, int numChannels, int numSamples) noexcept;

    // Clears the filters' states.
    void reset() noexcept;
    // Clears the filter states of some channels only; no allocation.
    void resetChannels (int firstChannel, int numChannels) noexcept;

    int mFactorExponent = 0;
    bool mMaxQuality = false; // nothing sets it; the half-band stages have a single design
    int mOversampledRate = 0;
    int mOversampledBlockSize = 0;
    bool mAutoFactor = false;
    float mMinimumRate = 88200.0f;
    int mChannelsUp = 2;
    int mChannelsDown = 2;
    std::unique_ptr<QXVHalfBandOversampling> mOversampling;
    std::vector<float*> mChannelPointers;
    juce::dsp::AudioBlock<float> mOversampledBlock;
};
