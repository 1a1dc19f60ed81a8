#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// 2^k times oversampling in k cascaded 2x stages, each a pair of linear-phase half-band FIR
// low-passes (one for the way up, one for the way down) run in polyphase form: every other tap of a
// half-band filter is zero and the centre tap is 1/2, so the way up computes one output of each pair
// and delays the input for the other, and the way down filters only the even phase and adds the
// delayed odd phase. The taps are minimax (equiripple) designs made once per filter length.
// The filters' lengths make the total latency a whole number of input samples, so no fractional
// delay (and no interpolation loss at the top of the band) is needed.
// Everything allocates in the constructor and initProcessing only.
class QXVHalfBandOversampling
{
public:
    static constexpr int MAX_STAGES = 4;

    // One half-band filter of 4·order + 3 taps: order + 1 distinct symmetric tap pairs around the
    // centre; the stop band starts transitionWidth (in units of the filter's sample rate) above a
    // quarter of it.
    struct FilterShape
    {
        int order;
        double transitionWidth;
    };

    QXVHalfBandOversampling (int numChannels, int numStages);

    // Sizes the buffers for blocks of at most maxSamples input samples (allocates) and clears them.
    void initProcessing (int maxSamples);
    void reset() noexcept;
    // Clears the histories of some channels only (a lane that starts being used again), without
    // allocating.
    void resetChannels (int firstChannel, int numChannels) noexcept;

    int getOversamplingFactor() const noexcept { return 1 << mNumStages; }
    int getNumStages() const noexcept { return mNumStages; }
    int getNumChannels() const noexcept { return mNumChannels; }

    // Delay from input to output of the way up followed by the way down, in input samples (whole).
    int getLatencyInSamples() const noexcept;

    // Audio thread: upsamples the block's channels (at most getNumChannels()) and returns the
    // oversampled block, which stays valid until the next call.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    // Audio thread: downsamples the oversampled block returned by the last processSamplesUp (as the
    // caller left it) into the output block's channels and samples.
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    // The shapes of stage s (0 = the one at the input rate), up and down.
    static FilterShape upShape (int stage) noexcept;
    static FilterShape downShape (int stage) noexcept;

    // Minimax half-band design: the order + 1 tap values g[m] of the zero-phase response
    // H(w) = 1/2 + sum g[m] cos ((2m + 1) w). The filter's taps at centre ± (2m + 1) are g[m] / 2.
    static std::vector<double> designHalfBand (const FilterShape& shape);
    // The same design worked out now, without the stored designs of the stages' shapes.
    static std::vector<double> designHalfBandNow (const FilterShape& shape);

    // The magnitude of a design at a frequency given as a fraction of its sample rate.
    static double magnitudeAt (const std::vector<double>& g, double frequency) noexcept;

private:
    // A polyphase filter for one direction of one stage: taps and, per channel, a history followed
    // by room for a block (the way down keeps the even and the odd phase apart).
    struct Direction
    {
        int order = 0;
        std::vector<float> taps;                 // g[m] for the way up, g[m] / 2 for the way down
        std::vector<std::vector<float>> even;    // per channel: history, then the block's samples
        std::vector<std::vector<float>> odd;     // way down only: the odd phase
        int evenHistory = 0, oddHistory = 0;
    };

    struct Stage
    {
        Direction up, down;
        juce::AudioBuffer<float> output; // the stage's oversampled signal, channels × 2 × its input length
    };

    void _upStage (Stage& stage, const float* const* input, int numChannels, int numSamples) noexcept;
    void _downStage (Stage& stage, const float* const* input, float* const* output, int numChannels, int numSamples) noexcept;

    int mNumChannels;
    int mNumStages;
    std::vector<Stage> mStages;
    std::vector<float> mAccumulator;
    int mMaxSamples = 0;
    int mLastChannels = 0;
    int mLastSamples = 0;
};
