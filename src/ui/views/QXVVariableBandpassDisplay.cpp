/*
 * Draws the filter's magnitude response as a filled, stroked curve and hosts a pad whose
 * horizontal axis uses the same three-decade log mapping. resized caches one frequency per pixel
 * column and the rounded clip. onVBlankCallback polls the filter's change flags each frame and
 * requests a repaint. paint then reads one coefficient snapshot per stage and builds the closed
 * curve from the cached frequencies, drawing nothing until mFilter is set and reports itself
 * prepared for display.
 */
#include "QXVVariableBandpassDisplay.h"

#include "engine/dsp/QXVVariableBandpass.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <cmath>

//==============================================================================
float QXVVariableBandpassDisplay::frequencyForProportion (float proportion, float start, float end)
{
    // Written as a negated comparison so NaN, zero and negatives all land on start.
    if (! (proportion > 0.0f))
        return start;
    if (proportion >= 1.0f)
        return end;
    // pow(1000, p) runs from 1 to 1000, so subtracting 1 and dividing by 999 maps it onto 0..1;
    // with 19..22050 Hz, p = 0.5 gives 19 + 22031 × 30.62/999 ≈ 694 Hz.
    return start + (end - start) * (std::pow (1000.0f, proportion) - 1.0f) / 999.0f;
}

float QXVVariableBandpassDisplay::proportionForFrequency (float frequency, float start, float end)
{
    if (! (frequency > start))
        return 0.0f;
    if (frequency >= end)
        return 1.0f;
    // Inverse of frequencyForProportion: 694 Hz gives log10(1 + 30.62)/3 = 1.5/3 = 0.5.
    return std::log10 (1.0f + 999.0f * (frequency - start) / (end - start)) / 3.0f;
}

QXVVariableBandpassDisplay::XYPad::XYPad (QXVProcessorInterface* processorInterface) : QXVXYPad (processorInterface) {}

float QXVVariableBandpassDisplay::XYPad::getXFromMappedValue (float value) const
{
    return (float) getWidth() * proportionForFrequency (value, mXRange.start, mXRange.end);
}

float QXVVariableBandpassDisplay::XYPad::getMappedValueFromX (float x) const
{
    // A zero-width pad reads as the start frequency instead of dividing by zero; the frequency
    // then goes through _snap for mXParameter.
    const auto proportion = getWidth() > 0 ? x / (float) getWidth() : 0.0f;
    return _snap (mXParameter, frequencyForProportion (proportion, mXRange.start, mXRange.end));
}

//==============================================================================
QXVVariableBandpassDisplay::QXVVariableBandpassDisplay (QXVProcessorInterface* processorInterface)
    : QXVComponent (processorInterface),
      mPad (std::make_unique<XYPad> (processorInterface)),
      mLineColour (QXVInterfaceDefines::Colors::PURPS_200),
      mFillTopColour (QXVInterfaceDefines::Colors::PURPS_200.withAlpha ((juce::uint8) 0x80)),
      mFillBottomColour (QXVInterfaceDefines::Colors::PURPS_200.withAlpha ((juce::uint8) 0x00))
{
    mPad->mXRange = { minimumFrequency, maximumFrequency };
    mPad->mYRange = { -0.1f, 1.1f };
    mPad->mHandleStyle = 1;
    mPad->mLabelWidth = 0.0f;
    addAndMakeVisible (*mPad);
    // The spectrum behind repaints far more often than the response changes.
    setBufferedToImage (true);
}

QXVVariableBandpassDisplay::~QXVVariableBandpassDisplay()
{
    mPad.reset();
}

void QXVVariableBandpassDisplay::resized()
{
    const auto width = getWidth();
    // Rebuilt only when the width changes: one entry per pixel column from 0 to width inclusive,
    // pairing its x with its frequency, so paint computes no mapping; width 0 leaves one point at
    // the start frequency.
    if (mPoints.size() != (size_t) width + 1)
    {
        mPoints.clear();
        mPoints.reserve ((size_t) width + 1);
        for (int i = 0; i <= width; ++i)
        {
            const auto proportion = width > 0 ? (float) i / (float) width : 0.0f;
            mPoints.emplace_back ((float) i, frequencyForProportion (proportion, minimumFrequency, maximumFrequency));
        }
    }

    mClipPath.clear();
    // Corners round only where the mRound flags ask.
    mClipPath.addRoundedRectangle (0.0f, 0.0f, (float) width, (float) getHeight(), mCornerSize, mCornerSize, mRoundTopLeft,
                                   mRoundTopRight, mRoundBottomLeft, mRoundBottomRight);

    mPad->setBounds (getLocalBounds());
    mPad->mClipPath = mClipPath;
}

