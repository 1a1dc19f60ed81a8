/*
 * Sets up JUCE's half-band equiripple FIR oversampler that the processor runs around its graph,
 * and works out the latency of each half in host samples. prepare must run before use: it clamps
 * the order, fixes the channel counts, rebuilds and resets the oversampler, clears the MIDI
 * buffers and stores both latencies.
 */
#include "QXVProcessorOversampling.h"

QXVProcessorOversampling::QXVProcessorOversampling (QXVProcessorInterface* processorInterface, int numInputChannels, int numOutputChannels, int factor)
    : QXVProcessorAccess (processorInterface), mNumInputChannels (numInputChannels), mNumOutputChannels (numOutputChannels), mFactor (factor)
{
}

namespace
{
// The half-band stages JUCE builds for filterHalfBandFIREquiripple without maximum quality:
// transition widths and stop-band levels per stage, from which the tap counts follow.
enum class Half
{
    Up,
    Down
};

int stageTaps (int stage, Half half)
{
    // Stage 0 gets half the transition width, and each later stage's stop band rises by 8 dB, so
    // stage 1 upsampling uses width 0.12 at -62 dB.
    const float width = (half == Half::Up ? 0.12f : 0.15f) * (stage == 0 ? 0.5f : 1.0f);
    const float stopBand = (half == Half::Up ? -70.0f : -60.0f) + 8.0f * (float) stage;
    return (int) juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (width, stopBand)->getFilterOrder() + 1;
}

int halfLatency (int order, Half half)
{
    double latency = 0.0;
    double product = 1.0;
    for (int stage = 0; stage < order; ++stage)
    {
        product *= 2.0;
        // Stage n is counted at 2^(n+1) times the host rate, so its delay of (taps - 1) / 2
        // samples is divided by that factor; a 31-tap stage 0 would add 7.5 host samples.
        latency += (double) (stageTaps (stage, half) - 1) / 2.0 / product;
    }
    return (int) std::round (latency);
}
} // namespace

int QXVProcessorOversampling::computeUpsamplingLatency (int order) { return halfLatency (order, Half::Up); }
int QXVProcessorOversampling::computeDownsamplingLatency (int order) { return halfLatency (order, Half::Down); }

void QXVProcessorOversampling::prepare (double sampleRate, int samplesPerBlock, int order)
{
    // The constructor's channel counts are overridden here: four inputs, two outputs and four
    // channel pointers, all null.
    order = juce::jlimit (0, 2, order);
    mNumInputChannels = 4;
    mNumOutputChannels = 2;
    mChannelPointers.assign (4, nullptr);
    // Orders 0, 1 and 2 give factors 1, 2 and 4, which scale the oversampled rate and block size.
    mFactor = 1 << order;
    mOversampledSampleRate = sampleRate * mFactor;
    mOversampledBlockSize = samplesPerBlock * mFactor;

    mOversampler = std::make_unique<juce::dsp::Oversampling<float>> ((size_t) juce::jmax (mNumInputChannels, mNumOutputChannels), (size_t) order,
                                                                     juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false, false);
    // A block size of zero still prepares for one sample.
    mOversampler->initProcessing ((size_t) juce::jmax (1, samplesPerBlock));
    mOversampler->reset();

    for (auto* midi : { &mGraphMidi, &mPendingUpMidi, &mPendingDownMidi })
        midi->clear();
    mGraphMidi.ensureSize (512);
    mPendingUpMidi.ensureSize (128);
    mPendingDownMidi.ensureSize (128);

    mUpsamplingLatency = computeUpsamplingLatency (order);
    mDownsamplingLatency = computeDownsamplingLatency (order);
}

double QXVProcessorOversampling::getTotalLatency() const noexcept
{
    // Before the first prepare there is no oversampler, so this returns 0; the value is unrounded,
    // unlike the static helpers.
    return mOversampler != nullptr ? (double) mOversampler->getLatencyInSamples() : 0.0;
}
