#pragma once

#include "QXVDSPBase.h"
#include "QXVFilterMode.h"
#include "QXVIIRCoefficientSnapshot.h"
#include "QXVIIRCoefficients.h"
#include "QXVIIRFilter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <complex>

namespace QXVMultiFilterDefines
{
constexpr float DEFAULT_CUTOFF = 22000.0f;
constexpr float DEFAULT_Q = 0.70710677f;
constexpr float MIN_CUTOFF = 1.0f;
constexpr float MIN_CHANNEL_CUTOFF = 2.5f;
// A resonance of 0 or below divides by zero in every mode; nothing sane asks for less than this.
constexpr float MIN_Q = 1.0e-3f;
constexpr float MAX_CUTOFF_OF_NYQUIST = 0.995f;
} // namespace QXVMultiFilterDefines

// A stereo biquad with ramped cutoff, resonance, gain and a left/right cutoff spread. Coefficients
// are recomputed only while a parameter ramps or after a change.
// Ramps: 0 cutoff in Hz (multiplicative), 1 Q, 2 gain as a linear factor, 3 cutoff spread.
template <int QXVStages, typename QXVFilterType = QXVIIRFilter>
class QXVMultiFilter : public QXVDSPBase<4>
{
public:
    enum Ramp : std::size_t
    {
        CutoffRamp = 0,
        QRamp = 1,
        GainRamp = 2,
        SpreadRamp = 3
    };

    QXVMultiFilter()
    {
        mRamps[CutoffRamp].setMultiplicative (true);
        for (int channel = 0; channel < 2; ++channel)
            mFilters[(size_t) channel].setCoefficients (&mCoefficients[(size_t) channel]);
    }

    QXVMultiFilter (const QXVMultiFilter&) = delete;
    QXVMultiFilter& operator= (const QXVMultiFilter&) = delete;

    void prepareToPlay (float sampleRate, float maxBlockSize) override
    {
        QXVDSPBase<4>::prepareToPlay (sampleRate, maxBlockSize);
        reset();
        mMaxCutoff = QXVMultiFilterDefines::MAX_CUTOFF_OF_NYQUIST * 0.5f * sampleRate;
        mMode = LowPass;
        mRamps[CutoffRamp].jump (QXVMultiFilterDefines::DEFAULT_CUTOFF);
        mRamps[QRamp].jump (QXVMultiFilterDefines::DEFAULT_Q);
        mRamps[GainRamp].jump (1.0f);
        mRamps[SpreadRamp].jump (0.0f);
        mNeedsUpdate = true;
    }

    // Clears both channels' states; coefficients and ramps stay.
    void reset() noexcept
    {
        for (auto& filter : mFilters)
            filter.reset();
    }

    // Gain and spread are fixed at a factor of 1 and 0 in this program.
    void setParameters (QXVFilterMode mode, bool immediate, float cutoff, float q) noexcept
    {
        cutoff = std::clamp (cutoff, QXVMultiFilterDefines::MIN_CUTOFF, std::max (QXVMultiFilterDefines::MIN_CUTOFF, mNyquist));
        q = std::max (q, QXVMultiFilterDefines::MIN_Q);
        const std::array<float, 4> values { cutoff, q, 1.0f, 0.0f };

        bool targetChanged = false;
        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto before = mRamps[i].getTargetValue();
            setRampValue (i, values[i], immediate);
            targetChanged = targetChanged || mRamps[i].getTargetValue() != before;
        }

        // A jump (immediate, smoothing off, or the first target after preparation) changes no ramp
        // state that later marks an update, so the change itself must.
        if (targetChanged)
            mNeedsUpdate = true;

        if (mode != mMode)
        {
            mMode = mode;
            mNeedsUpdate = true;
        }