float QXVVariableBandpassDisplay::_levelForMagnitude (float magnitude, float height) const
{
    // The negated test also sends zero and NaN here, keeping log10(0) out; height + 1 puts the
    // point just below the bottom edge, where the clip hides it.
    if (! (magnitude >= mMinimumMagnitude))
        return height + 1.0f;
    // Maps +12 dB to y = 0 and -36 dB to y = height; a magnitude of 1 (0 dB) lands at height ×
    // 12/48, a quarter of the way down.
    return height - height * (20.0f * std::log10 (magnitude) + 36.0f) / 48.0f;
}

juce::Path QXVVariableBandpassDisplay::_buildResponsePath() const
{
    juce::Path path;
    if (mPoints.empty())
        return path;

    // One snapshot per stage for the whole curve, so it never mixes two coefficient sets; when the
    // audio thread overlaps every read attempt the last good sets stay, and its flag brings the new
    // ones on a later frame.
    mFilter->mUpperFilter.mPublishedCoefficients.read (mUpperCoefficients);
    // The lower stage multiplies into the curve only while this flag is set; otherwise its
    // snapshot is read but unused.
    const bool lowerActive = mFilter->mLowerFilterActive.load (std::memory_order_acquire);
    mFilter->mLowerFilter.mPublishedCoefficients.read (mLowerCoefficients);
    const auto& upper = mUpperCoefficients;
    const auto& lower = mLowerCoefficients;

    using Stage = QXVMultiFilter<0, QXVIIRFilter>;
    const auto height = (float) getHeight();
    const auto level = [&] (float frequency)
    {
        auto magnitude = std::abs (Stage::getResponse (upper.sets[0], upper.sampleRate, frequency));
        if (lowerActive)
            magnitude *= std::abs (Stage::getResponse (lower.sets[0], lower.sampleRate, frequency));
        return _levelForMagnitude (magnitude, height);
    };

    // The ends and the bottom lie 4 px outside, so the outline shows only along the curve.
    const auto width = (float) getWidth();
    auto lastLevel = level (mPoints.front().second);
    path.startNewSubPath (-4.0f, lastLevel);
    // Starts at 1: the first point's level already opened the path, at x = -4 rather than 0.
    for (size_t i = 1; i < mPoints.size(); ++i)
    {
        lastLevel = level (mPoints[i].second);
        path.lineTo (mPoints[i].first, lastLevel);
    }
    path.lineTo (width + 4.0f, lastLevel);
    path.lineTo (width + 4.0f, height + 4.0f);
    path.lineTo (-4.0f, height + 4.0f);
    path.closeSubPath();
    return path;
}

void QXVVariableBandpassDisplay::paint (juce::Graphics& g)
{
    if (mFilter == nullptr || ! mFilter->mPreparedForDisplay.load (std::memory_order_acquire))
        return;

    // Restores the clip when paint returns, so the rounded clip does not stay on g.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (mClipPath);
    _paintResponse (g, _buildResponsePath());
}

void QXVVariableBandpassDisplay::_paintResponse (juce::Graphics& g, const juce::Path& path)
{
    g.setGradientFill (juce::ColourGradient (mFillTopColour, 0.0f, 0.0f, mFillBottomColour, 0.0f, (float) getHeight(), false));
    g.fillPath (path);
    g.setColour (mLineColour);
    g.strokePath (path, juce::PathStrokeType (mLineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void QXVVariableBandpassDisplay::onVBlankCallback()
{
    // While hidden the flags stay set, so a change made meanwhile is repainted on the first
    // visible frame.
    if (! isVisible() || mFilter == nullptr)
        return;

    // Each flag is taken with an exchange: a change the audio thread flags after this frame's
    // read stays set for the next frame.
    const bool refresh = mFilter->mDisplayNeedsRefresh.exchange (false, std::memory_order_acq_rel);
    const bool upper = mFilter->mUpperFilter.mCoefficientsUpdated.exchange (false, std::memory_order_acq_rel);
    const bool lower = mFilter->mLowerFilter.mCoefficientsUpdated.exchange (false, std::memory_order_acq_rel);
    // All three exchanges have already run, so every flag is cleared this frame even when an
    // earlier one alone triggers the repaint.
    if (refresh || upper || lower)
        repaint();
}