        if (_anyRampRunning())
            mNeedsUpdate = true;
    }

    // Advances the ramps one step and recomputes both coefficient sets.
    void filterUpdateTick() noexcept
    {
        const float cutoff = mRamps[CutoffRamp].advance();
        const float q = mRamps[QRamp].advance();
        const float gain = mRamps[GainRamp].advance();
        const float spread = mRamps[SpreadRamp].advance();

        float left = cutoff, right = cutoff;
        if (spread > 0.0f)
        {
            left = cutoff * (1.0f - spread * 0.5f);
            right = cutoff * (1.0f + 2.0f * spread);
        }
        else if (spread < 0.0f)
        {
            left = cutoff * (1.0f - 2.0f * spread);
            right = cutoff * (1.0f + spread * 0.5f);
        }

        const float ceiling = std::max (QXVMultiFilterDefines::MIN_CHANNEL_CUTOFF, mMaxCutoff);
        left = std::clamp (left, QXVMultiFilterDefines::MIN_CHANNEL_CUTOFF, ceiling);
        right = std::clamp (right, QXVMultiFilterDefines::MIN_CHANNEL_CUTOFF, ceiling);

        const std::array<int, 2> oldOrders { mCoefficients[0].order, mCoefficients[1].order };
        mCoefficients[0].setCoefficients (mMode, (double) mSampleRate, (double) left, (double) q, (double) gain);
        if (right != left)
            mCoefficients[1].setCoefficients (mMode, (double) mSampleRate, (double) right, (double) q, (double) gain);
        else
            mCoefficients[1] = mCoefficients[0];

        for (size_t channel = 0; channel < 2; ++channel)
            if (mCoefficients[channel].order != oldOrders[channel])
            {
                mFilters[channel].reset();
                mFilters[channel].mLastOrder = mCoefficients[channel].order;
            }

        mNeedsUpdate = _anyRampRunning();
        mPublishedCoefficients.publish (mCoefficients, mSampleRate);
        mCoefficientsUpdated.store (true, std::memory_order_release);
    }

    // Audio thread: filters one stereo sample in place; no allocation, no locks.
    QXV_DSP_INLINE void processSample (float& left, float& right) noexcept
    {
        if (mNeedsUpdate || mUpdateState != 1)
        {
            mUpdateState = 1;
            filterUpdateTick();
        }
        left = mFilters[0].processSample (sanitize (left));
        right = mFilters[1].processSample (sanitize (right));
    }

    // The current response of each channel at a frequency in Hz, from the last published sets:
    // safe on any thread while the audio thread runs; advances nothing.
    void getComplexResponseForFrequency (float frequency, std::complex<float>& left, std::complex<float>& right) const noexcept
    {
        const auto published = mPublishedCoefficients.read();
        left = getResponse (published.sets[0], published.sampleRate, frequency);
        right = getResponse (published.sets[1], published.sampleRate, frequency);
    }

    // The response of one set at a frequency in Hz and a sample rate; for readers that take one
    // snapshot and evaluate it at many frequencies.
    static std::complex<float> getResponse (const QXVIIRCoefficients& c, float sampleRate, float frequency) noexcept
    {
        const double omega = 2.0 * 3.14159265358979323846 * (double) frequency / (double) sampleRate;
        const std::complex<double> z1 = std::polar (1.0, -omega);
        std::complex<double> numerator = c.b0 + c.b1 * z1;
        std::complex<double> denominator = 1.0 + c.a1 * z1;
        if (c.order >= 2)
        {
            const auto z2 = z1 * z1;
            numerator += c.b2 * z2;
            denominator += c.a2 * z2;
        }
        const auto h = numerator / denominator;
        return { (float) h.real(), (float) h.imag() };
    }

    std::array<QXVIIRCoefficients, 2> mCoefficients;
    std::array<QXVFilterType, 2> mFilters;
    QXVFilterMode mMode = LowPass;
    bool mNeedsUpdate = true;
    int mUpdateState = 2;
    float mMaxCutoff = QXVMultiFilterDefines::MAX_CUTOFF_OF_NYQUIST * 22050.0f;
    // What other threads read of mCoefficients: published with every recomputation.
    QXVIIRCoefficientSnapshot mPublishedCoefficients;
    // Set whenever the coefficients are recomputed (after they are published); the filter display
    // clears it with an exchange after repainting.
    std::atomic<bool> mCoefficientsUpdated { false };

private:
    bool _anyRampRunning() const noexcept
    {
        return std::any_of (mRamps.begin(), mRamps.end(), [] (const QXVSmoothedValue& r) { return r.isRamping(); });
    }
};

extern template class QXVMultiFilter<0, QXVIIRFilter>;
